// Bars and tracks as whole units of the document: inserted and removed in every track at once, with the lyrics
// and the track numbers kept right, and committed as one undo step.
#include "editing/bar_structure.h"

#include "editing/bar_insertion.h"
#include "editing/bar_run_commit.h"
#include "editing/direction_account.h"
#include "editing/document_access.h"
#include "editing/held_mix_settings.h"
#include "editing/json_read.h"
#include "editing/lyrics_shift.h"
#include "editing/measure_commit.h"
#include "editing/range_selection.h"
#include "editing/song_wide_changes.h"
#include "editing/ties.h"
#include "editing/track_commit.h"
#include "model/alternate_endings.h"
#include "model/bar_list.h"
#include "model/defaults.h"
#include "model/score.h"
#include "model/ticks.h"
#include "model/timeline.h"
#include "view/score_page.h"

#include <algorithm>
#include <stdexcept>

namespace tesk::editing {

namespace {

// Every track must hold one measure per header, or the document cannot take a bar at one index in all of them.
bool measuresMatchHeaders(const Json& document)
{
    const std::size_t bars = headersOf(document).size();
    const Json& tracks = tracksOf(document);
    return std::all_of(tracks.begin(), tracks.end(), [bars](const Json& track) {
        const Json* measures = memberOf(track, "measures");
        return measures != nullptr && measures->is_array() && measures->size() == bars;
    });
}

// Maps the lyrics owner (1-based, 0 for none) through a change of track indices.
template <class Map>
void moveLyricsOwner(Json& song, Map map)
{
    Json* lyrics = memberOf(song, "lyrics");
    if (lyrics == nullptr || !lyrics->is_object())
        return;
    // The stored choice is 1-based while `map` works on 0-based indices, so a map result of -1
    // stores 0 and leaves the lyrics without an owner. With track index 1 removed, choice 3
    // becomes map(2) + 1 = 2, and choice 2 becomes 0.
    const std::int64_t choice = integerOr(*lyrics, "trackChoice", 0);
    if (choice > 0)
        (*lyrics)["trackChoice"] = map(choice - 1) + 1;
}

// What a removal asks when no other track can take some of the track's song-wide changes at their time.
QString droppedChangesQuestion(const Score& score, int track, const std::set<int>& bars)
{
    // `score` must still hold the track, since `track` is its index before the removal.
    const Json& removed = tracksOf(score.document).at(static_cast<std::size_t>(track));
    const Json* name = memberOf(removed, "name");
    // The name and the bar list go in through one arg call, so a track name that itself contains
    // "%3" is not filled in as a placeholder.
    return QStringLiteral("Track %1 (%2) carries tempo or mixer changes for the whole song in %3 that no other track "
                          "can take at their time. Removing the track drops them. Remove it anyway?")
        .arg(track + 1)
        .arg(name != nullptr && name->is_string() ? QString::fromStdString(name->get<std::string>()) : QString(),
             barList(bars));
}

void renumberTracks(Json& tracks)
{
    for (std::size_t i = 0; i < tracks.size(); ++i)
        tracks[i]["number"] = static_cast<std::int64_t>(i) + 1;
}

// Reads a missing member as no repeat opened, -1 for no repeat closed and 0 for no alternate
// ending, so a sparse header still yields one entry and the marks keep the headers' indices.
std::vector<RepeatMarks> headerRepeatMarks(const Json& headers)
{
    std::vector<RepeatMarks> marks;
    marks.reserve(headers.size());
    for (const Json& header : headers)
        marks.push_back({flagOr(header, "isRepeatOpen", false), static_cast<int>(integerOr(header, "repeatClose", -1)),
                         static_cast<int>(integerOr(header, "repeatAlternative", 0))});
    return marks;
}

}

int endingOfInsertedBars(const Json& headers, int position)
{
    return insertedBarEnding(headerRepeatMarks(headers), position);
}

// Starts from the default header and copies three members only, so that repeats, endings and other
// signs of the template bar are not doubled. A template lacking one of the three throws. The
// number and start stay at their defaults until the timeline is stamped.
Json emptyBarHeader(const Json& templateHeader, int ending)
{
    Json header = defaults().at("MeasureHeader");
    for (const char* key : {"timeSignature", "keySignature", "tripletFeel"})
        header[key] = templateHeader.at(key);
    if (ending != 0)
        header["repeatAlternative"] = ending;
    return header;
}

// Returns, by track index, repaired copies of the measures now at `position`, which will follow
// the empty bar; tracks that need no repair are left out. The document itself is not touched. At
// the end of the score no measure follows, so the result is empty.
std::map<int, Json> tiesBrokenByInsertion(const Json& document, int position)
{
    std::map<int, Json> repaired;
    const Json& tracks = tracksOf(document);
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const Json& measures = tracks[t].at("measures");
        if (position < 0 || static_cast<std::size_t>(position) >= measures.size())
            continue;
        Json measure = measures[static_cast<std::size_t>(position)];
        if (repairTiesAfterEmptyBar(measure, tracks[t]))
            repaired.emplace(static_cast<int>(t), std::move(measure));
    }
    return repaired;
}

