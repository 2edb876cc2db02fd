#pragma once
// The commits of one edited measure: the general commit that compiles the edit once and keeps both compiled
// records, and the shared body of the small measure commands that keep only the measure before and after and
// compile on every undo and redo.
#include "editing/edit_host.h"
#include "editing/score_edit_command.h"
#include "editing/selection.h"
#include "model/json.h"

#include <QString>

#include <functional>
#include <memory>

class ScorePage;

namespace tesk::editing {

// Records the edited measure of (track, bar) as one undo step and installs it. An edit equal to the live measure
// records nothing and leaves the focus alone; a measure that does not compile throws its refusal before anything
// changed. `after` is the cursor wanted after the edit; undo restores the page cursor of this moment. With
// joinNewest the edit continues the newest undo step and becomes one step with it.
void commitSingleMeasure(EditHost& host, const QString& label, int track, int bar, Json measure,
                         const Selection& after, bool audition, bool joinNewest = false);

// Installs a measure state into (track, bar): compiled first, so a refused measure leaves the document, the
// record, the cursor and the history as they were; then written, swapped into the live score and laid out (with
// relayout) or only marked for layout. The caller has already written the cursor fields it restores.
void applyMeasure(EditHost& host, int track, int bar, const Json& measure, bool relayout, bool audition);

// The cursor fields a measure command writes into the page before it installs a state; -1 leaves a field as it
// is. The beat and string may differ between the state before (undo) and after (redo).
struct MeasureCursor {
    int voice = -1;
    int beatBefore = -1;
    int beatAfter = -1;
    int stringBefore = -1;
    int stringAfter = -1;
    bool clearFreeTick = false;
};

// A command that keeps the measure of (track, bar) before and after an edit and installs one of them with
// applyMeasure after writing its cursor fields; `then` runs after every installation when given. Costs the two
// measures. The caller pushes it.
std::unique_ptr<ScoreEditCommand> measureEditCommand(EditHost& host, const QString& label, int track, int bar,
                                                     Json before, Json after, const MeasureCursor& cursor,
                                                     bool relayout, bool audition,
                                                     std::function<void(bool after)> then = {});

// Marks one bar of a track for the next layout that keeps caches (in the multitrack view the track's own
// layout state, made when missing); bars outside the flags are ignored.
void markBarStale(ScorePage& page, int track, int bar);

// The page cursor as a selection, and the page cursor set from one (the track through the page's track choice).
Selection pageCursor(const ScorePage& page);
void setPageCursor(ScorePage& page, const Selection& selection);

}
