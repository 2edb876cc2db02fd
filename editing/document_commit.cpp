// A whole or partial edited document becomes one undo step: measure by measure where only measures changed,
// else as two JSON patches and a newly built score.
#include "editing/document_commit.h"

#include "editing/cursor_mismatch.h"
#include "editing/document_access.h"
#include "editing/json_diff.h"
#include "editing/json_footprint.h"
#include "editing/measure_commit.h"
#include "editing/memory_undo_stack.h"
#include "model/score.h"
#include "view/score_page.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <utility>

namespace tesk::editing {

namespace {

[[noreturn]] void throwMisfit()
{
    throw std::runtime_error("The edited bars do not fit the score.");
}

// Reads a decimal index of the measure path; one that does not fit an int reads as 0, as the path pattern says.
int pathIndex(const std::string& text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// The measure a patch path lies in; whole tells that the path names the measure itself.
struct MeasurePath {
    TouchedMeasure measure;
    bool whole = false;
};

std::optional<MeasurePath> measurePath(const std::string& path)
{
    // The last group takes a slash or the end of the path. "/song/tracks/1/measures/12" matches
    // over its full length and so names the measure itself, while "/song/tracks/1/measures/12/x"
    // matches only up to the slash after 12 and lies inside it.
    static const std::regex pattern("^/song/tracks/([0-9]+)/measures/([0-9]+)(?:/|$)");
    std::smatch match;
    if (!std::regex_search(path, match, pattern))
        return std::nullopt;
    return MeasurePath{{pathIndex(match[1].str()), pathIndex(match[2].str())},
                       static_cast<std::size_t>(match.length(0)) == path.size()};
}

// Only a boolean true marks a partial document; with the flag missing or of another type the
// document is compared as a whole one.
bool isLocal(const Json& document)
{
    const auto flag = document.find("_localMeasures");
    return flag != document.end() && flag->is_boolean() && flag->get<bool>();
}

// Compares a partial document, where null stands for "not edited". Exactly one track may be
// non-null, and each of its non-null measures that differs from the live one is touched: tracks
// [null, {measures: [null, null, M]}] touches track 1, bar 2 if M differs. No patches are made, so
// a partial edit always takes the measure form.
DocumentChange comparePartial(const Json& live, int barCount, const Json& edited)
{
    const Json& tracks = tracksOf(edited);
    if (!tracks.is_array())
        throwMisfit();
    int track = -1;
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        if (tracks[t].is_null())
            continue;
        if (track >= 0)
            throwMisfit();
        track = static_cast<int>(t);
    }
    // track is still -1 when the list was empty or held only nulls; that is refused as well as a
    // track the live score lacks.
    if (track < 0 || static_cast<std::size_t>(track) >= tracksOf(live).size())
        throwMisfit();
    const Json& editedTrack = tracks[static_cast<std::size_t>(track)];
    const auto measures = editedTrack.is_object() ? editedTrack.find("measures") : editedTrack.end();
    DocumentChange change;
    // A track without a measures array carries no edit, so it counts as unchanged and not as a
    // misfit. For a track that is no object the iterator is already end(), which this test catches
    // too.
    if (measures == editedTrack.end() || !measures->is_array()) {
        change.unchanged = true;
        return change;
    }
    // Nulls past the last bar are accepted as padding, but a real measure there is refused, since
    // the measure form replaces measures and cannot add bars.
    if (measures->size() > static_cast<std::size_t>(barCount)) {
        for (std::size_t bar = static_cast<std::size_t>(barCount); bar < measures->size(); ++bar)
            if (!(*measures)[bar].is_null())
                throwMisfit();
    }
    for (std::size_t bar = 0; bar < measures->size() && bar < static_cast<std::size_t>(barCount); ++bar) {
        const Json& measure = (*measures)[bar];
        if (!measure.is_null() && measure != measureAt(live, track, static_cast<int>(bar)))
            change.touched.emplace(track, static_cast<int>(bar));
    }
    change.unchanged = change.touched.empty();
    change.measuresOnly = true;
    return change;
}

// Serves partial documents too: their null padding keeps the edited track and bars at the same
// indices as in the live score.
const Json& editedMeasure(const Json& edited, const TouchedMeasure& at)
{
    return measureAt(edited, at.first, at.second);
}

// Compiles each measure of the source map against the live headers, every one before any is installed.
std::map<TouchedMeasure, Measure> compileAll(const Score& score, const std::map<TouchedMeasure, Json>& source)
{
    std::map<TouchedMeasure, Measure> records;
    const Json& headers = headersOf(score.document);
    for (const auto& [at, measure] : source) {
        if (at.first < 0 || static_cast<std::size_t>(at.first) >= score.tracks.size())
            throwMisfit();
        records.emplace(at, compileMeasure(measure, headers, score.tracks[static_cast<std::size_t>(at.first)].stringCount,
                                           score.barCount));
    }
    return records;
}

// One undo step of the measure form: called with true it puts in the edited measures, with false
// the former ones. Both maps have the same keys, which touched repeats for the layout. Compiling
// and position checks come before the first write, so an exception from either leaves the score as
// it was.
struct DocumentCommitClosure {
    EditHost* host;
    std::map<TouchedMeasure, Json> measuresBefore;
    std::map<TouchedMeasure, Json> measuresAfter;
    std::map<TouchedMeasure, Measure> recordsAfter;
    Selection selectionBefore;
    Selection selectionAfter;
    std::set<TouchedMeasure> touched;

