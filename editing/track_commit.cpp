// Whole tracks committed as one undo step by swapping the changed members of the changed tracks, and their
// compiled records, with the live score's; nothing of the other tracks is touched.
#include "editing/track_commit.h"

#include "editing/cursor_mismatch.h"
#include "editing/document_access.h"
#include "editing/document_commit.h"
#include "editing/json_footprint.h"
#include "editing/measure_commit.h"
#include "editing/memory_undo_stack.h"
#include "model/element_counter.h"
#include "model/score.h"
#include "view/score_page.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

namespace tesk::editing {

namespace {

constexpr std::size_t trackCountLimit = 256;

[[noreturn]] void throwTracksMisfit()
{
    throw std::runtime_error("The edited tracks do not fit the score.");
}

[[noreturn]] void throwHistoryMisfit()
{
    throw std::runtime_error("The undo history does not fit the score.");
}

// The members of one object that differ between the two states, each holding its value in the state that is
// not installed; empty where that state lacks the member.
using MemberSwap = std::map<std::string, std::optional<Json>>;

// Exchanges the held members with the object's own: applied twice it gives the object back as it was.
void swapMembers(Json& object, MemberSwap& held)
{
    for (auto& [key, value] : held) {
        const auto found = object.find(key);
        if (found == object.end()) {
            if (value) {
                object[key] = std::move(*value);
                value.reset();
            }
            continue;
        }
        if (value) {
            found->swap(*value);
            continue;
        }
        value = std::move(*found);
        object.erase(found);
    }
}

// The members in which the edited object differs from the live one, moved out of the edited object.
MemberSwap changedMembers(const Json& live, Json& edited)
{
    MemberSwap changed;
    for (auto member = edited.begin(); member != edited.end(); ++member) {
        const auto found = live.find(member.key());
        if (found == live.end() || *found != member.value())
            changed.emplace(member.key(), std::move(member.value()));
    }
    for (auto member = live.begin(); member != live.end(); ++member)
        if (!edited.contains(member.key()))
            changed.emplace(member.key(), std::nullopt);
    return changed;
}

struct TrackSwap {
    MemberSwap members;
    std::optional<Track> record;  // the compiled track of the state not installed, when a compiled member differs
};

struct TrackCommitClosure {
    EditHost* host;
    int inserted;
    std::optional<Json> insertedTrack;
    std::optional<Track> insertedRecord;
    std::map<int, TrackSwap> swaps;  // by position after the edit
    MemberSwap song;
    std::size_t countBefore;
    Selection selectionBefore;
    Selection selectionAfter;

    void operator()(bool after)
    {
        const std::shared_ptr<Score> score = host->liveScore();
        if (score == nullptr)
            throw std::runtime_error("There is no score to edit.");
        Json& tracks = tracksOf(score->document);
        const std::size_t countAfter = countBefore + (inserted >= 0 ? 1 : 0);
        if (!tracks.is_array() || tracks.size() != score->tracks.size()
            || tracks.size() != (after ? countBefore : countAfter))
            throwHistoryMisfit();
        for (const auto& [position, swap] : swaps)
            if (static_cast<std::size_t>(position) >= countAfter || (swap.record && swap.record->measures.size()
                                                                     != static_cast<std::size_t>(score->barCount)))
                throwHistoryMisfit();
        const Selection cursorBefore = pageCursor(host->page());
        if (after && inserted >= 0) {
            tracks.insert(tracks.begin() + inserted, std::move(*insertedTrack));
            score->tracks.insert(score->tracks.begin() + inserted, std::move(*insertedRecord));
            insertedTrack.reset();
            insertedRecord.reset();
        }
        for (auto& [position, swap] : swaps) {
            swapMembers(tracks[static_cast<std::size_t>(position)], swap.members);
            if (swap.record)
                std::swap(score->tracks[static_cast<std::size_t>(position)], *swap.record);
        }
        swapMembers(score->document.at("song"), song);
        if (!after && inserted >= 0) {
            insertedTrack = std::move(tracks[static_cast<std::size_t>(inserted)]);
            insertedRecord = std::move(score->tracks[static_cast<std::size_t>(inserted)]);
            tracks.erase(static_cast<std::size_t>(inserted));
            score->tracks.erase(score->tracks.begin() + inserted);
        }
        const Selection& selection = after ? selectionAfter : selectionBefore;
        holdMismatch(*score, cursorBefore, selection, after);
        ScorePage& page = host->page();
        page.selectionActive = false;
        page.setScore(score);
        setPageCursor(page, selection);
        page.rememberedTick = -1;
        page.relayout(false);
        host->tracksChanged(inserted >= 0);
        host->syncViewsToCursor(true);
        host->updateWindowTitle();
        host->updateStatusBar();
        if (host->playing())
            host->replanPlayback();
    }

