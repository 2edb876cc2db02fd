#pragma once
// The bar dialog of copying, cutting, pasting and clearing bars: the bar range and the tracks to copy, cut or
// clear, or where to paste and how often. Each mode shows only its own controls.
#include "model/json.h"

#include <QDialog>
#include <QString>

class QObject;
class QRadioButton;
class QSpinBox;

namespace tesk::dialogs {

class ClipboardRange : public QDialog {
public:
    // bar: the 0-based cursor bar; hasBars: a bars payload is ready, without which a paste cannot be accepted.
    ClipboardRange(const Json& song, int track, int bar, const QString& mode, bool hasBars, QWidget* parent);
    ~ClipboardRange() override;

    // The 0-based last bar: in "Paste" mode the paste position, else the last bar of the range.
    int endBar() const;

    QSpinBox* firstBar = nullptr;
    QSpinBox* lastBar = nullptr;
    QSpinBox* pasteCount = nullptr;
    QRadioButton* allTracks = nullptr;
    QRadioButton* currentTrackOnly = nullptr;
    QRadioButton* pasteAtSelection = nullptr;
    QRadioButton* pasteBeforeSelection = nullptr;
    QRadioButton* pasteAtEnd = nullptr;
    int track = 0;
    QString mode;
};

// Sets the dialog's "PasteConfirmation" label, when it has one, to "Paste N bar(s) (all tracks|current track)?".
void setPasteConfirmation(QObject* dialog, int barCount, bool allTracks);

}
