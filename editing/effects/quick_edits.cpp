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

namespace {

std::size_t beatCount(const Json& measure, int voice)
{
    const Json* beats = voiceBeats(measure, voice);
    return beats != nullptr ? beats->size() : 0;
}

}

void tieBeatCommand(EditHost& host, const Json& duration)
{
    std::optional<MeasureEdit> edit = startMeasureEdit(host);
    if (!edit)
        return;
    const std::shared_ptr<Score> score = host.liveScore();
    const Selection& cursor = edit->cursor;
    const int strings = static_cast<int>(score->tracks.at(static_cast<std::size_t>(cursor.track)).tuning.size());
    if (tieBeat(*score, edit->after, cursor.track, cursor.bar, cursor.voice, cursor.beat, strings, duration))
        host.undoStack().push(measureEditCommand(host, QStringLiteral("Tie beat"), cursor.track, cursor.bar,
                                                 std::move(edit->before), std::move(edit->after),
                                                 stayingCursor(cursor), true, true));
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

bool notesChangedBeyondTies(const Json& before, const Json& after, int voice, int beat)
{
    if (beatCount(before, voice) != beatCount(after, voice))
        return true;
    const Json* beforeBeats = voiceBeats(before, voice);
    const Json* afterBeats = voiceBeats(after, voice);
    if (beforeBeats == nullptr || afterBeats == nullptr || beat < 0
        || static_cast<std::size_t>(beat) >= afterBeats->size())
        return false;
    const Json* beforeNotes = memberOf((*beforeBeats)[static_cast<std::size_t>(beat)], "notes");
    const Json* afterNotes = memberOf((*afterBeats)[static_cast<std::size_t>(beat)], "notes");
    const std::size_t beforeCount = beforeNotes != nullptr && beforeNotes->is_array() ? beforeNotes->size() : 0;
    const std::size_t afterCount = afterNotes != nullptr && afterNotes->is_array() ? afterNotes->size() : 0;
    if (beforeCount != afterCount)
        return true;
    if (afterCount == 0)
        return false;
    for (const Json& note : *afterNotes) {
        const auto same = std::find_if(beforeNotes->begin(), beforeNotes->end(), [&](const Json& old) {
            return integerOr(old, "string", 0) == integerOr(note, "string", 0);
        });
        if (same == beforeNotes->end() || integerOr(*same, "value", 0) != integerOr(note, "value", 0))
            return true;
    }
    return false;
}

void tieNoteCommand(EditHost& host, const Json& duration)
{
    std::optional<MeasureEdit> edit = startMeasureEdit(host);
    if (!edit)
        return;
    const Selection& cursor = edit->cursor;
    if (tieNote(*host.liveScore(), edit->after, cursor.track, cursor.bar, cursor.voice, cursor.beat, cursor.string,
                duration)) {
        const bool notesChanged = notesChangedBeyondTies(edit->before, edit->after, cursor.voice, cursor.beat);
        host.undoStack().push(measureEditCommand(host, QStringLiteral("Tie note"), cursor.track, cursor.bar,
                                                 std::move(edit->before), std::move(edit->after),
                                                 stayingCursor(cursor), notesChanged, false,
                                                 [&host](bool) { host.updateWindowTitle(); }));
    }
    host.syncRhythm(true);
}

void switchVoice(EditHost& host, int voice)
{
    ScorePage& page = host.page();
    const std::int64_t tick = page.cursorTick();
    page.selectionActive = page.dragSelecting = page.wholeBarSelection = page.keyboardSelection = false;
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
