// The in-place bar insertion: validated and compiled up front, then an apply that inserts or removes the header,
// the measures and the compiled records at one index and restamps the timeline from there on.
#include "editing/bar_insertion.h"

#include "editing/bar_structure.h"
#include "editing/cursor_mismatch.h"
#include "editing/document_access.h"
#include "editing/json_footprint.h"
#include "editing/record_footprint.h"
#include "editing/json_read.h"
#include "editing/lyrics_shift.h"
#include "editing/measure_commit.h"
#include "editing/memory_undo_stack.h"
#include "editing/moved_bars.h"
#include "model/alternate_endings.h"
#include "model/crash_record.h"
#include "model/defaults.h"
#include "model/score.h"
#include "model/ticks.h"
#include "model/timeline.h"
#include "view/score_page.h"

#include <stdexcept>
#include <vector>

namespace tesk::editing {

namespace crash = crashDiagnostics;

namespace {

// Notes the score's size, the cursor and the undo cost for a crash record. Both callers do this
// before they change the score, so the numbers describe the state the operation started from.
void beginScope(crash::OperationScope& scope, int operation, EditHost& host, const Score& score)
{
    const ScorePage& page = host.page();
    scope.begin(operation, score.barCount, static_cast<int>(score.tracks.size()), page.currentTrack, page.cursorBar,
                host.undoStack().totalCost);
}

// Gives every list that is about to grow room for one more bar: with 32 bars, space for 33. The
// lists then need not reallocate in the middle of the insertion, where a failure would leave some
// tracks a bar longer than others.
void reserveOneMore(Score& score)
{
    const auto room = static_cast<std::size_t>(score.barCount) + 1;
    headersOf(score.document).get_ref<Json::array_t&>().reserve(room);
    for (Json& track : tracksOf(score.document))
        track.at("measures").get_ref<Json::array_t&>().reserve(room);
    for (Track& track : score.tracks)
        track.measures.reserve(room);
}

// A measure replaced in the same step as the insertion. `bar` counts the bars without the new one: with the new
// bar in place, a measure after it stands one bar later.
struct ReplacedMeasure {
    int track;
    int bar;
    // Both states are kept as document data and as compiled record, so undo and redo swap them in
    // without compiling again.
    Json before;
    Json after;
    Measure recordBefore;
    Measure recordAfter;
};

// The undoable step itself: called with true it puts the bar in, with false it takes it out.
// `measures` and `records` hold one item per track in the score's track order, and the loops index
// all of them with the same number. The host is held by plain pointer and must outlive the
// command.
struct BarInsertClosure {
    EditHost* host;
    int position;
    Json header;
    std::vector<Json> measures;
    std::vector<Measure> records;
    std::vector<ReplacedMeasure> replaced;
    Selection selectionBefore;
    Selection selectionAfter;
    bool dropsSelection;

