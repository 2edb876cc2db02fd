#pragma once
// Bars taken out of every track and others put in at one place, committed as one undo step in place: the step keeps
// the bars taken out, the bars put in, and of the other bars only the headers and measures the edit changed; where
// the bars after the run now stand and start is written again by every undo and redo instead of being kept.
#include "editing/bar_run.h"
#include "editing/edit_host.h"
#include "editing/selection.h"
#include "model/json.h"

#include <QString>

namespace tesk::editing {

// Records an edited whole document, the live one with the run taken out and put in and other bars changed, as one
// undo step and installs it in the live score: the bars put in and the changed ones are compiled once, undo and redo
// move the two runs out of and into the score, and no score is built. An unchanged document records nothing. A
// document that differs in more than its bars and the song members the compiled score does not read, or whose
// numbers and ticks from the run on are not those stamping writes, is committed as commitDocument commits it. A bar
// that does not compile, or a score past its limits, throws its refusal before anything changed.
void commitBarRun(EditHost& host, const QString& label, Json document, const BarRun& run, const Selection& after);

}