// Inserts one empty bar in every track. The limit, position and length checks all run before the
// first change, so those refusals leave the document as it was. Without `restamp` the length check
// and the numbering are skipped, and both fall to the caller.
void insertBar(Json& document, int position, int templateBar, bool restamp)
{
    Json& song = document.at("song");
    Json& headers = headersOf(document);
    const auto count = static_cast<int>(headers.size());
    if (count >= scoreBarLimit)
        throw std::runtime_error("Score bar limit reached.");
    // A negative template asks for the bar at the position, or the last bar when appending: with 4
    // bars and position 4, min(3, 4) picks bar 3. An empty score gives -1, which the next check
    // refuses.
    if (templateBar < 0)
        templateBar = std::min(count - 1, position);
    if (position < 0 || position > count || templateBar < 0 || templateBar >= count || !measuresMatchHeaders(document))
        refuseInsertPosition();
    // The header, its ending and the tie repairs are all worked out before the insertion, while
    // `position` still names the bar that will follow the new one.
    Json header = emptyBarHeader(headers[static_cast<std::size_t>(templateBar)], endingOfInsertedBars(headers, position));
    std::map<int, Json> repaired = tiesBrokenByInsertion(document, position);
    if (restamp) {
        // Sums the lengths of the new bar and all existing ones from the first tick, so the end of
        // the lengthened score is known before anything moves.
        std::int64_t end = firstBarTick + headerTicks(header);
        for (const Json& existing : headers)
            end += headerTicks(existing);
        if (end > maxTick)
            throw std::runtime_error("Score timeline exceeds its supported length.");
    }
    headers.insert(headers.begin() + position, std::move(header));
    const Json& measure = defaults().at("Measure");
    for (Json& track : tracksOf(document)) {
        Json& measures = track.at("measures");
        measures.insert(measures.begin() + position, measure);
    }
    // The repaired measures were copied from `position`, and the insertion has pushed those bars
    // one further: a repair taken from bar 3 is written back to bar 4.
    for (auto& [track, moved] : repaired)
        measureAt(document, track, position + 1) = std::move(moved);
    shiftLyricsLines(song, position, true);
    if (restamp)
        stampTimeline(document);
}

void deleteBar(Json& document, int bar, bool restamp)
{
    deleteBars(document, bar, bar, restamp);
}

// Removes bars `first` to `last`, both included, from every track. With `restamp`, the song-wide
// changes and settings the bars carried are passed to the bar that follows; without it, neither
// that nor the renumbering takes place.
void deleteBars(Json& document, int first, int last, bool restamp)
{
    Json& headers = headersOf(document);
    const auto count = static_cast<int>(headers.size());
    // Tested before the range check, so a one-bar score gets this message whatever indices are
    // asked for.
    if (count == 1 || (first == 0 && last == count - 1))
        throw std::runtime_error("A score needs at least one bar. Use Clear to empty the last bar.");
    if (first < 0 || last < first || last >= count || !measuresMatchHeaders(document))
        throw std::runtime_error("Cannot delete a bar at this position.");
    // Both are read before the erase, as the bars they come from are gone afterwards. `last + 1`
    // is the bar that will move to `first`: deleting bars 2 to 4 makes the old bar 5 the new bar
    // 2.
    Json handedOn = restamp ? changesHandedOnByBars(document, first, last) : Json::object();
    const HeldSettings held = restamp ? settingsHeldAt(document, last + 1) : HeldSettings{};
    headers.erase(headers.begin() + first, headers.begin() + last + 1);
    for (Json& track : tracksOf(document)) {
        Json& measures = track.at("measures");
        measures.erase(measures.begin() + first, measures.begin() + last + 1);
    }
    shiftLyricsLines(document.at("song"), first, last - first + 1, false);
    if (restamp) {
        // Stamping comes first because handOnToBar looks up the bar's start tick. `handedOn` is
        // moved away last, since keepHeldSettings still uses it.
        stampTimeline(document);
        keepHeldSettings(document, first, held, handedOn);
        handOnToBar(document, first, std::move(handedOn));
    }
}

