#include "tools/finger_positioning.h"

#include "tools/json_integer.h"
#include "tools/note_sound.h"

#include <algorithm>
#include <bitset>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>
#include <string_view>
#include <vector>

namespace tesk::editing {

namespace {

int positioningMember(const Json& object, const char* key, int fallback)
{
    return int(std::clamp<std::int64_t>(jsonIntegerOr(object, key, fallback), INT_MIN, INT_MAX));
}

struct ChordNote {
    Json* note = nullptr;
    int string = 0;
    long long pitch = 0;  // what the note sounds
    int ownOpenPitch = 0;
    bool fixed = false;
};

struct PositionCandidate {
    int string = 0;
    int fret = 0;
    long long fretShift = 0;
};

constexpr int maxStrings = 256;
using StringSet = std::bitset<maxStrings + 1>;

// Whether every note can have a string of its own among its candidates (augmenting paths).
bool completeMatchingExists(const std::vector<std::vector<PositionCandidate>>& candidates)
{
    std::map<int, std::size_t> owner;
    std::vector<char> visited;
    std::function<bool(std::size_t)> place = [&](std::size_t note) {
        for (const PositionCandidate& candidate : candidates[note]) {
            if (visited[std::size_t(candidate.string)])
                continue;
            visited[std::size_t(candidate.string)] = 1;
            const auto current = owner.find(candidate.string);
            if (current == owner.end() || place(current->second)) {
                owner[candidate.string] = note;
                return true;
            }
        }
        return false;
    };
    for (std::size_t note = 0; note < candidates.size(); ++note) {
        visited.assign(maxStrings + 1, 0);
        if (!place(note))
            return false;
    }
    return true;
}

// Branch and bound over the candidates of one chord. The cost is summed in doubles exactly in the order the
// rule gives, so that equal costs keep the first assignment reached; beside it runs the same cost in twentieths
// (every term is a whole number of them), which prunes a branch only when it must end strictly dearer than the
// best found, so the pruning never changes which assignment wins.
class ChordSearch {
public:
    ChordSearch(const std::vector<ChordNote>& chord, const std::vector<std::vector<PositionCandidate>>& candidates,
                int fretCount, int reference)
        : chord_(chord), candidates_(candidates), fretCount_(fretCount), reference_(reference)
    {
        current_.resize(chord.size());
        // The cheapest fret each later note can still add, in twentieths.
        remainingFloor_.assign(chord.size() + 1, 0);
        for (std::size_t i = chord.size(); i-- > 0;) {
            long long cheapest = std::numeric_limits<long long>::max();
            for (const PositionCandidate& candidate : candidates[i])
                cheapest = std::min<long long>(cheapest, 16LL * candidate.fret);
            remainingFloor_[i] = remainingFloor_[i + 1] + cheapest;
        }
    }

    // The best assignment, empty when none was completed.
    std::vector<PositionCandidate> run()
    {
        visit(0, fretCount_ + 1, 0, 0.0, 0);
        return best_;
    }

private:
    void visit(std::size_t index, int lowest, int highest, double cost, long long twentieths)
    {
        if (states_ >= positioningStateLimit)
            return;
        ++states_;
        if (!(cost < bestCost_))
            return;
        if (index == chord_.size()) {
            const int low = lowest == fretCount_ + 1 ? 0 : lowest;
            const double total =
                std::fma(2.0, std::abs(double(low) - double(reference_)), double(8 * (highest - low))) + cost;
            if (total < bestCost_) {
                bestCost_ = total;
                best_ = current_;
                bestTwentieths_ = twentieths + 160LL * (highest - low) + 40LL * std::abs(low - reference_);
            }
            return;
        }
        if (!best_.empty()) {
            const int low = lowest == fretCount_ + 1 ? highest : lowest;
            const long long floor = twentieths + remainingFloor_[index] + 160LL * std::max(0, highest - low);
            if (floor > bestTwentieths_)
                return;
        }
        const ChordNote& note = chord_[index];
        for (const PositionCandidate& candidate : candidates_[index]) {
            if (taken_[std::size_t(candidate.string)])
                continue;
            taken_[std::size_t(candidate.string)] = true;
            current_[index] = candidate;
            const int nextLowest = candidate.fret != 0 && candidate.fret < lowest ? candidate.fret : lowest;
            const int nextHighest = std::max(highest, candidate.fret);
            const bool moved = candidate.string != note.string;
            double nextCost = std::fma(double(candidate.fret), 0.8, cost);
            if (moved)
                nextCost += 0.05;
            visit(index + 1, nextLowest, nextHighest, nextCost, twentieths + 16LL * candidate.fret + (moved ? 1 : 0));
            taken_[std::size_t(candidate.string)] = false;
        }
    }