    void operator()(bool insert)
    {
        // The score is fetched anew on each call instead of being kept, so the step always works
        // on the one that is live.
        const std::shared_ptr<Score> score = host->liveScore();
        if (score == nullptr)
            throw std::runtime_error("There is no score to edit.");
        crash::OperationScope scope;
        beginScope(scope, insert ? crash::operation::redoInsertBar : crash::operation::undoInsertBar, *host, *score);
        crash::setStage(crash::stage::modifyingScore);
        ScorePage& page = host->page();
        releaseHeldWarning(*host, *score);

        Json& song = score->document.at("song");
        Json& headers = headersOf(score->document);
        Json& tracks = tracksOf(score->document);
        const auto at = static_cast<std::ptrdiff_t>(position);
        if (insert) {
            // Copies go in, so the closure still has its own. A position equal to the old bar
            // count gives the end iterator, which appends the bar.
            headers.insert(headers.begin() + at, header);
            for (std::size_t t = 0; t < score->tracks.size(); ++t) {
                Json& list = tracks[t].at("measures");
                list.insert(list.begin() + at, measures[t]);
                auto& compiled = score->tracks[t].measures;
                compiled.insert(compiled.begin() + at, records[t]);
            }
        } else {
            // Undo moves the bar out of the score into the closure before erasing its emptied
            // slot, so a later redo puts back exactly what was removed.
            header = std::move(headers[static_cast<std::size_t>(position)]);
            headers.erase(headers.begin() + at);
            for (std::size_t t = 0; t < score->tracks.size(); ++t) {
                Json& list = tracks[t].at("measures");
                measures[t] = std::move(list[static_cast<std::size_t>(position)]);
                list.erase(list.begin() + at);
                auto& compiled = score->tracks[t].measures;
                records[t] = std::move(compiled[static_cast<std::size_t>(position)]);
                compiled.erase(compiled.begin() + at);
            }
        }
        // Comes before the steps below, since the lyrics test reads the new count.
        score->barCount = static_cast<int>(headers.size());
        const Selection& selection = insert ? selectionAfter : selectionBefore;
        // Replacing waits until the bar is in or out, because shiftedBar() gives indices in the
        // resulting layout.
        for (const ReplacedMeasure& measure : replaced)
            replaceMeasure(*score, page, measure, insert, selection);
        // Both directions compare with the count without the new bar. With 4 bars before,
        // inserting at 4 leaves 5 and tests 4 < 4, and undoing leaves 4 and tests the same: an
        // appended bar has no lyrics after it to move. At position 2 both shift.
        if (position < score->barCount - (insert ? 1 : 0))
            shiftLyricsLines(song, position, insert);

        crash::setStage(crash::stage::retiming);
        // Follows the replacements, because those measures were compiled against the headers
        // without the new bar and the ones after it need their new times.
        retimeBars(*score, position);
        if (dropsSelection)
            page.clearSelection();
        restoreBarCursor(*score, page, selection);

        crash::setStage(crash::stage::updatingOverview);
        // The columns move first; the cells reported next already use the shifted numbers.
        host->barColumnsShifted(position, insert);
        for (const ReplacedMeasure& measure : replaced)
            host->barCellChanged(measure.track, shiftedBar(measure, insert));
        host->refreshMarkerHeader();

        crash::setStage(crash::stage::updatingNotation);
        page.relayout(false);

        crash::setStage(crash::stage::restoringSelection);
        host->syncViewsToCursor(true);
        host->updateWindowTitle();
        crash::setStage(crash::stage::completed);
    }

    int shiftedBar(const ReplacedMeasure& measure, bool insert) const
    {
        // With the new bar at 4, a measure stored as bar 4 is found at 5 after the insertion and
        // at 4 again after undo. Bar 3 stays 3 both ways.
        return insert && measure.bar >= position ? measure.bar + 1 : measure.bar;
    }

