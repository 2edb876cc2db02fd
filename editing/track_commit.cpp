// Whole tracks committed as one undo step: a track put in, taken out or moved, and the changed members or bars of
// the changed tracks swapped with the live score's together with their compiled records; nothing of the other
// tracks is touched.
#include "editing/track_commit.h"

#include "editing/cursor_mismatch.h"
#include "editing/document_access.h"
#include "editing/document_commit.h"
#include "editing/json_footprint.h"
#include "editing/json_read.h"
#include "editing/measure_commit.h"
#include "editing/member_swap.h"
#include "editing/memory_undo_stack.h"
#include "editing/record_footprint.h"
#include "model/element_counter.h"
#include "model/score.h"
#include "view/score_page.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

namespace tesk::editing {

namespace {

// Checked only on insertion: a score of 255 tracks may take one more, a score of 256 may not.
constexpr std::size_t trackCountLimit = 256;

[[noreturn]] void throwTracksMisfit()
{
    throw std::runtime_error("The edited tracks do not fit the score.");
}

[[noreturn]] void throwHistoryMisfit()
{
    throw std::runtime_error("The undo history does not fit the score.");
}

// What one track exchanges with the live score on each undo or redo. Every run swaps, so
// afterwards this holds the state just left and the same struct serves both directions. A change
// to a compiled member goes through `members` and `record`; a change to bars alone goes through
// `measures` and `measureRecords`, beside any members that are not compiled.
struct TrackSwap {
    MemberSwap members;
    std::optional<Track> record;  // the compiled track of the state not installed, when a compiled member differs
    // Where only bars differ: each such measure and its compiled bar in the state not installed.
    std::map<int, Json> measures;
    std::map<int, Measure> measureRecords;
};

// The one change of the track order an edit may make, done forwards by redo and backwards by undo.
struct TrackOrder {
    enum class Kind { none, insert, remove, exchange };
    Kind kind = Kind::none;
    int first = -1;   // the inserted or removed position, or the first of the exchanged two
    int second = -1;  // the other exchanged position

    // The kinds exclude each other, so at most one term applies: with 4 tracks an insertion gives
    // 5, a removal 3, and an exchange or no change 4.
    std::size_t countAfter(std::size_t countBefore) const
    {
        return countBefore + (kind == Kind::insert ? 1 : 0) - (kind == Kind::remove ? 1 : 0);
    }
    // The position before the edit of the track at `position` after it; -1 for the inserted track.
    int livePosition(int position) const
    {
        // With an insertion at 1, positions 0, 1 and 2 after the edit map to 0, -1 and 1 before
        // it. With a removal at 1, position 1 maps to 2, as the later tracks have moved down.
        // Callers must rule out the inserted track before using the result as an index.
        switch (kind) {
        case Kind::insert:
            return position == first ? -1 : position > first ? position - 1 : position;
        case Kind::remove:
            return position >= first ? position + 1 : position;
        case Kind::exchange:
            return position == first ? second : position == second ? first : position;
        default:
            return position;
        }
    }
    // The position after the edit of the track at `position` before it; -1 for the removed track.
    int editedPosition(int position) const
    {
        // The inverse of livePosition for every track present in both states: with an insertion at
        // 1, the track that was at 1 is now at 2. An exchange is its own inverse, so that case
        // reads the same in both methods.
        switch (kind) {
        case Kind::insert:
            return position >= first ? position + 1 : position;
        case Kind::remove:
            return position == first ? -1 : position > first ? position - 1 : position;
        case Kind::exchange:
            return position == first ? second : position == second ? first : position;
        default:
            return position;
        }
    }
};

// The undo step itself, called with true to do the edit and false to undo it. It holds whichever
// state is not installed, so the calls must alternate: two in the same direction would swap the
// old state back in. `swaps` is keyed by position after the edit in both directions.
struct TrackCommitClosure {
    EditHost* host;
    TrackOrder order;
    // The inserted track while it is out of the score (before the first redo and after undo), or the removed one
    // while it is out (after redo).
    std::optional<Json> heldTrack;
    std::optional<Track> heldRecord;
    // An inserted or removed track has no entry here: it travels whole through heldTrack and
    // heldRecord.
    std::map<int, TrackSwap> swaps;  // by position after the edit
    MemberSwap song;
    std::size_t countBefore;
    Selection selectionBefore;
    Selection selectionAfter;

