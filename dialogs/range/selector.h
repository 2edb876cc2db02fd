#pragma once
// "Let Ring Setup", "Palm Mute Setup" and "Dynamics Setup": one dialog that sets the let-ring flag, the palm-mute
// flag or the velocity of every note on chosen strings of the cursor's track over a range of bars, or over the
// range selection, and hands back the changed song.
#include "model/json.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;

namespace tesk::dialogs {

class Range;

class Selector : public QDialog {
public:
    // song: the song of the caller's working copy; track and bar: the cursor's, 0-based; effectKey: "letRing",
    // "palmMute" or "velocity".
    Selector(const Json& song, int track, int bar, const QString& effectKey, QWidget* parent);
    ~Selector() override;

    void accept() override;

    Json song;
    QString effectKey;
    Range* range = nullptr;
    QList<QCheckBox*> stringBoxes;
    QList<QComboBox*> valueCombos;
    QLabel* errorLabel = nullptr;
    QCheckBox* useSelection = nullptr;
    int selectionFirstBar = -1;
    int selectionLastBar = -1;
    std::int64_t selectionFirstTick = 0;
    std::int64_t selectionLastTick = 0;
    Json result;
};

}
