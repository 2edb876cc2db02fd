#pragma once
// "Transport_Loop": switches looped playback off, or on with the range and mode chosen in "Play Looped", and the
// range the page shows for it.
#include "playback/main_playback.h"

#include <cstdint>

class QWidget;
class ScorePage;

namespace tesk {
class Score;
}

namespace tesk::dialogs {
class ModalRunner;
}

namespace tesk::loopCommand {

// An enabled loop goes off without a dialog; otherwise the dialog runs and, on OK, the settings take its answer
// (trainer passes start again). A cancelled dialog changes nothing.
void run(LoopOptions& settings, const Score& score, const ScorePage& page, QWidget* parent,
         const dialogs::ModalRunner& runner);

// The first tick, the tick after the end and whether whole bars are shown; all -1 for no loop.
struct Display {
    std::int64_t start = -1;
    std::int64_t end = -1;
    std::int64_t last = -1;
    bool wholeBars = false;
};
Display display(const LoopOptions& settings, const Score& score);

}