    // All checks run before the first change, so a step that does not fit throws with the score
    // untouched. Then the order and the contents are exchanged, and the page, the views and any
    // running playback are brought up to the new state.
    void operator()(bool after)
    {
        const std::shared_ptr<Score> score = host->liveScore();
        if (score == nullptr)
            throw std::runtime_error("There is no score to edit.");
        Json& tracks = tracksOf(score->document);
        const std::size_t countAfter = order.countAfter(countBefore);
        // The JSON tracks and the compiled ones are parallel arrays and must agree in length. That
        // length must also be the one the step starts from: countBefore when doing it, countAfter
        // when undoing it.
        if (!tracks.is_array() || tracks.size() != score->tracks.size()
            || tracks.size() != (after ? countBefore : countAfter))
            throwHistoryMisfit();
        const auto bars = static_cast<std::size_t>(score->barCount);
        // The map is sorted by bar, so testing its last key covers every bar in it. A whole record
        // must have as many measures as the score has bars, or swapping it in would leave the
        // track at odds with the bar headers.
        for (const auto& [position, swap] : swaps)
            if (static_cast<std::size_t>(position) >= countAfter || (swap.record && swap.record->measures.size() != bars)
                || (!swap.measures.empty() && static_cast<std::size_t>(swap.measures.rbegin()->first) >= bars))
                throwHistoryMisfit();
        // Read before the page is cleared and given its new cursor, because holdMismatch needs to
        // know where the cursor stood.
        const Selection cursorBefore = pageCursor(host->page());
        // The swaps address tracks by their position after the edit, so the order has to change
        // first when going forwards and last when going back. Swapping before the reorder would
        // put the contents into the wrong tracks.
        if (after)
            reorder(*score, true);
        for (auto& [position, swap] : swaps) {
            Json& track = tracks[static_cast<std::size_t>(position)];
            Track& record = score->tracks[static_cast<std::size_t>(position)];
            swapMembers(track, swap.members);
            if (swap.record)
                std::swap(record, *swap.record);
            for (auto& [bar, measure] : swap.measures)
                track.at("measures").at(static_cast<std::size_t>(bar)).swap(measure);
            for (auto& [bar, measure] : swap.measureRecords)
                std::swap(record.measures.at(static_cast<std::size_t>(bar)), measure);
        }
        swapMembers(score->document.at("song"), song);
        if (!after)
            reorder(*score, false);
        const Selection& selection = after ? selectionAfter : selectionBefore;
        // Runs once both contents and order are in place: the live bar is then the new state, and
        // the swaps hold the bar as it was.
        holdMismatch(*score, cursorBefore, selection, after);
        ScorePage& page = host->page();
        page.clearSelection();
        page.setScore(score);
        setPageCursor(page, selection);
        page.rememberedTick = -1;
        page.relayout(false);
        host->tracksChanged(order.kind == TrackOrder::Kind::insert || order.kind == TrackOrder::Kind::remove);
        host->syncViewsToCursor(true);
        host->updateWindowTitle();
        host->updateStatusBar();
        if (host->playing())
            host->replanPlayback();
    }

    // Makes the change of order (forwards) or takes it back: an insertion forwards puts the held track in as a
    // removal backwards does, and takes it out as a removal forwards does.
    void reorder(Score& score, bool forwards)
    {
        Json& tracks = tracksOf(score.document);
        switch (order.kind) {
        case TrackOrder::Kind::insert:
        case TrackOrder::Kind::remove:
            if (forwards == (order.kind == TrackOrder::Kind::insert))
                putIn(score, tracks);
            else
                takeOut(score, tracks);
            return;
        case TrackOrder::Kind::exchange:
            tracks[static_cast<std::size_t>(order.first)].swap(tracks[static_cast<std::size_t>(order.second)]);
            std::swap(score.tracks[static_cast<std::size_t>(order.first)],
                      score.tracks[static_cast<std::size_t>(order.second)]);
            return;
        default:
            return;
        }
    }

