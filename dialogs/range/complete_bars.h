#pragma once
// "Complete Bars with Rests": the bars, voices and tracks whose short bars are filled with rests. OK is enabled
// only while some track is ticked.
#include "model/json.h"

#include <QDialog>

namespace tesk::dialogs {

class Range;

class CompleteBars : public QDialog {
public:
    // song: the live song; track and bar: the cursor's, 0-based.
    CompleteBars(const Json& song, int track, int bar, QWidget* parent);
    ~CompleteBars() override;

    Range* range = nullptr;
};

}