    // A bar that stops adding up while the cursor stays in it keeps its warning held, as a measure edit does.
    void holdMismatch(Score& score, const Selection& cursorBefore, const Selection& selection, bool after)
    {
        if (cursorBefore.track != selection.track || cursorBefore.bar != selection.bar || selection.bar < 0)
            return;
        const int position = after || inserted < 0 || selection.track < inserted ? selection.track : selection.track + 1;
        const auto swap = swaps.find(position);
        if (swap == swaps.end() || !swap->second.record || selection.track < 0
            || static_cast<std::size_t>(selection.track) >= score.tracks.size())
            return;
        Track& live = score.tracks[static_cast<std::size_t>(selection.track)];
        const auto bar = static_cast<std::size_t>(selection.bar);
        if (bar < live.measures.size() && bar < swap->second.record->measures.size())
            live.measures[bar].suppressMismatchWarning =
                heldMismatch(swap->second.record->measures[bar], live.measures[bar], true);
    }
};

// The undo cost of a compiled track: its measures as records.
std::uint64_t recordFootprint(const Track& track)
{
    return track.measures.size() * sizeof(Measure);
}

// Up to this many changed bars an edit is committed bar by bar, laid out again only where it changed; beyond
// it swapping the whole tracks costs less than comparing and copying every bar.
constexpr std::size_t fewMeasures = 256;

// The changed measures of edited tracks that differ from the live ones only inside their measures; none when
// some track differs elsewhere or more than a few measures changed.
std::optional<std::map<TouchedMeasure, Json>> fewChangedMeasures(const Json& liveTracks, std::map<int, Json>& edited,
                                                                 int barCount)
{
    std::map<TouchedMeasure, Json> measures;
    for (auto& [position, track] : edited) {
        const Json& live = liveTracks.at(static_cast<std::size_t>(position));
        const auto liveMeasures = live.find("measures");
        const auto editedMeasures = track.find("measures");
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
            if (measures.size() == fewMeasures)
                return std::nullopt;
            measures.emplace(TouchedMeasure{position, int(bar)}, (*editedMeasures)[bar]);
        }
    }
    return measures;
}

}