    // Needs both held values filled, by commitTracks for an insertion or by takeOut for a track
    // that left earlier. They are reset because a moved-from optional still counts as holding a
    // value.
    void putIn(Score& score, Json& tracks)
    {
        tracks.insert(tracks.begin() + order.first, std::move(*heldTrack));
        score.tracks.insert(score.tracks.begin() + order.first, std::move(*heldRecord));
        heldTrack.reset();
        heldRecord.reset();
    }

    // Moves the track and its record out before erasing their slots, at the same index in both
    // arrays so that these stay parallel. Nothing is copied, however long the track.
    void takeOut(Score& score, Json& tracks)
    {
        heldTrack = std::move(tracks[static_cast<std::size_t>(order.first)]);
        heldRecord = std::move(score.tracks[static_cast<std::size_t>(order.first)]);
        tracks.erase(static_cast<std::size_t>(order.first));
        score.tracks.erase(score.tracks.begin() + order.first);
    }

    // A bar that stops adding up while the cursor stays in it keeps its warning held, as a measure edit does.
    void holdMismatch(Score& score, const Selection& cursorBefore, const Selection& selection, bool after)
    {
        // Acts only when the cursor keeps its track and bar numbers across the step; a cursor that
        // moves elsewhere leaves the flag as the swap installed it.
        if (cursorBefore.track != selection.track || cursorBefore.bar != selection.bar || selection.bar < 0
            || selection.track < 0 || static_cast<std::size_t>(selection.track) >= score.tracks.size())
            return;
        // The selection is in the numbering of the state now installed, while the swaps are keyed
        // by position after the edit. Undoing an insertion at 1 with the cursor on track 1 must
        // therefore look under 2. A track the edit removed gives -1 and has no swap.
        const int position = after ? selection.track : order.editedPosition(selection.track);
        const auto swap = swaps.find(position);
        if (position < 0 || swap == swaps.end())
            return;
        const auto bar = static_cast<std::size_t>(selection.bar);
        const Measure* held = nullptr;
        // The swap has already run, so these records hold the bar as it was before the step: in
        // the whole record if the track was compiled as one, otherwise among the single bars.
        if (swap->second.record && bar < swap->second.record->measures.size())
            held = &swap->second.record->measures[bar];
        else if (const auto found = swap->second.measureRecords.find(selection.bar);
                 found != swap->second.measureRecords.end())
            held = &found->second;
        Track& live = score.tracks[static_cast<std::size_t>(selection.track)];
        if (held != nullptr && bar < live.measures.size())
            live.measures[bar].suppressMismatchWarning = heldMismatch(*held, live.measures[bar], true);
    }
};

// What a state the step holds costs: the larger of its two states, since it keeps one of them at a time.
std::uint64_t eitherState(std::uint64_t one, std::uint64_t other)
{
    return std::max(one, other);
}

// Up to this many changed bars an edit is committed bar by bar, laid out again only where it changed; beyond
// it swapping the whole tracks costs less than comparing and copying every bar.
constexpr std::size_t fewMeasures = 256;

// The changed measures of edited tracks that differ from the live ones only inside their measures; none when
// some track differs elsewhere or more than a few measures changed.
std::optional<std::map<TouchedMeasure, Json>> fewChangedMeasures(const Json& liveTracks, std::map<int, Json>& edited,
                                                                 int barCount)
{
    // Positions index the live tracks directly, so this holds only for an edit that leaves the
    // track order alone.
    std::map<TouchedMeasure, Json> measures;
    for (auto& [position, track] : edited) {
        const Json& live = liveTracks.at(static_cast<std::size_t>(position));
        const auto liveMeasures = live.find("measures");
        const auto editedMeasures = track.find("measures");
        // Equal member counts matter for the loop below: if every edited member is found in the
        // live track and the counts agree, the live track cannot have a member that the edit
        // dropped.
        if (liveMeasures == live.end() || editedMeasures == track.end() || !liveMeasures->is_array()
            || !editedMeasures->is_array() || liveMeasures->size() != editedMeasures->size()
            || editedMeasures->size() != static_cast<std::size_t>(barCount) || live.size() != track.size())
            return std::nullopt;
        for (auto member = track.begin(); member != track.end(); ++member) {
            if (member.key() == "measures")
                continue;
            const auto found = live.find(member.key());
            if (found == live.end() || *found != member.value())
                return std::nullopt;
        }
        for (std::size_t bar = 0; bar < editedMeasures->size(); ++bar) {
            if ((*editedMeasures)[bar] == (*liveMeasures)[bar])
                continue;
            // Reached only by a further bar that differs, so exactly 256 changed bars still pass
            // and the 257th gives up.
            if (measures.size() == fewMeasures)
                return std::nullopt;
            // Copied, not moved: a later track may still make this return none, and the caller
            // then commits the same edited tracks whole.
            measures.emplace(TouchedMeasure{position, int(bar)}, (*editedMeasures)[bar]);
        }
    }
    return measures;
}

// "measures" is left out because the caller is about to split it into single bars; any other
// compiled member forces the whole track to be compiled again.
bool compiledMemberChanged(const MemberSwap& members)
{
    return std::any_of(members.begin(), members.end(),
                       [](const auto& member) { return member.first != "measures" && trackMemberCompiled(member.first); });
}

// Where the edited track differs from the live one in its bars and in nothing else the compiled track reads,
// the step keeps only the bars that differ instead of all of them.
void keepChangedBarsOnly(const Json& live, TrackSwap& swap, int barCount)
{
    const auto edited = swap.members.find("measures");
    if (edited == swap.members.end() || !edited->second || compiledMemberChanged(swap.members))
        return;
    const auto liveMeasures = live.find("measures");
    Json& measures = *edited->second;
    // A bar-by-bar swap needs every bar at the same index on both sides, so a differing length
    // keeps the whole array as one changed member.
    if (liveMeasures == live.end() || !liveMeasures->is_array() || !measures.is_array()
        || measures.size() != liveMeasures->size() || measures.size() != static_cast<std::size_t>(barCount))
        return;
    for (std::size_t bar = 0; bar < measures.size(); ++bar)
        if (measures[bar] != (*liveMeasures)[bar])
            swap.measures.emplace(int(bar), std::move(measures[bar]));
    // With "measures" gone no compiled member is left among the changes, which is what later sends
    // this track to compileMeasure for its few bars instead of to compileTrack.
    swap.members.erase(edited);
}

// Turns the positions of an edit, where a negative one means unused, into a checked order change.
// An edit that asks for two kinds at once is refused, since the position mappings can express just
// one.
TrackOrder orderOf(const TrackEdit& edit, std::size_t countBefore)
{
    const int count = static_cast<int>(countBefore);
    const bool exchanging = edit.exchanged.first >= 0 || edit.exchanged.second >= 0;
    if ((edit.inserted >= 0) + (edit.removed >= 0) + exchanging > 1)
        throwTracksMisfit();
    if (edit.inserted >= 0) {
        // The position may equal the count, which appends the track. The edit must also supply the
        // track, as nothing in the live score could fill the slot.
        if (edit.inserted > count || countBefore + 1 > trackCountLimit || edit.tracks.count(edit.inserted) == 0)
            throwTracksMisfit();
        return {TrackOrder::Kind::insert, edit.inserted};
    }
    if (edit.removed >= 0) {
        // Removing needs at least two tracks, so the last one of a score cannot go.
        if (edit.removed >= count || count < 2)
            throwTracksMisfit();
        return {TrackOrder::Kind::remove, edit.removed};
    }
    if (exchanging) {
        const auto [first, second] = edit.exchanged;
        if (first < 0 || second < 0 || first >= count || second >= count || first == second)
            throwTracksMisfit();
        return {TrackOrder::Kind::exchange, first, second};
    }
    return {};
}

}

// Prepares the step in full before the live score changes: checks the edit, reduces it to what
// differs, compiles that and adds up its memory cost. A misfit or a failed compile throws with the
// score as it was.
void commitTracks(EditHost& host, const QString& label, TrackEdit edit, const Selection& after)
{
    const std::shared_ptr<Score> score = host.liveScore();
    if (score == nullptr)
        return;
    const Json& liveSong = score->document.at("song");
    const Json& liveTracks = tracksOf(score->document);
    const std::size_t countBefore = liveTracks.size();
    const TrackOrder order = orderOf(edit, countBefore);
    const std::size_t countAfter = order.countAfter(countBefore);
    for (const auto& [position, track] : edit.tracks)
        if (position < 0 || static_cast<std::size_t>(position) >= countAfter || !track.is_object())
            throwTracksMisfit();
    // Nothing in this step rebuilds what the score compiles from its song members, so a compiled
    // one would leave document and score apart. commitSong sends such an edit to commitDocument
    // instead.
    for (const auto& [key, value] : edit.songMembers)
        if (songMemberCompiled(key))
            throwTracksMisfit();

    const auto livePosition = [&](int position) { return static_cast<std::size_t>(order.livePosition(position)); };
    // A score built from the edited document would release every track's forced channels; so does this commit.
    for (auto& [position, track] : edit.tracks) {
        track["settings"]["forceChannels"] = false;
        // A track's number is its position counted from 1, so the edited tracks are renumbered
        // whenever the order changes.
        if (order.kind != TrackOrder::Kind::none)
            track["number"] = position + 1;
    }

    TrackCommitClosure closure{&host, order, std::nullopt, std::nullopt, {}, {}, countBefore, pageCursor(host.page()),
                               after};
    for (auto& [position, track] : edit.tracks) {
        // The inserted track has no live counterpart to compare with; its live position would be
        // -1. Without an insertion edit.inserted is negative and matches no position.
        if (position == edit.inserted)
            continue;
        const Json& live = liveTracks.at(livePosition(position));
        TrackSwap swap{changedMembers(live, track), std::nullopt, {}, {}};
        keepChangedBarsOnly(live, swap, score->barCount);
        if (!swap.members.empty() || !swap.measures.empty())
            closure.swaps.emplace(position, std::move(swap));
    }
    // Tracks the edit does not carry may still have moved. Inserting at 1 among three tracks turns
    // numbers 2 and 3 into 3 and 4, and each gets a swap of its number alone. The inserted track
    // is always in edit.tracks, so it is passed over here.
    if (order.kind != TrackOrder::Kind::none)
        for (std::size_t position = 0; position < countAfter; ++position) {
            if (edit.tracks.count(int(position)) != 0)
                continue;
            const Json& live = liveTracks.at(livePosition(int(position)));
            const auto number = live.find("number");
            if (number == live.end() || *number != Json(int(position) + 1))
                closure.swaps[int(position)].members.emplace("number", Json(int(position) + 1));
        }
    for (auto& [key, value] : edit.songMembers) {
        const auto found = liveSong.find(key);
        if (found == liveSong.end() || *found != value)
            closure.song.emplace(key, std::move(value));
    }
    // An edit that changes nothing leaves no step in the undo history.
    if (order.kind == TrackOrder::Kind::none && closure.swaps.empty() && closure.song.empty())
        return;

    // Every changed track compiled, and the whole score counted against its limits, before anything changes.
    const Json& headers = headersOf(score->document);
    // One counter runs through all the loops below, so the limits apply to the whole score after
    // the edit. Each track must be counted exactly once: here from its records, or by compileTrack
    // where it is compiled whole.
    ElementCounter counts;
    std::uint64_t bytes = 0;
    for (std::size_t position = 0; position < countAfter; ++position) {
        if (order.kind == TrackOrder::Kind::insert && int(position) == order.first)
            continue;
        const auto swap = closure.swaps.find(int(position));
        const Track& live = score->tracks.at(livePosition(int(position)));
        if (swap == closure.swaps.end()) {
            for (const Measure& measure : live.measures)
                counts.add(measure);
            continue;
        }
        // Left to the next loop, where compileTrack is given the same counter; adding its measures
        // here too would count them twice.
        if (std::any_of(swap->second.members.begin(), swap->second.members.end(),
                        [](const auto& member) { return trackMemberCompiled(member.first); }))
            continue;
        for (std::size_t bar = 0; bar < live.measures.size(); ++bar) {
            const auto changed = swap->second.measures.find(int(bar));
            if (changed == swap->second.measures.end()) {
                counts.add(live.measures[bar]);
                continue;
            }
            // The live string count is right for the edited bar because a track that gets this far
            // has no changed compiled member.
            Measure record = compileMeasure(changed->second, headers, live.stringCount, score->barCount);
            counts.add(record);
            bytes += eitherState(jsonFootprint(changed->second),
                                 jsonFootprint(measureAt(score->document, int(livePosition(int(position))), int(bar))))
                     + eitherState(recordFootprint(record), recordFootprint(live.measures[bar]));
            swap->second.measureRecords.emplace(int(bar), std::move(record));
        }
    }
    for (auto& [position, swap] : closure.swaps) {
        if (std::none_of(swap.members.begin(), swap.members.end(),
                         [](const auto& member) { return trackMemberCompiled(member.first); }))
            continue;
        // The edited track as a whole: the live one with the changed members in place.
        Json& live = tracksOf(score->document).at(livePosition(position));
        // The edited members are put into the live track just for the compile, which saves copying
        // the track. Swapping a second time restores it, on failure as well, and leaves the edited
        // values in the swap for the first redo.
        swapMembers(live, swap.members);
        try {
            swap.record = compileTrack(live, headers, score->barCount, counts);
        } catch (...) {
            swapMembers(live, swap.members);
            throw;
        }
        swapMembers(live, swap.members);
        bytes += eitherState(recordFootprint(*swap.record), recordFootprint(score->tracks.at(livePosition(position))));
    }
    if (order.kind == TrackOrder::Kind::insert) {
        Json& track = edit.tracks.at(order.first);
        // Fills heldTrack and heldRecord, which the first putIn takes from. The footprint is added
        // before the track is moved away.
        closure.heldRecord = compileTrack(track, headers, score->barCount, counts);
        bytes += jsonFootprint(track) + recordFootprint(*closure.heldRecord);
        closure.heldTrack = std::move(track);
    } else if (order.kind == TrackOrder::Kind::remove) {
        // The removed track is moved out of the score by the first redo and held from then on.
        bytes += jsonFootprint(liveTracks.at(static_cast<std::size_t>(order.first)))
                 + recordFootprint(score->tracks.at(static_cast<std::size_t>(order.first)));
    }
    // Runs after the compile loop has swapped everything back, so the step holds the edited values
    // and the score the live ones. A member absent on one side counts as 0 there: adding one of
    // 200 bytes costs 200.
    for (const auto& [position, swap] : closure.swaps)
        for (const auto& [key, value] : swap.members) {
            const Json& live = liveTracks.at(livePosition(position));
            const auto found = live.find(key);
            bytes += eitherState(value ? jsonFootprint(*value) : 0, found != live.end() ? jsonFootprint(*found) : 0);
        }
    for (const auto& [key, value] : closure.song) {
        const auto found = liveSong.find(key);
        bytes += eitherState(value ? jsonFootprint(*value) : 0, found != liveSong.end() ? jsonFootprint(*found) : 0);
    }
    // Pushed last, when every check and compile has succeeded.
    host.undoStack().push(new ScoreEditCommand(label, std::move(closure), bytes));
    host.focusEditingView();
}

// Takes a song whose tracks already stand in their new order, with `order` saying only what moved.
// Each track is compared with the live one it came from, so a pure exchange carries no edited
// tracks and commitTracks just renumbers. An insertion is refused, as is an `order` that brings
// tracks of its own.
void commitReorderedSong(EditHost& host, const QString& label, Json song, TrackEdit order, const Selection& after)
{
    const std::shared_ptr<Score> score = host.liveScore();
    if (score == nullptr)
        return;
    const Json& liveSong = score->document.at("song");
    const Json& liveTracks = tracksOf(score->document);
    const TrackOrder reorder = orderOf(order, liveTracks.size());
    Json* tracks = memberOf(song, "tracks");
    if (reorder.kind == TrackOrder::Kind::insert || !order.tracks.empty() || tracks == nullptr || !tracks->is_array()
        || tracks->size() != reorder.countAfter(liveTracks.size()))
        throwTracksMisfit();
    for (std::size_t position = 0; position < tracks->size(); ++position) {
        Json& track = (*tracks)[position];
        if (track != liveTracks.at(static_cast<std::size_t>(reorder.livePosition(int(position)))))
            order.tracks.emplace(int(position), std::move(track));
    }
    for (auto member = song.begin(); member != song.end(); ++member) {
        const auto found = liveSong.find(member.key());
        if (member.key() != "tracks" && (found == liveSong.end() || *found != member.value()))
            order.songMembers.emplace(member.key(), std::move(member.value()));
    }
    // A TrackEdit can set song members but not remove them, so a song that lacks a live member is
    // refused.
    for (auto member = liveSong.begin(); member != liveSong.end(); ++member)
        if (!song.contains(member.key()))
            throwTracksMisfit();
    commitTracks(host, label, std::move(order), after);
}

// Chooses the narrowest commit that can express the edited song: single measures, then tracks with
// song members, and the whole document where the track count, a compiled song member or the set of
// members changed.
void commitSong(EditHost& host, const QString& label, Json song, const Selection& after)
{
    const std::shared_ptr<Score> score = host.liveScore();
    if (score == nullptr)
        return;
    const Json& liveSong = score->document.at("song");
    const Json& liveTracks = tracksOf(score->document);
    bool trackForm = song.is_object() && song.contains("tracks") && song.at("tracks").is_array()
                     && song.at("tracks").size() == liveTracks.size();
    TrackEdit edit;
    if (trackForm) {
        for (auto member = song.begin(); member != song.end() && trackForm; ++member) {
            if (member.key() == "tracks")
                continue;
            const auto found = liveSong.find(member.key());
            if (found != liveSong.end() && *found == member.value())
                continue;
            if (songMemberCompiled(member.key()))
                trackForm = false;
            else
                edit.songMembers.emplace(member.key(), member.value());
        }
        for (auto member = liveSong.begin(); member != liveSong.end() && trackForm; ++member)
            if (!song.contains(member.key()))
                trackForm = false;
    }
    if (!trackForm) {
        // The live song is skipped while copying, since the edited one replaces it.
        Json edited = Json::object();
        for (auto member = score->document.begin(); member != score->document.end(); ++member)
            if (member.key() != "song")
                edited[member.key()] = member.value();
        edited["song"] = std::move(song);
        commitDocument(host, label, std::move(edited), after);
        return;
    }
    Json& tracks = song.at("tracks");
    // Moving is fine from here on, as the whole-document way is ruled out. Tracks compare at equal
    // positions, so a reordering done in the song counts as changes to the tracks' contents.
    for (std::size_t position = 0; position < tracks.size(); ++position)
        if (tracks[position] != liveTracks[position])
            edit.tracks.emplace(int(position), std::move(tracks[position]));
    // commitMeasures is given bars only, so a changed song member goes through commitTracks. A
    // song without any difference also takes this way, with an empty map.
    if (edit.songMembers.empty()) {
        if (auto measures = fewChangedMeasures(liveTracks, edit.tracks, score->barCount)) {
            commitMeasures(host, label, std::move(*measures), after);
            return;
        }
    }
    commitTracks(host, label, std::move(edit), after);
}

}
