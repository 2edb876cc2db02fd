/*
 * Flattens a song's JSON into per-track lists of notes, picks from those lists the notes a pitch
 * tool changes, and has the touched tracks placed on strings again. The walks share one set of
 * rules for scope and ties; they differ in whether they hand out the JSON note or its list entry.
 * An entry finds its JSON note by index, so a change may edit a note but must not add or remove
 * notes, beats or bars during a walk. Placement compares the changed copy with the unchanged song,
 * so a caller keeps both until it ends.
 */
#include "tools/pitch_scope.h"

#include "tools/json_integer.h"
#include "tools/note_sound.h"
#include "tools/retune.h"
#include "tools/struck_tie_places.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

namespace tesk::editing {

namespace {

bool isPercussion(const Json& track)
{
    // A missing flag, or one that is not a boolean, counts as a pitched track.
    const auto flag = track.find("isPercussionTrack");
    return flag != track.end() && flag->is_boolean() && flag->get<bool>();
}

// Frets stay within what an int holds: a stored fret near the limit plus a shift must not overflow.
int clampedFret(std::int64_t fret)
{
    return int(std::clamp<std::int64_t>(fret, INT_MIN, INT_MAX));
}

// Where the walk finds a note of the song: a tie keeps one pitch whichever side of the scope's edge its notes lie,
// so the walk follows each voice from the first bar.
template<typename Visit>
std::vector<int> walkIndexed(const ScopeNotes& notes, const PitchScope& scope, const Visit& visit)
{
    std::vector<int> touched;
    for (std::size_t index = 0; index < notes.size(); ++index) {
        const ScopeTrack& track = notes[index];
        if (!scope.allTracks && int(index) != scope.track)
            continue;
        if (track.percussion)
            continue;
        // Recorded before any note is looked at, so a track is returned as touched even when the
        // bar range is empty or none of its notes changes.
        touched.push_back(int(index));
        if (scope.lastBar < scope.firstBar)
            continue;
        // The voice filter applies only to a selection of part of the bars on one track; otherwise
        // both voices are taken.
        const bool oneVoice = scope.kind == PitchScope::Kind::Selection && !scope.allTracks && !scope.wholeBars;
        for (int voice = 0; voice < 2; ++voice) {
            // Whether the last note on each string was changed, for the tied notes that continue it.
            std::map<std::int64_t, bool> lastChanged;
            bool anyChanged = false;
            // Notes before the first bar are walked too: they enter the map as unchanged, which
            // keeps a held tie inside the scope at the pitch of its origin outside it.
            for (const ScopeNote& note : track.voices[std::size_t(voice)]) {
                // Past the scope only tie continuations can change.
                if (note.bar > scope.lastBar && !anyChanged)
                    break;
                const bool barInScope = note.bar >= scope.firstBar && note.bar <= scope.lastBar;
                // Both tick limits are inclusive and tested on the start of the beat: with limits
                // 960 and 1920, a note starting at 1920 is in, while one starting at 900 is out
                // even if it rings past 960.
                bool changed = barInScope && !(oneVoice && voice != scope.voice)
                               && !(scope.kind == PitchScope::Kind::Selection
                                    && (note.start < scope.firstTick || note.start > scope.lastTick));
                // A dead note also marks its string as unchanged, so a held tie after it on that
                // string stays as it is.
                if (note.type == 3) {
                    changed = false;
                } else if (note.heldTie) {
                    // The origin's answer replaces the scope's in both directions. A held tie with
                    // no earlier note on its string in this voice keeps the scope's answer.
                    if (const auto origin = lastChanged.find(note.string); origin != lastChanged.end())
                        changed = origin->second;
                }
                if (changed) {
                    // Only a note about to change needs a valid string. The throw comes mid-walk,
                    // when earlier notes may already have been changed.
                    if (!note.onString)
                        throw std::out_of_range("The note's string " + std::to_string(note.string) +
                                                " is not one of the track's strings.");
                    visit(int(index), voice, note);
                }
                auto& last = lastChanged[note.string];
                last = changed;
                // Recomputed over the strings so that it can fall back to false. If string 2
                // changed in the last bar, a held tie in the next bar follows it; a newly struck
                // note there clears the string, and once no string is left changed the walk ends.
                anyChanged = std::any_of(lastChanged.begin(), lastChanged.end(), [](const auto& entry) { return entry.second; });
            }
        }
    }
    return touched;
}

// The ties of a song's track that hold nothing (tools/struck_tie_places.h); a song without bar headers (a
// fixture of notes alone) has every tie held.
NotePlaces struckTiesOf(const Json& song, const Json& track)
{
    const auto headers = song.find("measureHeaders");
    return headers == song.end() || !headers->is_array() ? NotePlaces{} : struckTiePlaces(track, *headers);
}

// A template, so that one path serves both the writable and the read-only song.
template<typename SongJson>
auto& indexedNote(SongJson& song, int track, int voice, const ScopeNote& note)
{
    return song.at("tracks").at(std::size_t(track)).at("measures").at(std::size_t(note.bar)).at("voices")
        .at(std::size_t(voice)).at("beats").at(note.beat).at("notes").at(note.position);
}

}

ScopeNotes scopeNotes(const Json& song)
{
    ScopeNotes notes;
    for (const Json& track : song.at("tracks")) {
        // Percussion tracks get an entry too, with empty lists, so an index here is also the
        // track's index in the song.
        ScopeTrack& indexed = notes.emplace_back();
        indexed.percussion = isPercussion(track);
        if (indexed.percussion)
            continue;
        // Must come before the notes are read, since each tie is looked up in it to decide whether
        // it is held.
        indexed.struck = struckTiesOf(song, track);
        const NotePlaces& struck = indexed.struck;
        for (const Json& string : track.at("strings"))
            indexed.openPitches.push_back(jsonInt(string.at("value")));
        indexed.capo = int(std::clamp<std::int64_t>(jsonIntegerOr(track, "offset", 0), 0, 255));
        const Json& measures = track.at("measures");
        for (std::size_t bar = 0; bar < measures.size(); ++bar) {
            const Json& voices = measures[bar].at("voices");
            // Voices beyond the second are not read, so no walk reaches them.
            for (std::size_t voice = 0; voice < 2 && voice < voices.size(); ++voice) {
                const Json& beats = voices[voice].at("beats");
                for (std::size_t beat = 0; beat < beats.size(); ++beat) {
                    const Json& played = beats[beat];
                    const auto found = played.find("notes");
                    if (found == played.end() || found->is_null() || found->empty())
                        continue;
                    const std::int64_t start = jsonInteger(played.at("start"));
                    for (std::size_t position = 0; position < found->size(); ++position) {
                        const Json& note = (*found)[position];
                        ScopeNote entry;
                        entry.bar = int(bar);
                        entry.start = start;
                        entry.string = jsonInteger(note.at("string"));
                        entry.type = jsonInteger(note.at("type").at("value"));
                        entry.fret = jsonInteger(note.at("value"));
                        // Strings count from 1: with six open pitches, 1 to 6 are valid. The lower
                        // bound is tested first, so a negative number never reaches the unsigned
                        // cast.
                        entry.onString = entry.string >= 1 && std::size_t(entry.string) <= indexed.openPitches.size();
                        // Without a harmonic, open pitch 64, capo 2 and fret 0 give 66. Off the
                        // track's strings the sound stays 0, and the walk throws before handing
                        // such a note out.
                        if (entry.onString)
                            entry.sound = soundAt(note, indexed.openPitches[std::size_t(entry.string - 1)],
                                                  indexed.capo, entry.fret);
                        entry.beat = beat;
                        entry.position = position;
                        entry.heldTie = entry.type == 2 && struck.count({bar, voice, beat, position}) == 0;
                        indexed.voices[voice].push_back(entry);
                    }
                }
            }
        }
    }
    return notes;
}

std::vector<int> walkPitchScope(Json& song, const PitchScope& scope, const PitchChange& change,
                                StruckTiesByTrack* struck)
{
    // Read before the first change, so the ties reported through `struck` describe the song as it
    // was.
    const ScopeNotes notes = scopeNotes(song);
    Json& tracks = song.at("tracks");
    std::vector<int> touched = walkIndexed(notes, scope, [&](int track, int voice, const ScopeNote& note) {
        change(indexedNote(song, track, voice, note), tracks[std::size_t(track)]);
    });
    if (struck != nullptr)
        for (const int track : touched)
            (*struck)[track] = notes.at(std::size_t(track)).struck;
    return touched;
}

std::vector<int> visitPitchScope(const Json& song, const PitchScope& scope, const PitchVisit& visit)
{
    // Indexes the whole song on each call; a caller that counts repeatedly on an unchanged song
    // can keep the lists and use visitScopeNotes.
    const ScopeNotes notes = scopeNotes(song);
    const Json& tracks = song.at("tracks");
    return walkIndexed(notes, scope, [&](int track, int voice, const ScopeNote& note) {
        visit(indexedNote(song, track, voice, note), tracks[std::size_t(track)]);
    });
}

std::vector<int> visitScopeNotes(const ScopeNotes& notes, const PitchScope& scope, const ScopeVisit& visit)
{
    return walkIndexed(notes, scope, visit);
}

void transposeNote(Json& note, const Json& track, int semitones)
{
    const std::int64_t capo = std::max<std::int64_t>(0, jsonIntegerOr(track, "offset", 0));
    moveNoteSound(note, track, semitones);
    forFollowingFrets(note, [&](Json& item) {
        // With capo 3, fret 1 raised by 2 becomes 5, counted from the capo. A negative result is
        // stored as it is: capo 0 and fret 2 lowered by 5 give -3.
        item["fret"] = clampedFret(std::max(followingFret(item), capo) + semitones);
    });
}

StruckTiesByTrack struckTiesOfTracks(const Json& song, const std::vector<int>& touched)
{
    StruckTiesByTrack struck;
    const Json& tracks = song.at("tracks");
    for (const int track : touched)
        struck.emplace(track, struckTiesOf(song, tracks.at(std::size_t(track))));
    return struck;
}

RefingerOutcome refingerTouchedTracks(const Json& song, Json& changed, const std::vector<int>& touched,
                                      bool deleteUnplayable, bool octaveShiftUnplayable, NeckReach reach,
                                      const RefingerProgress& progress, std::vector<TrackLosses>* losses,
                                      const StruckTiesByTrack* struck)
{
    bool placed = true;
    std::size_t done = 0;
    const Json& before = song.at("tracks");
    Json& after = changed.at("tracks");
    for (const int track : touched) {
        PlacementLosses lost;
        const Json& unchanged = before.at(std::size_t(track));
        // Ties missing from `struck` are found here from the unchanged track. A failure is only
        // remembered, so later tracks are still placed.
        if (!placeMovedPitches(unchanged, after.at(std::size_t(track)), deleteUnplayable, octaveShiftUnplayable, reach,
                               losses != nullptr ? &lost : nullptr,
                               struck != nullptr && struck->count(track) != 0 ? struck->at(track)
                                                                              : struckTiesOf(song, unchanged)))
            placed = false;
        if (losses != nullptr && (!lost.removed.empty() || !lost.merged.empty()))
            losses->push_back({track, std::move(lost)});
        ++done;
        // Also asked after the last track, so a false answer there reports Cancelled although the
        // work is complete. Tracks already handled are not rolled back in `changed`.
        if (progress && !progress(done, touched.size()))
            return RefingerOutcome::Cancelled;
    }
    return placed ? RefingerOutcome::Placed : RefingerOutcome::Unplayable;
}

std::optional<std::vector<UnplacedBars>> unplacedBars(const Json& song, const Json& changed,
                                                      const std::vector<int>& touched, NeckReach reach,
                                                      const RefingerProgress& progress)
{
    std::vector<UnplacedBars> found;
    std::size_t done = 0;
    const Json& before = song.at("tracks");
    const Json& after = changed.at("tracks");
    for (const int track : touched) {
        const Json& unchanged = before.at(std::size_t(track));
        std::set<int> bars = barsWithoutPlace(unchanged, after.at(std::size_t(track)), reach,
                                              struckTiesOf(song, unchanged));
        if (!bars.empty())
            found.push_back({track, std::move(bars)});
        ++done;
        // Stopping discards the bars found so far; an empty list instead means that no touched
        // track has a bar without a place.
        if (progress && !progress(done, touched.size()))
            return std::nullopt;
    }
    return found;
}

}
