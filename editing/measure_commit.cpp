// One measure committed as one undo step: both compiled records kept for the general commit, a fresh compile
// for the small commands, and in both the cursor, the layout and the views brought along.
#include "editing/measure_commit.h"

#include "editing/cursor_mismatch.h"
#include "editing/document_access.h"
#include "editing/json_footprint.h"
#include "editing/record_footprint.h"
#include "editing/memory_undo_stack.h"
#include "model/score.h"
#include "view/score_page.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace tesk::editing {

namespace {

// Hands out shared ownership, so the score stays alive for as long as the caller keeps the result,
// even if the host lets go of it meanwhile.
std::shared_ptr<Score> requireScore(EditHost& host)
{
    std::shared_ptr<Score> score = host.liveScore();
    if (score == nullptr)
        throw std::runtime_error("There is no score to edit.");
    return score;
}

// Checks the track before the cast and the lookup, so a negative or too large index throws instead
// of reading outside the list.
int stringCountOf(const Score& score, int track)
{
    if (track < 0 || static_cast<std::size_t>(track) >= score.tracks.size())
        throw std::runtime_error("Invalid measure position.");
    return score.tracks[static_cast<std::size_t>(track)].stringCount;
}

// The state of a single-measure commit: both measures and both compiled records, so neither undo nor redo
// compiles.
struct SingleMeasureClosure {
    // Not owned; the host has to outlive every command that holds such a closure.
    EditHost* host;
    int track;
    int bar;
    Json measureBefore;
    Json measureAfter;
    Measure recordBefore;
    Measure recordAfter;
    Selection selectionBefore;
    Selection selectionAfter;
    bool audition;

    // Puts in the "after" state for true and the "before" state for false. It works on copies of
    // the stored measure and record, so the same closure can be run back and forth any number of
    // times.
    void operator()(bool after) const
    {
        const std::shared_ptr<Score> score = requireScore(*host);
        ScorePage& page = host->page();
        Measure& live = recordAt(*score, track, bar);
        Json& slot = measureAt(score->document, track, bar);
        const Selection& selection = after ? selectionAfter : selectionBefore;
        Measure record = after ? recordAfter : recordBefore;
        // Has to be worked out while the live record is still the old one, since both records are
        // compared. The last argument tells whether the cursor about to be restored stands on this
        // bar.
        record.suppressMismatchWarning =
            heldMismatch(live, record, selection.track == track && selection.bar == bar);
        slot = after ? measureAfter : measureBefore;
        // Needs the old and the new record together, so it comes before the move that overwrites
        // the old one.
        page.dropMeasureCaches(track, live, record);
        live = std::move(record);
        if (host->pianoRollEditing())
            host->measureChanged(track, bar);
        host->barCellChanged(track, bar);
        // The cursor is restored before the views are synced and before cursorTick() is read for
        // the audition; both would otherwise work from the old position.
        setPageCursor(page, selection);
        page.rememberedTick = -1;
        if (!host->pianoRollEditing()) {
            page.invalidateBar(track, bar);
        } else {
            markBarStale(page, track, bar);
            page.update();
        }
        host->syncViewsToCursor(true);
        host->updateWindowTitle();
        // Plays the bar the restored cursor stands on, which can be another one than the committed
        // bar.
        if (audition)
            host->auditionEdit(measureAt(score->document, selection.track, selection.bar), page.cursorTick());
    }
};

// Keeps only the two json measures and no compiled records, so each run compiles again through
// applyMeasure. That costs time on undo and redo but keeps the command smaller.
struct MeasureEditClosure {
    EditHost* host;
    int track;
    int bar;
    Json before;
    Json after;
    MeasureCursor cursor;
    bool relayout;
    bool audition;
    std::function<void(bool)> then;

    void operator()(bool redo) const
    {
        ScorePage& page = host->page();
        if (cursor.clearFreeTick)
            page.rememberedTick = -1;
        // A negative voice, beat or string means that the page keeps its own. These are set before
        // applyMeasure, which clamps the beat to the voice chosen here.
        if (cursor.voice >= 0)
            page.cursorVoice = cursor.voice;
        if (const int beat = redo ? cursor.beatAfter : cursor.beatBefore; beat >= 0)
            page.cursorBeat = beat;
        if (const int string = redo ? cursor.stringAfter : cursor.stringBefore; string >= 0)
            page.cursorString = string;
        applyMeasure(*host, track, bar, redo ? after : before, relayout, audition);
        // Runs last, when the document, the record and the cursor already show the new state; it
        // is told the direction and may be empty.
        if (then)
            then(redo);
    }
};

}

Selection pageCursor(const ScorePage& page)
{
    return Selection{page.currentTrack, page.cursorBar, page.cursorVoice, page.cursorBeat, page.cursorString};
}

void setPageCursor(ScorePage& page, const Selection& selection)
{
    page.setCurrentTrack(selection.track);
    page.cursorBar = selection.bar;
    page.cursorVoice = selection.voice;
    page.cursorBeat = selection.beat;
    page.cursorString = selection.string;
}

