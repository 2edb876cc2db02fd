// Tie and copy edits of the cursor beat, the voice switch and the whole-track selection.
#include "editing/effects/quick_edits.h"

#include "editing/effects/effect_targets.h"
#include "editing/json_read.h"
#include "editing/measure_commit.h"
#include "editing/memory_undo_stack.h"
#include "editing/ties.h"
#include "model/score.h"
#include "view/score_page.h"

#include <algorithm>

namespace tesk::editing {

void tieBeatCommand(EditHost& host, const Json& duration)
{
    std::optional<MeasureEdit> edit = startMeasureEdit(host);
    if (!edit)
        return;
    const std::shared_ptr<Score> score = host.liveScore();
    const Selection& cursor = edit->cursor;
    const int strings = static_cast<int>(score->tracks.at(static_cast<std::size_t>(cursor.track)).tuning.size());
    if (!tieBeat(*score, edit->after, cursor.track, cursor.bar, cursor.voice, cursor.beat, strings, duration)) {
        host.showStatusMessage(QString::fromStdString(noTieSourceReason()));
    } else if (const TiesLeftOut left = leaveOutTiesThatHoldNothing(*score, edit->before, edit->after, cursor.track,
                                                                      cursor.bar, cursor.voice, cursor.beat, strings);
               !left.anyKept) {
        // Ties that hold nothing would only show and play as notes typed there: the user asked for ties.
        host.showStatusMessage(QString::fromStdString(left.reason));
    } else {
        if (!left.reason.empty())
            host.showStatusMessage(QString::fromStdString(left.reason));
        host.undoStack().push(measureEditCommand(host, QStringLiteral("Tie beat"), cursor.track, cursor.bar,
                                                 std::move(edit->before), std::move(edit->after),
                                                 stayingCursor(cursor), true, true));
    }
    host.syncRhythm(true);
}

void copyBeatToEndCommand(EditHost& host)
{
    std::optional<MeasureEdit> edit = startMeasureEdit(host);
    if (!edit)
        return;
    const Selection& cursor = edit->cursor;
    if (copyBeatToEnd(edit->after, cursor.voice, cursor.beat))
        host.undoStack().push(measureEditCommand(host, QStringLiteral("Copy beat to end"), cursor.track, cursor.bar,
                                                 std::move(edit->before), std::move(edit->after),
                                                 stayingCursor(cursor), true, true));
    host.syncRhythm(true);
}

void tieNoteCommand(EditHost& host, const Json& duration)
{
    std::optional<MeasureEdit> edit = startMeasureEdit(host);
    if (!edit)
        return;
    const Selection& cursor = edit->cursor;
    const std::shared_ptr<Score> score = host.liveScore();
    if (!tieNote(*score, edit->after, cursor.track, cursor.bar, cursor.voice, cursor.beat, cursor.string, duration)) {
        host.showStatusMessage(QString::fromStdString(noTieSourceReason()));
    } else if (const auto harmonicOff = takeOffHarmonicTheTieCannotCarry(
                   *score, edit->after, cursor.track, cursor.bar, cursor.voice, cursor.beat, cursor.string);
               const auto struck = struckTieReason(*score, edit->after, cursor.track, cursor.bar, cursor.voice,
                                                   cursor.beat, cursor.string)) {
        // A tie that holds nothing would only show and play as the note typed there: the user asked for a tie.
        host.showStatusMessage(QString::fromStdString(*struck));
    } else {
        // A tie turned on or off changes the arcs, fret labels, accidentals and effect rows of its bar and of the
        // bars its note now reaches or no longer reaches: the page is laid out again for them.
        host.undoStack().push(measureEditCommand(host, QStringLiteral("Tie note"), cursor.track, cursor.bar,
                                                 std::move(edit->before), std::move(edit->after),
                                                 stayingCursor(cursor), true, false,
                                                 [&host](bool) { host.updateWindowTitle(); }));
        // The held note cannot take on a harmonic of the tie's own: taken off, which the user is told.
        if (harmonicOff)
            host.showStatusMessage(QString::fromStdString(*harmonicOff));
    }
    host.syncRhythm(true);
}

void switchVoice(EditHost& host, int voice)
{
    ScorePage& page = host.page();
    const std::int64_t tick = page.cursorTick();
    page.clearSelection();
    page.setCursorVoice(voice, tick);
    page.cursorHasStep = false;
    page.relayout(false);
    host.syncViewsToCursor(true);
}

bool selectAll(EditHost& host)
{
    const std::shared_ptr<Score> score = host.liveScore();
    ScorePage& page = host.page();
    if (score == nullptr || score->tracks.empty() || score->barCount < 1 || page.currentTrack < 0
        || static_cast<std::size_t>(page.currentTrack) >= score->tracks.size())
        return false;
    const Track& track = score->tracks[static_cast<std::size_t>(page.currentTrack)];
    if (track.measures.empty())
        return false;
    const Measure& first = track.measures.front();
    const Measure& last = track.measures.back();
    std::int64_t end = last.start + last.length - 1;
    for (const Beat& beat : last.beats)
        end = std::max<std::int64_t>(end, beat.start + std::max<std::int64_t>(beat.ticks, 1) - 1);
    page.selectionAnchor = SelectionPoint{0, first.start};
    page.selectionEnd = SelectionPoint{static_cast<int>(track.measures.size()) - 1, end};
    page.selectionActive = true;
    page.wholeBarSelection = true;
    return true;
}

}
