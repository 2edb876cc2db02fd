#include "tools/pitch_scope.h"

#include "tools/json_integer.h"
#include "tools/retune.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

namespace tesk::editing {

namespace {

bool isPercussion(const Json& track)
{
    const auto flag = track.find("isPercussionTrack");
    return flag != track.end() && flag->is_boolean() && flag->get<bool>();
}

// Frets stay within what an int holds: a stored fret near the limit plus a shift must not overflow.
int clampedFret(std::int64_t fret)
{
    return int(std::clamp<std::int64_t>(fret, INT_MIN, INT_MAX));
}

// One walk for the tools that change notes and for those that only read them (the modal shift's count).
template<typename SongJson, typename Change>
std::vector<int> walkScopeNotes(SongJson& song, const PitchScope& scope, const Change& change)
{
    std::vector<int> touched;
    auto& tracks = song.at("tracks");
    for (std::size_t index = 0; index < tracks.size(); ++index) {
        auto& track = tracks[index];
        if (!scope.allTracks && int(index) != scope.track)
            continue;
        if (isPercussion(track))
            continue;
        touched.push_back(int(index));
        if (scope.lastBar < scope.firstBar)
            continue;
        const Json& strings = track.at("strings");
        auto& measures = track.at("measures");
        const bool oneVoice = scope.kind == PitchScope::Kind::Selection && !scope.allTracks && !scope.wholeBars;
        for (int voice = 0; voice < 2; ++voice) {
            // Whether the last note on each string was changed, for the tied notes that continue it: a tie keeps
            // one pitch whichever side of the scope's edge its notes lie.
            std::map<std::int64_t, bool> lastChanged;
            for (std::size_t bar = 0; bar < measures.size(); ++bar) {
                auto& voices = measures[bar].at("voices");
                if (std::size_t(voice) >= voices.size())
                    continue;
                const bool barInScope = int(bar) >= scope.firstBar && int(bar) <= scope.lastBar;
                // Past the scope only tie continuations can change.
                if (int(bar) > scope.lastBar
                    && std::none_of(lastChanged.begin(), lastChanged.end(), [](const auto& entry) { return entry.second; }))
                    break;
                for (auto& beat : voices[std::size_t(voice)].at("beats")) {
                    bool beatInScope = barInScope && !(oneVoice && voice != scope.voice);
                    if (barInScope) {
                        const std::int64_t start = jsonInteger(beat.at("start"));
                        if (scope.kind == PitchScope::Kind::Selection && (start < scope.firstTick || start > scope.lastTick))
                            beatInScope = false;
                    }
                    const auto notes = beat.find("notes");
                    if (notes == beat.end() || notes->is_null())
                        continue;
                    for (auto& note : *notes) {
                        const std::int64_t string = jsonInteger(note.at("string"));
                        const std::int64_t type = jsonInteger(note.at("type").at("value"));
                        bool changed = beatInScope;
                        if (type == 3) {
                            changed = false;
                        } else if (type == 2) {
                            if (const auto origin = lastChanged.find(string); origin != lastChanged.end())
                                changed = origin->second;
                        }
                        if (changed) {
                            if (string < 1)
                                throw std::out_of_range("The note's string " + std::to_string(string) +
                                                        " is not one of the track's strings.");
                            (void)strings.at(std::size_t(string - 1));
                            change(note, track);
                        }
                        lastChanged[string] = changed;
                    }
                }
            }
        }
    }
    return touched;
}

}

std::vector<int> walkPitchScope(Json& song, const PitchScope& scope, const PitchChange& change)
{
    return walkScopeNotes(song, scope, change);
}

std::vector<int> visitPitchScope(const Json& song, const PitchScope& scope, const PitchVisit& visit)
{
    return walkScopeNotes(song, scope, visit);
}

void transposeNote(Json& note, const Json& track, int semitones)
{
    const std::int64_t capo = std::max<std::int64_t>(0, jsonIntegerOr(track, "offset", 0));
    note["value"] = clampedFret(std::max(jsonInteger(note.at("value")), capo) + semitones);
    forFollowingFrets(note, [&](Json& item) {
        item["fret"] = clampedFret(std::max(jsonIntegerOr(item, "fret", 0), capo) + semitones);
    });
}

RefingerOutcome refingerTouchedTracks(const Json& song, Json& changed, const std::vector<int>& touched,
                                      bool deleteUnplayable, bool octaveShiftUnplayable, const RefingerProgress& progress)
{
    bool placed = true;
    std::size_t done = 0;
    const Json& before = song.at("tracks");
    Json& after = changed.at("tracks");
    for (const int track : touched) {
        if (!preserveTuningPitches(before.at(std::size_t(track)), after.at(std::size_t(track)), deleteUnplayable,
                                   octaveShiftUnplayable))
            placed = false;
        ++done;
        if (progress && !progress(done, touched.size()))
            return RefingerOutcome::Cancelled;
    }
    return placed ? RefingerOutcome::Placed : RefingerOutcome::Unplayable;
}

}