    void operator()(bool after)
    {
        std::shared_ptr<Score> score = host->liveScore();
        if (score == nullptr)
            throw std::runtime_error("There is no score to edit.");
        const Selection& selection = after ? selectionAfter : selectionBefore;
        const std::map<TouchedMeasure, Json>& source = after ? measuresAfter : measuresBefore;
        // The records compiled when the step was made serve its first run only. Later runs compile
        // from the JSON again, against the headers the score has then.
        std::map<TouchedMeasure, Measure> records =
            after && !recordsAfter.empty() ? std::move(recordsAfter) : compileAll(*score, source);
        // A moved-from map has no promised content; clearing it makes the empty() test above
        // reliable on the next run.
        recordsAfter.clear();
        for (const auto& [at, measure] : source) {
            // Check every position before anything is written.
            recordAt(*score, at.first, at.second);
            measureAt(score->document, at.first, at.second);
        }
        ScorePage& page = host->page();
        for (const auto& [at, measure] : source) {
            measureAt(score->document, at.first, at.second) = measure;
            Measure& live = recordAt(*score, at.first, at.second);
            Measure& record = records.at(at);
            // The mismatch test and the cache drop both take the outgoing record beside the
            // incoming one, so they must run before the move below overwrites live.
            record.suppressMismatchWarning =
                heldMismatch(live, record, selection.track == at.first && selection.bar == at.second);
            page.dropMeasureCaches(at.first, live, record);
            live = std::move(record);
            host->barCellChanged(at.first, at.second);
        }
        // The cursor is placed before layOut, which picks its path by the page's current track.
        setPageCursor(page, selection);
        page.rememberedTick = -1;
        layOut(page);
        host->syncViewsToCursor(true);
        host->updateWindowTitle();
        if (!host->pianoRollEditing())
            host->auditionEdit(measureAt(score->document, selection.track, selection.bar), page.cursorTick());
    }

    // Lays out again as little as the view allows. The piano roll only has its bars marked,
    // reported to the host and repainted; the multitrack page marks the touched bars and calls
    // relayout(true).
    void layOut(ScorePage& page) const
    {
        if (host->pianoRollEditing()) {
            for (const TouchedMeasure& at : touched) {
                markBarStale(page, at.first, at.second);
                host->measureChanged(at.first, at.second);
            }
            page.update();
            return;
        }
        if (page.multitrack) {
            for (const TouchedMeasure& at : touched)
                markBarStale(page, at.first, at.second);
            page.relayout(true);
            return;
        }
        // On a single-track page the touched bars can be marked one by one only if the spacing
        // belongs to the shown track and every touched bar is on it. With track 1 shown and
        // spaced, touching bars 4 and 5 of track 1 marks those two; touching bar 4 of track 0 as
        // well leads to relayout(false).
        const bool shownTrackOnly =
            page.currentTrack == page.trackSpacing.track
            && std::all_of(touched.begin(), touched.end(),
                           [&](const TouchedMeasure& at) { return at.first == page.currentTrack; });
        if (!shownTrackOnly) {
            page.relayout(false);
            return;
        }
        for (const TouchedMeasure& at : touched)
            markBarStale(page, at.first, at.second);
        page.relayout(true);
    }
};

// One undo step of the patch form, for edits that reach beyond existing measures. It holds two
// patches instead of two documents, and each run installs a whole Score rather than writing into
// the live one.
struct DocumentPatchClosure {
    EditHost* host;
    Json redoPatch;
    Json undoPatch;
    std::shared_ptr<Score> newScore;
    Selection selectionBefore;
    Selection selectionAfter;

