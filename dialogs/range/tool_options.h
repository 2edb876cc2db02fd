#pragma once
// "Automatic Finger Positioning": asks for a range of bars and, on OK, positions the notes of the current track
// of a copy of the song, which it hands back. A long range shows its progress; Cancel there keeps the dialog
// open and hands back nothing.
#include "model/json.h"

#include <QDialog>
#include <QString>

class QSpinBox;

namespace tesk::dialogs {

class ModalRunner;

class ToolOptions : public QDialog {
public:
    // bar: the cursor's, 0-based; mode: "fingers" or "bars", which changes nothing.
    ToolOptions(const Json& song, int track, int bar, const QString& mode, QWidget* parent);
    ~ToolOptions() override;

    void accept() override;

    Json song;
    int trackIndex = 0;
    QSpinBox* firstBar = nullptr;
    QSpinBox* lastBar = nullptr;
    Json result;
    // Where the progress box of a long range runs; none shows it after half a second to the user alone.
    const ModalRunner* runner = nullptr;
};

}