    void replaceMeasure(Score& score, ScorePage& page, const ReplacedMeasure& measure, bool insert,
                        const Selection& selection) const
    {
        const int bar = shiftedBar(measure, insert);
        measureAt(score.document, measure.track, bar) = insert ? measure.after : measure.before;
        Measure& live = recordAt(score, measure.track, bar);
        // A copy, since the closure needs its own record for the next undo or redo.
        Measure record = insert ? measure.recordAfter : measure.recordBefore;
        // Decided afresh on each call, and told whether the selection being restored lies in this
        // very measure.
        record.suppressMismatchWarning =
            heldMismatch(live, record, selection.track == measure.track && selection.bar == bar);
        // Has to come before the assignment, while the outgoing record can still be compared with
        // the incoming one.
        page.dropMeasureCaches(measure.track, live, record);
        live = std::move(record);
    }
};

}

// Prepares everything the step needs, refusing bad input along the way, and only then hands a
// closure to the undo stack. Until that push the score's contents stay untouched, so an exception
// on the way leaves the music as it was.
void commitInsertBar(EditHost& host, const QString& label, int position, int templateBar, const Selection& after,
                     std::optional<MeasureReplacement> replacement, bool dropsSelection)
{
    const std::shared_ptr<Score> score = host.liveScore();
    // Without a score or tracks, or during playback, the call quietly does nothing.
    if (score == nullptr || score->tracks.empty() || host.playing() || host.page().playbackTick >= 0)
        return;
    crash::OperationScope scope;
    beginScope(scope, crash::operation::insertBar, host, *score);
    crash::setStage(crash::stage::validation);

    const int bars = score->barCount;
    // A position equal to the bar count is allowed and means appending; a score already at the
    // limit takes no more bars.
    if (position < 0 || bars < 1 || bars >= scoreBarLimit || position > bars || templateBar < 0
        || templateBar >= bars)
        refuseInsertPosition();
    const Json& headers = headersOf(score->document);
    // The template bar supplies the header to start from, while the ending is worked out from the
    // repeat marks of the first track, which is there because a score without tracks has been
    // turned away.
    Json header = emptyBarHeader(headers.at(static_cast<std::size_t>(templateBar)),
                                 insertedBarEnding(repeatMarks(score->tracks.front().measures), position));

    // The new bar begins where the previous one ends, or at the first tick when it becomes the
    // first bar.
    std::int64_t start = firstBarTick;
    if (position > 0) {
        const Json& previous = headers.at(static_cast<std::size_t>(position - 1));
        start = integerOr(previous, "start", firstBarTick) + headerTicks(previous);
    }
    const Json& last = headers.at(static_cast<std::size_t>(bars - 1));
    // Wherever the bar goes, the score grows by its length, so the limit is tested at the far end.
    // A last bar starting at 4000 with length 1000 and a new bar of 1000 give 6000.
    const std::int64_t end = integerOr(last, "start", firstBarTick) + headerTicks(last) + headerTicks(header);
    if (start < 0 || start > maxTick || end > maxTick)
        throw std::runtime_error("Score timeline exceeds its supported length.");
    // Bar numbers count from 1 and positions from 0: position 4 becomes bar number 5.
    header["number"] = position + 1;
    header["start"] = start;

    Json measure = defaults().at("Measure");
    measure["headerIndex"] = position;
    stampBeatStarts(measure, start);
    // The measure is compiled against a list holding just the new header, so its index has to be 0
    // there. The record gets its real index afterwards.
    Json alone = measure;
    alone["headerIndex"] = 0;
    const Json singleHeader = Json::array({header});
    std::vector<Measure> records;
    records.reserve(score->tracks.size());
    for (const Track& track : score->tracks) {
        // The document data is the same for all tracks, but the record depends on the track's
        // string count, so each track gets its own.
        records.push_back(compileMeasure(alone, singleHeader, track.stringCount, 1));
        records.back().headerIndex = position;
    }

    // The page's cursor is taken now, before the edit, as the selection undo goes back to; `after`
    // is the one for the inserted state.
    BarInsertClosure closure{&host, position, {}, {}, {}, {}, pageCursor(host.page()), after, dropsSelection};
    const auto replace = [&](int track, int bar, Json edited) {
        const int strings = score->tracks[static_cast<std::size_t>(track)].stringCount;
        // Compiled first, because the next statement moves `edited` away.
        Measure compiled = compileMeasure(edited, headers, strings, bars);
        closure.replaced.push_back({track, bar, measureAt(score->document, track, bar), std::move(edited),
                                    recordAt(*score, track, bar), std::move(compiled)});
    };
    if (replacement) {
        // The caller's measure must lie before the new bar. It therefore never moves, and it can
        // never be the same measure as a tie repair, which is always at the insertion position.
        if (replacement->track < 0 || static_cast<std::size_t>(replacement->track) >= score->tracks.size()
            || replacement->bar < 0 || replacement->bar >= bars || replacement->bar >= position)
            throw std::runtime_error("Invalid measure for bar insertion.");
        replace(replacement->track, replacement->bar, std::move(replacement->measure));
    }
    // The empty bar comes between a note and the tie that held it on: the tied note is struck again.
    for (auto& [track, repaired] : tiesBrokenByInsertion(score->document, position))
        replace(track, position, std::move(repaired));
    // The undo stack is told what the step holds in memory, so both the old and the new state of
    // each replaced measure count.
    std::uint64_t bytes = 0;
    for (const ReplacedMeasure& replaced : closure.replaced)
        bytes += jsonFootprint(replaced.before) + jsonFootprint(replaced.after) + recordFootprint(replaced.recordBefore)
                 + recordFootprint(replaced.recordAfter);

    crash::setStage(crash::stage::reservingMemory);
    // Reserving may move the headers and measures in memory, so references to single elements,
    // such as `last`, must not be used from here on.
    reserveOneMore(*score);
    closure.measures.assign(score->tracks.size(), measure);
    // Measured before the moves below empty the header and the records. The first track's record
    // stands in for the size of each of the others.
    bytes += jsonFootprint(header) + (jsonFootprint(measure) + recordFootprint(records.front())) * score->tracks.size();
    closure.header = std::move(header);
    closure.records = std::move(records);

    crash::setStage(crash::stage::registeringUndo);
    host.undoStack().push(new ScoreEditCommand(label, std::move(closure), bytes));
    host.focusEditingView();
}

}