    void operator()(bool after)
    {
        // The score built for the edit is handed over on the first redo and let go. Measure steps
        // write into the live score in place, so later runs rebuild from the live document instead
        // of keeping a second score here.
        if (after && newScore != nullptr) {
            std::shared_ptr<Score> next = std::move(newScore);
            newScore.reset();
            host->installEditedScore(std::move(next), selectionAfter);
            return;
        }
        const std::shared_ptr<Score> live = host->liveScore();
        if (live == nullptr)
            throw std::runtime_error("There is no score to edit.");
        // The patch works on a copy, so one that fails to apply leaves the live document
        // untouched.
        Json patched = live->document;
        applyPatch(patched, after ? redoPatch : undoPatch);
        auto next = std::make_shared<Score>(std::move(patched));
        host->installEditedScore(std::move(next), after ? selectionAfter : selectionBefore);
    }
};

}

// Decides which form an edit takes. A partial document goes to comparePartial; a whole one is
// diffed both ways and each redo path is sorted. A replace under "/song/tracks/1/measures/4"
// touches track 1, bar 4, while one path such as "/song/measureHeaders/4" sends the whole edit to
// the patch form.
DocumentChange compareDocument(const Json& live, int barCount, const Json& edited)
{
    if (isLocal(edited))
        return comparePartial(live, barCount, edited);
    DocumentChange change;
    PatchPair patches = jsonDiffBothWays(live, edited);
    change.redoPatch = std::move(patches.forward);
    change.undoPatch = std::move(patches.backward);
    if (change.redoPatch.empty()) {
        change.unchanged = true;
        return change;
    }
    const int trackCount = static_cast<int>(tracksOf(live).size());
    change.measuresOnly = true;
    for (const Json& element : change.redoPatch) {
        const auto path = measurePath(element.at("path").get_ref<const std::string&>());
        // A whole measure added or removed changes the bar count: the score's own checks must see that.
        const bool wholeMeasure = path && path->whole && element.at("op") != "replace";
        // Indices beyond the live tracks or bars also mean the patch form, since touched may name
        // only measures that exist. The set is cleared so that no half-filled list goes with
        // measuresOnly false.
        if (!path || wholeMeasure || path->measure.first >= trackCount || path->measure.second >= barCount) {
            change.measuresOnly = false;
            change.touched.clear();
            break;
        }
        change.touched.insert(path->measure);
    }
    return change;
}

namespace {

// Records the edited measures, each differing from the live one, as one undo step of the measure form.
void pushMeasures(EditHost& host, const Score& score, const QString& label, std::map<TouchedMeasure, Json> measuresAfter,
                  const Selection& before, const Selection& after)
{
    std::map<TouchedMeasure, Json> measuresBefore;
    std::set<TouchedMeasure> touched;
    std::uint64_t bytes = 0;
    for (const auto& [at, edited] : measuresAfter) {
        const Json& live = measureAt(score.document, at.first, at.second);
        // The step keeps the JSON of both sides, so both count towards its size: footprints of
        // 3,000 and 3,500 add 6,500.
        bytes += jsonFootprint(live) + jsonFootprint(edited);
        measuresBefore.emplace(at, live);
        touched.insert(at);
    }
    // Compiled before the step is pushed, so an exception here leaves the undo stack and the score
    // unchanged.
    std::map<TouchedMeasure, Measure> records = compileAll(score, measuresAfter);
    DocumentCommitClosure closure{&host,          std::move(measuresBefore), std::move(measuresAfter),
                                  std::move(records), before,                after,
                                  std::move(touched)};
    host.undoStack().push(new ScoreEditCommand(label, std::move(closure), bytes));
    host.focusEditingView();
}

// The commit of a whole or partial document; `next` makes the score of the patch form, which the document may
// have moved into.
void commitEdited(EditHost& host, const QString& label, const Json& document, const Selection& after,
                  const std::function<std::shared_ptr<Score>()>& next)
{
    const std::shared_ptr<Score> score = host.liveScore();
    if (score == nullptr)
        return;
    DocumentChange change = compareDocument(score->document, score->barCount, document);
    if (change.unchanged)
        return;
    // Read before the push, because running the step moves the page's cursor.
    const Selection before = pageCursor(host.page());
    if (change.measuresOnly) {
        std::map<TouchedMeasure, Json> measuresAfter;
        for (const TouchedMeasure& at : change.touched)
            measuresAfter.emplace(at, editedMeasure(document, at));
        pushMeasures(host, *score, label, std::move(measuresAfter), before, after);
        return;
    }
    const std::uint64_t bytes = jsonFootprint(change.redoPatch) + jsonFootprint(change.undoPatch);
    // next() may empty the document, so it is called only here, after the comparison and on the
    // path that no longer reads it; the measure form above still copies its measures from the
    // document.
    DocumentPatchClosure closure{&host, std::move(change.redoPatch), std::move(change.undoPatch), next(), before,
                                 after};
    host.undoStack().push(new ScoreEditCommand(label, std::move(closure), bytes));
    host.focusEditingView();
}

}

void commitDocument(EditHost& host, const QString& label, Json document, const Selection& after)
{
    // The lambda moves from the same object that commitEdited holds as a const reference. This
    // works because next() is called at most once, after the last read of the document.
    commitEdited(host, label, document, after, [&document] { return std::make_shared<Score>(std::move(document)); });
}

void commitMeasures(EditHost& host, const QString& label, std::map<TouchedMeasure, Json> measures, const Selection& after)
{
    const std::shared_ptr<Score> score = host.liveScore();
    if (score == nullptr)
        return;
    // Drops the measures equal to the live ones, so that the step holds only real changes; erase
    // returns the following iterator, which is why the loop header has no increment. A bar past
    // the score's end is refused as a misfit, a wrong track or negative bar by measureAt.
    for (auto at = measures.begin(); at != measures.end();) {
        if (at->first.second >= score->barCount)
            throwMisfit();
        at = measureAt(score->document, at->first.first, at->first.second) == at->second ? measures.erase(at)
                                                                                          : std::next(at);
    }
    // If nothing differs, no undo step is made.
    if (measures.empty())
        return;
    pushMeasures(host, *score, label, std::move(measures), pageCursor(host.page()), after);
}

// Compares the built score by its document. The patch form installs that very score, which saves
// building it twice; if only measures changed, they are copied into the live score and the built
// one is not installed.
void commitScore(EditHost& host, const QString& label, std::shared_ptr<Score> built, const Selection& after)
{
    if (built == nullptr)
        return;
    commitEdited(host, label, built->document, after, [&built] { return built; });
}

// Makes the partial document that comparePartial reads, holding the current track with its cursor
// bar or selected bars. With track 1 current and a selection from bar 4 back to bar 2, tracks is
// [null, copy] and measures is [null, null, m2, m3, m4]. Bars after the last are left off, which
// reads as not edited.
Json trackWorkingCopy(const Score& score, const ScorePage& page)
{
    Json copy = {{"_localMeasures", true}};
    const int track = page.currentTrack;
    const Json& live = tracksOf(score.document).at(static_cast<std::size_t>(track));
    Json trackCopy = Json::object();
    // The track's other members come along for reading only: on commit just the measures are
    // compared, so a change to these is not recorded.
    for (auto member = live.begin(); member != live.end(); ++member)
        if (member.key() != "measures")
            trackCopy[member.key()] = member.value();
    int first = page.cursorBar;
    int last = page.cursorBar;
    if (page.selectionActive) {
        // The anchor may lie after the end when the selection was made backwards, hence the
        // minimum and maximum.
        first = std::min(page.selectionAnchor.bar, page.selectionEnd.bar);
        last = std::max(page.selectionAnchor.bar, page.selectionEnd.bar);
    }
    Json measures = Json::array();
    for (int bar = 0; bar <= last; ++bar)
        measures.push_back(bar < first ? Json() : measureAt(score.document, track, bar));
    trackCopy["measures"] = std::move(measures);
    Json tracks = Json::array();
    for (int t = 0; t < track; ++t)
        tracks.push_back(nullptr);
    tracks.push_back(std::move(trackCopy));
    copy["song"] = {{"tracks", std::move(tracks)}};
    return copy;
}

// Wraps edited measures, keyed by bar from 0, as a partial document for one track. An empty map
// gives an empty list, which compares as unchanged.
Json localMeasuresPatch(int track, std::map<int, Json> measures)
{
    Json list = Json::array();
    for (auto& [bar, measure] : measures) {
        // A score holds at most 100,000 bars; an index beyond that names no bar and would only grow the list.
        if (bar < 0 || bar >= scoreBarLimit)
            throwMisfit();
        // The map runs in ascending bar order, so filling up to each bar puts it at its own index:
        // bars 2 and 5 give [null, null, A, null, null, B].
        while (list.size() < static_cast<std::size_t>(bar))
            list.push_back(nullptr);
        list.push_back(std::move(measure));
    }
    Json tracks = Json::array();
    for (int t = 0; t < track; ++t)
        tracks.push_back(nullptr);
    tracks.push_back({{"measures", std::move(list)}});
    return {{"_localMeasures", true}, {"song", {{"tracks", std::move(tracks)}}}};
}

}