// Clears only the flag that the bar's spacing is valid and repaints nothing, so the callers here
// follow it with page.update(). A bar beyond the cached ones is ignored. The track matters only in
// the multitrack view, where each track has its own cache.
void markBarStale(ScorePage& page, int track, int bar)
{
    SpacingCache& cache = page.multitrack ? page.trackSpacingCaches[track] : page.trackSpacing;
    if (bar >= 0 && static_cast<std::size_t>(bar) < cache.valid.size())
        cache.valid[static_cast<std::size_t>(bar)] = 0;
}

void commitSingleMeasure(EditHost& host, const QString& label, int track, int bar, Json measure,
                         const Selection& after, bool audition, bool joinNewest)
{
    const std::shared_ptr<Score> score = requireScore(host);
    const Json& live = measureAt(score->document, track, bar);
    // An edit that changes nothing leaves no undo step and does not move the focus.
    if (live == measure)
        return;
    // Compiled before the measure is moved into the closure below, which would leave nothing here
    // to compile.
    Measure recordAfter = compileMeasure(measure, headersOf(score->document), stringCountOf(*score, track),
                                         score->barCount);
    // Prices all four things the closure keeps, both measures and both records, and must do so
    // before two of them are moved away.
    const std::uint64_t bytes = jsonFootprint(live) + jsonFootprint(measure) + recordFootprint(recordAfter)
                                + recordFootprint(recordAt(*score, track, bar));
    // The live measure and record are copied as the "before" state, and the page's present cursor
    // is the one undo returns to. Nothing in this function writes to the document; that is left to
    // the closure.
    SingleMeasureClosure closure{&host,
                                 track,
                                 bar,
                                 live,
                                 std::move(measure),
                                 recordAt(*score, track, bar),
                                 std::move(recordAfter),
                                 pageCursor(host.page()),
                                 after,
                                 audition};
    auto command = std::make_unique<ScoreEditCommand>(label, std::move(closure), bytes);
    if (joinNewest)
        host.undoStack().pushJoined(std::move(command));
    else
        host.undoStack().push(std::move(command));
    host.focusEditingView();
}

void applyMeasure(EditHost& host, int track, int bar, const Json& measure, bool relayout, bool audition)
{
    const std::shared_ptr<Score> score = requireScore(host);
    ScorePage& page = host.page();
    // Remembered here and put back after the track has been shown and the views synced, so that
    // those steps leave the scroll position as it was.
    const int scroll = host.verticalScroll();
    Json& slot = measureAt(score->document, track, bar);
    Measure& live = recordAt(*score, track, bar);
    // Compiled before anything is written: if it throws, the document and the live record are
    // still the old ones.
    Measure record =
        compileMeasure(measure, headersOf(score->document), stringCountOf(*score, track), score->barCount);
    // The last argument is true because the cursor is put on this bar below.
    record.suppressMismatchWarning = heldMismatch(live, record, true);
    slot = measure;
    page.dropMeasureCaches(track, live, record);
    live = std::move(record);

    page.setCurrentTrack(track);
    host.showTrack(track);
    page.cursorBar = bar;
    int beats = 0;
    const Json& voices = slot.at("voices");
    if (page.cursorVoice >= 0 && static_cast<std::size_t>(page.cursorVoice) < voices.size())
        beats = static_cast<int>(voices[static_cast<std::size_t>(page.cursorVoice)].at("beats").size());
    // The upper bound is the beat count itself, so the cursor may stand one past the last beat.
    // With 4 beats, 6 becomes 4; for a voice the measure does not have, the count stays 0 and so
    // does the cursor.
    page.cursorBeat = std::clamp(page.cursorBeat, 0, beats);
    if (relayout) {
        page.invalidateBar(track, bar);
    } else {
        markBarStale(page, track, bar);
        page.update();
    }
    host.syncPianoRollDuration();
    host.syncRhythm(true);
    host.setVerticalScroll(scroll);
    host.barCellChanged(track, bar);
    if (host.pianoRollVisible())
        host.measureChanged(track, bar);
    host.updateStatusBar();
    // While the score is playing, the plan is rebuilt to take in the edit, and the audition is
    // left out.
    if (host.playing()) {
        host.replanPlayback();
        return;
    }
    if (audition)
        host.auditionEdit(slot, page.cursorTick());
}

// Only builds the command; pushing it is up to the caller. The size is taken before the measures
// are moved and counts just those two, since this closure holds no records.
std::unique_ptr<ScoreEditCommand> measureEditCommand(EditHost& host, const QString& label, int track, int bar,
                                                     Json before, Json after, const MeasureCursor& cursor,
                                                     bool relayout, bool audition, std::function<void(bool)> then)
{
    const std::uint64_t bytes = jsonFootprint(before) + jsonFootprint(after);
    MeasureEditClosure closure{&host, track, bar, std::move(before), std::move(after), cursor, relayout, audition,
                               std::move(then)};
    return std::make_unique<ScoreEditCommand>(label, std::move(closure), bytes);
}

}
