#pragma once
// "Play Looped": what looped playback repeats (the whole song, a range of bars, the current selection) and how
// (a simple loop, or a speed trainer that changes the tempo by a step on every pass). The caller reads the
// widgets after OK.
#include "model/json.h"

#include <QDialog>

class QRadioButton;
class QSpinBox;

namespace tesk::dialogs {

class LoopOptions : public QDialog {
public:
    // Bars are 0-based; a negative firstBar or lastBar means none is given.
    LoopOptions(const Json& song, int cursorBar, QWidget* parent, bool speedTrainerOn, int startPercent,
                int endPercent, int stepPercent, int rangeMode, int firstBar, int lastBar, bool selectionAvailable);

    // 0 whole song, 1 bar range, 2 current selection.
    int rangeMode() const;

    QSpinBox* startPercent = nullptr;
    QSpinBox* endPercent = nullptr;
    QSpinBox* stepPercent = nullptr;
    QSpinBox* firstBar = nullptr;
    QSpinBox* lastBar = nullptr;
    QRadioButton* simpleLoop = nullptr;
    QRadioButton* speedTrainer = nullptr;
    QRadioButton* wholeSong = nullptr;
    QRadioButton* barRange = nullptr;
    QRadioButton* selection = nullptr;
};

}