void commitTracks(EditHost& host, const QString& label, TrackEdit edit, const Selection& after)
{
    const std::shared_ptr<Score> score = host.liveScore();
    if (score == nullptr)
        return;
    const Json& liveSong = score->document.at("song");
    const Json& liveTracks = tracksOf(score->document);
    const std::size_t countBefore = liveTracks.size();
    const bool inserting = edit.inserted >= 0;
    const std::size_t countAfter = countBefore + (inserting ? 1 : 0);
    if (inserting && (static_cast<std::size_t>(edit.inserted) > countBefore || countAfter > trackCountLimit
                      || edit.tracks.count(edit.inserted) == 0))
        throwTracksMisfit();
    for (const auto& [position, track] : edit.tracks)
        if (position < 0 || static_cast<std::size_t>(position) >= countAfter || !track.is_object())
            throwTracksMisfit();
    for (const auto& [key, value] : edit.songMembers)
        if (songMemberCompiled(key))
            throwTracksMisfit();

    const auto livePosition = [&](int position) { return inserting && position > edit.inserted ? position - 1 : position; };
    // A score built from the edited document would release every track's forced channels; so does this commit.
    for (auto& [position, track] : edit.tracks)
        track["settings"]["forceChannels"] = false;
    if (inserting)
        for (std::size_t position = 0; position < countAfter; ++position)
            if (const auto given = edit.tracks.find(int(position)); given != edit.tracks.end())
                given->second["number"] = int(position) + 1;

    TrackCommitClosure closure{&host, edit.inserted, std::nullopt, std::nullopt, {}, {}, countBefore,
                               pageCursor(host.page()), after};
    std::uint64_t bytes = 0;
    for (auto& [position, track] : edit.tracks) {
        if (position == edit.inserted)
            continue;
        const Json& live = liveTracks.at(static_cast<std::size_t>(livePosition(position)));
        TrackSwap swap{changedMembers(live, track), std::nullopt};
        if (!swap.members.empty())
            closure.swaps.emplace(position, std::move(swap));
    }
    if (inserting)
        for (std::size_t position = 0; position < countAfter; ++position) {
            if (edit.tracks.count(int(position)) != 0)
                continue;
            const Json& live = liveTracks.at(static_cast<std::size_t>(livePosition(int(position))));
            const auto number = live.find("number");
            if (number == live.end() || *number != Json(int(position) + 1))
                closure.swaps[int(position)].members.emplace("number", Json(int(position) + 1));
        }
    for (auto& [key, value] : edit.songMembers) {
        const auto found = liveSong.find(key);
        if (found == liveSong.end() || *found != value)
            closure.song.emplace(key, std::move(value));
    }
    if (!inserting && closure.swaps.empty() && closure.song.empty())
        return;

    // Every changed track compiled, and the whole score counted against its limits, before anything changes.
    const Json& headers = headersOf(score->document);
    ElementCounter counts;
    for (std::size_t position = 0; position < countAfter; ++position) {
        if (inserting && int(position) == edit.inserted)
            continue;
        const auto swap = closure.swaps.find(int(position));
        const bool recompiled = swap != closure.swaps.end()
                                && std::any_of(swap->second.members.begin(), swap->second.members.end(),
                                               [](const auto& member) { return trackMemberCompiled(member.first); });
        if (recompiled)
            continue;
        for (const Measure& measure : score->tracks.at(static_cast<std::size_t>(livePosition(int(position)))).measures)
            counts.add(measure);
    }
    for (auto& [position, swap] : closure.swaps) {
        if (std::none_of(swap.members.begin(), swap.members.end(),
                         [](const auto& member) { return trackMemberCompiled(member.first); }))
            continue;
        // The edited track as a whole: the live one with the changed members in place.
        Json& live = tracksOf(score->document).at(static_cast<std::size_t>(livePosition(position)));
        swapMembers(live, swap.members);
        try {
            swap.record = compileTrack(live, headers, score->barCount, counts);
        } catch (...) {
            swapMembers(live, swap.members);
            throw;
        }
        swapMembers(live, swap.members);
        bytes += 2 * recordFootprint(*swap.record);
    }
    if (inserting) {
        Json& track = edit.tracks.at(edit.inserted);
        closure.insertedRecord = compileTrack(track, headers, score->barCount, counts);
        bytes += jsonFootprint(track) + recordFootprint(*closure.insertedRecord);
        closure.insertedTrack = std::move(track);
    }
    for (const auto& [position, swap] : closure.swaps)
        for (const auto& [key, value] : swap.members) {
            const Json& live = liveTracks.at(static_cast<std::size_t>(livePosition(position)));
            const auto found = live.find(key);
            bytes += (value ? jsonFootprint(*value) : 0) + (found != live.end() ? jsonFootprint(*found) : 0);
        }
    for (const auto& [key, value] : closure.song)
        bytes += value ? 2 * jsonFootprint(*value) : 0;
    host.undoStack().push(new ScoreEditCommand(label, std::move(closure), bytes));
    host.focusEditingView();
}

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
        Json edited = Json::object();
        for (auto member = score->document.begin(); member != score->document.end(); ++member)
            if (member.key() != "song")
                edited[member.key()] = member.value();
        edited["song"] = std::move(song);
        commitDocument(host, label, std::move(edited), after);
        return;
    }
    Json& tracks = song.at("tracks");
    for (std::size_t position = 0; position < tracks.size(); ++position)
        if (tracks[position] != liveTracks[position])
            edit.tracks.emplace(int(position), std::move(tracks[position]));
    if (edit.songMembers.empty()) {
        if (auto measures = fewChangedMeasures(liveTracks, edit.tracks, score->barCount)) {
            commitMeasures(host, label, std::move(*measures), after);
            return;
        }
    }
    commitTracks(host, label, std::move(edit), after);
}

}