    const std::vector<ChordNote>& chord_;
    const std::vector<std::vector<PositionCandidate>>& candidates_;
    const int fretCount_;
    const int reference_;
    std::vector<long long> remainingFloor_;
    std::vector<PositionCandidate> current_;
    std::vector<PositionCandidate> best_;
    double bestCost_ = std::numeric_limits<double>::infinity();
    long long bestTwentieths_ = std::numeric_limits<long long>::max();
    StringSet taken_;
    std::size_t states_ = 0;
};

// Notes that keep their string because a tie holds them: every tied note and the note it continues, looked up
// over the whole track, voice by voice.
std::set<const Json*> tieHeldNotes(Json& track)
{
    std::set<const Json*> held;
    Json& measures = track.at("measures");
    for (int voice = 0; voice < 2; ++voice) {
        std::map<int, const Json*> lastOnString;
        for (Json& measure : measures) {
            Json& voices = measure.at("voices");
            if (voice >= int(voices.size()))
                continue;
            for (Json& beat : voices.at(std::size_t(voice)).at("beats")) {
                const auto notes = beat.find("notes");
                if (notes == beat.end() || notes->is_null())
                    continue;
                for (Json& note : *notes) {
                    const int string = jsonInt(note.at("string"));
                    if (jsonInt(note.at("type").at("value")) == 2) {
                        held.insert(&note);
                        const auto previous = lastOnString.find(string);
                        if (previous != lastOnString.end())
                            held.insert(previous->second);
                    }
                    lastOnString[string] = &note;
                }
            }
        }
    }
    return held;
}

template<typename Visit>
void forRangeBeats(Json& measures, int firstBar, int lastBar, Visit visit)
{
    for (int bar = firstBar; bar <= lastBar; ++bar)
        for (Json& voice : measures.at(std::size_t(bar)).at("voices"))
            for (Json& beat : voice.at("beats"))
                visit(beat);
}

}

bool automaticPosition(Json& track, int firstBar, int lastBar, const PositioningProgress& progress)
{
    if (firstBar > lastBar)
        return true;
    const std::set<const Json*> held = tieHeldNotes(track);

    std::vector<int> open;
    if (const auto strings = track.find("strings"); strings != track.end() && !strings->is_null())
        for (const Json& string : *strings)
            open.push_back(jsonInt(string.at("value")));
    const int stringCount = int(std::min<std::size_t>(open.size(), maxStrings));
    // The stored count may be any integer: the search's "no fretted note yet" mark is one above it.
    const int fretCount = std::clamp(positioningMember(track, "fretCount", 24), 0, 127);
    // A fret below the capo sounds at the capo, so no note is given one: a move keeps what the note sounds.
    const int capo = std::max(0, positioningMember(track, "offset", 0));

    Json& measures = track.at("measures");
    std::map<long long, std::vector<ChordNote>> chords;
    forRangeBeats(measures, firstBar, lastBar, [&](Json& beat) {
        const long long start = jsonInt(beat.at("start"));
        const auto notes = beat.find("notes");
        if (notes == beat.end() || notes->is_null())
            return;
        for (Json& note : *notes) {
            const int string = jsonInt(note.at("string"));
            if (string < 1 || string > int(open.size()))
                throw std::out_of_range("The note's string " + std::to_string(string) + " is not one of the track's strings.");
            const int ownOpen = open[std::size_t(string - 1)];
            const int fret = jsonInt(note.at("value"));
            // A natural harmonic sounds only at its node: on another string the same pitch is no harmonic.
            const bool fixed =
                held.count(&note) > 0 || jsonInt(note.at("type").at("value")) == 3 || isNaturalHarmonic(note);
            chords[start].push_back({&note, string, (long long)ownOpen + std::max(fret, capo), ownOpen, fixed});
        }
    });

    const std::size_t total = chords.size();
    std::size_t done = 0;
    int reference = 0;
    for (auto& [start, chord] : chords) {
        std::vector<std::vector<PositionCandidate>> candidates(chord.size());
        bool placeable = int(chord.size()) <= stringCount;
        for (std::size_t i = 0; i < chord.size() && placeable; ++i) {
            ChordNote& entry = chord[i];
            const int storedFret = jsonInt(entry.note->at("value"));
            for (int string = 1; string <= stringCount; ++string) {
                if (entry.fixed && string != entry.string)
                    continue;
                const int stringOpen = open[std::size_t(string - 1)];
                // A held note keeps its fret as stored; a moved one takes the fret that sounds its pitch.
                const long long fret = entry.fixed ? storedFret : entry.pitch - stringOpen;
                if (fret < (entry.fixed ? 0 : capo) || fret > fretCount)
                    continue;
                const long long shift = (long long)entry.ownOpenPitch - stringOpen;
                bool fits = true;
                forFollowingFrets(*entry.note, [&](Json& item) {
                    const long long moved = followingFret(item) + shift;
                    if (moved < 0 || moved > fretCount)
                        fits = false;
                });
                if (fits)
                    candidates[i].push_back({string, int(fret), shift});
            }
            placeable = !candidates[i].empty();
        }
        if (placeable && completeMatchingExists(candidates)) {
            const std::vector<PositionCandidate> best = ChordSearch(chord, candidates, fretCount, reference).run();
            if (!best.empty()) {
                int lowest = 0;
                for (std::size_t i = 0; i < chord.size(); ++i) {
                    Json& note = *chord[i].note;
                    note["string"] = best[i].string;
                    note["value"] = best[i].fret;
                    forFollowingFrets(note, [&](Json& item) { item["fret"] = followingFret(item) + best[i].fretShift; });
                    if (best[i].fret != 0 && (lowest == 0 || best[i].fret < lowest))
                        lowest = best[i].fret;
                }
                reference = lowest;
            }
        }
        ++done;
        if (progress && !progress(done, total))
            return false;
    }

    forRangeBeats(measures, firstBar, lastBar, [](Json& beat) {
        const auto notes = beat.find("notes");
        if (notes == beat.end() || !notes->is_array())
            return;
        std::stable_sort(notes->begin(), notes->end(), [](const Json& a, const Json& b) {
            return jsonInt(a.at("string")) < jsonInt(b.at("string"));
        });
    });
    return true;
}

}