// When the range reaches the end of the score no bar is left to take the changes, so the result is
// an empty object.
Json changesHandedOnByBars(const Json& document, int first, int last)
{
    if (last + 1 >= static_cast<int>(headersOf(document).size()))
        return Json::object();
    return lastSongWideChanges(document, first, last);
}

// Expects a stamped document. A bar past the end is ignored.
void handOnToBar(Json& document, int bar, Json changes)
{
    if (changes.empty() || bar < 0 || static_cast<std::size_t>(bar) >= headersOf(document).size())
        return;
    const std::int64_t start = integerOr(headersOf(document)[static_cast<std::size_t>(bar)], "start", 0);
    // A tempo that already holds at the bar's start is set to null instead of being handed on as a
    // change. The tempo change found for that tick decides, and the song's tempo only where there
    // is none: with no change found and a song tempo of 120, a handed-on 120 is nulled while 140
    // stays.
    if (const Json* tempo = memberOf(changes, "tempo"); tempo != nullptr && tempo->is_object()) {
        const Json heard = tempoChangeAt(document, start);
        const Json songTempo = integerOr(document.at("song"), "tempo", 120);
        if ((heard.is_null() ? songTempo : heard.at("tempo").at("value")) == tempo->at("value"))
            changes["tempo"] = nullptr;
    }
    handOnAhead(document, start, changes);
}

// Returns the track the cursor should go to, or nothing, with the document unchanged, when the
// index is invalid or the track is the only one. Bars whose song-wide changes found no other track
// are added to `lostBars` when it is given.
std::optional<int> removeTrack(Json& document, int track, std::set<int>* lostBars)
{
    Json& tracks = tracksOf(document);
    const auto count = static_cast<int>(tracks.size());
    if (count <= 1 || track < 0 || track >= count)
        return std::nullopt;
    const LeavingBars removed = [track](int each, int) { return each == track; };
    // Runs while the leaving track is still in the document. What cannot be carried over is tried
    // again by keepBetweenBeats, and only what that returns counts as lost.
    const CarriedChanges carried = carrySongWideChanges(document, removed);
    const std::vector<UnplacedChange> lost =
        keepBetweenBeats(document, removed, carried.unplaced, HandingEdit::TrackRemoval);
    if (lostBars != nullptr)
        for (const UnplacedChange& change : lost)
            lostBars->insert(barAtTick(document, change.tick));
    tracks.erase(tracks.begin() + track);
    moveLyricsOwner(document.at("song"), [track](std::int64_t index) -> std::int64_t {
        return index == track ? -1 : index > track ? index - 1 : index;
    });
    renumberTracks(tracks);
    // The following track moves into the gap, so the index stays, except after the last track: of
    // 4 tracks, removing index 3 gives 2 and removing index 1 gives 1.
    return std::min(track, count - 2);
}

// Exchanges the track with its neighbour and returns its new index, or nothing at either edge. The
// lyrics owner follows whichever of the two tracks held it.
std::optional<int> moveTrack(Json& document, int track, bool up)
{
    Json& tracks = tracksOf(document);
    const auto count = static_cast<int>(tracks.size());
    const int other = up ? track - 1 : track + 1;
    if (track < 0 || track >= count || other < 0 || other >= count)
        return std::nullopt;
    std::swap(tracks[static_cast<std::size_t>(track)], tracks[static_cast<std::size_t>(other)]);
    moveLyricsOwner(document.at("song"), [track, other](std::int64_t index) -> std::int64_t {
        return index == track ? other : index == other ? track : index;
    });
    renumberTracks(tracks);
    return other;
}

// The playback tick is tested besides playing(), because a position can still be shown when
// nothing plays.
bool editingBlocked(EditHost& host)
{
    return host.liveScore() == nullptr || host.loadingOrSaving() || host.playing() || host.page().playbackTick >= 0;
}

void barCommand(EditHost& host, const QString& id)
{
    if (editingBlocked(host))
        return;
    const std::shared_ptr<Score> score = host.liveScore();
    const Selection cursor = pageCursor(host.page());
    const QString text = host.actionText(id);
    if (id == QLatin1String("Bar_Insert") || id == QLatin1String("Bar_InsertAfter")) {
        // Both commands take the cursor's bar as template and differ only in place: with the
        // cursor in bar 4, one inserts at 4 and the other at 5. The cursor then goes to the first
        // beat of the new bar.
        const int position = id == QLatin1String("Bar_Insert") ? cursor.bar : cursor.bar + 1;
        commitInsertBar(host, text.isEmpty() ? QStringLiteral("Insert a Bar") : text, position, cursor.bar,
                        Selection{cursor.track, position, cursor.voice, 0, cursor.string}, std::nullopt, true);
        return;
    }
    // Unknown ids end here too. A single bar is passed over silently, where deleteBars would
    // throw.
    if (id != QLatin1String("Bar_Delete") || score->barCount <= 1)
        return;
    // A range selected goes whole, every bar it reaches; without one, the cursor's bar.
    int first = cursor.bar;
    int last = cursor.bar;
    if (host.page().selectionActive) {
        const SelectedRange range = selectedRange(host.page());
        // The range is cut to the bars that exist before it is measured against the whole score.
        first = std::max(range.firstBar, 0);
        last = std::min(range.lastBar, score->barCount - 1);
    }
    // A range over every bar would leave none: refused as deleting the only bar is.
    if (first > last || last - first + 1 >= score->barCount)
        return;
    // The deletion works on a copy, as the live document is still needed to find the signs taken
    // out and to compare bars at the commit.
    Json document = score->document;
    deleteBars(document, first, last, true);
    // The cursor lands on the bar that moved up, or on the new last bar: deleting bars 3 and 4 of
    // 5 leaves 3 bars, so min(3, 2) gives bar 2.
    const int bar = std::min(first, static_cast<int>(headersOf(document).size()) - 1);
    const auto tracks = static_cast<int>(tracksOf(document).size());
    for (int track = 0; track < tracks; ++track)
        repairTies(document, track);
    // The signs the bars took with them change where the music jumps, which the page alone does not show.
    const DirectionChanges directions =
        directionsTakenOut(headersOf(score->document), headersOf(document), first, last);
    // The step keeps the bars taken out and the bars the deletion repaired, not every later bar moved up.
    commitBarRun(host, text.isEmpty() ? QStringLiteral("Delete Bar") : text, std::move(document),
                 BarRun{first, last - first + 1, 0}, Selection{cursor.track, bar, cursor.voice, 0, cursor.string});
    if (!directions.empty())
        host.showStatusAccount(directionAccount(directions, DirectionEdit::DeleteBar));
}

// Edits a copy of the document, so returning early, on a declined question or a move past the
// edge, leaves the live score as it was.
void trackCommand(EditHost& host, const QString& id)
{
    if (editingBlocked(host))
        return;
    const std::shared_ptr<Score> score = host.liveScore();
    const Selection cursor = pageCursor(host.page());
    Json document = score->document;
    std::optional<int> target;
    QString label;
    TrackEdit order;
    if (id == QLatin1String("Track_Remove")) {
        std::set<int> lost;
        // The removal is done on the copy first, because only its outcome tells whether changes
        // would be lost and the question is needed.
        target = removeTrack(document, cursor.track, &lost);
        if (target && !lost.empty()
            && !host.confirm(QStringLiteral("Remove Track"), droppedChangesQuestion(*score, cursor.track, lost),
                             QStringLiteral("Remove Track")))
            return;
        label = QStringLiteral("Delete track");
        order.removed = cursor.track;
    } else if (id == QLatin1String("Track_MoveUp") || id == QLatin1String("Track_MoveDown")) {
        target = moveTrack(document, cursor.track, id == QLatin1String("Track_MoveUp"));
        label = QStringLiteral("Move track");
        // The -1 of a refused move never reaches the commit, as an empty target returns below.
        order.exchanged = {cursor.track, target.value_or(-1)};
    }
    if (!target)
        return;
    // The step keeps the track taken out, or only the order of the two, and what changed of the others.
    commitReorderedSong(host, label, std::move(document.at("song")), std::move(order),
                        Selection{*target, cursor.bar, cursor.voice, cursor.beat, cursor.string});
}

}
