#include "tools/chord_shape.h"

#include "model/hand_span.h"

#include <algorithm>
#include <climits>
#include <compare>
#include <cstdlib>
#include <utility>
#include <vector>

namespace tesk::editing::retuning {

namespace {

// What sets one placement of a beat above another, compared part by part in this order. Every part only grows as
// notes are placed, so a partial placement that already costs as much as the best one found can be dropped.
struct ShapeCost {
    int beyondNeck = 0;
    int octaveSteps = 0;
    int pastHandSpan = 0;  // frets the fretted notes spread beyond one hand span
    int displaced = 0;     // notes left alone that fitted where they were, moved
    int crossings = 0;     // pairs of notes whose strings lie the wrong way round for their pitches
    int stringChanges = 0;
    int stringDistance = 0;

    auto operator<=>(const ShapeCost&) const = default;
};

// One place a note may take, with what it adds on its own.
struct ShapePlace {
    int candidate = 0;
    std::size_t slot = 0;
    int fretted = -1;  // the fret the hand stops; -1 for an open string, one the capo stops, and a dead note
    bool sounds = true;
    long long pitch = 0;
    long long open = 0;
    ShapeCost cost;
};

// The hand's lowest and highest stopped frets so far.
struct HandReach {
    int low = INT_MAX;
    int high = INT_MIN;

    HandReach with(int fret) const
    {
        return fret < 0 ? *this : HandReach{std::min(low, fret), std::max(high, fret)};
    }
    int pastHandSpan() const { return high < low ? 0 : std::max(0, high - low - handSpan); }
};

class ShapeSearch {
public:
    ShapeSearch(const TickGroup& group, const Fretboard& board)
    {
        int lanes = 1;
        for (const RetuneNote& note : group.notes)
            lanes = std::max(lanes, note.lane + 1);
        const std::size_t strings = board.open.size();
        taken_.assign(std::size_t(lanes) * strings, 0);
        // A place that alone takes its note further beyond the neck, or more octaves away, than the whole choice
        // takes all its notes can be in no better shape.
        std::pair<int, int> farthest{0, 0};
        for (std::size_t n = 0; n < group.notes.size(); ++n) {
            if (group.choice[n] < 0)
                continue;
            const RetuneCandidate& chosen = group.candidates[n][std::size_t(group.choice[n])];
            farthest.first += chosen.beyondNeck ? 1 : 0;
            farthest.second += chosen.octaveSteps;
            notes_.push_back(n);
        }
        std::vector<std::vector<ShapePlace>> places(group.notes.size());
        for (const std::size_t n : notes_) {
            const RetuneNote& note = group.notes[n];
            const std::vector<RetuneCandidate>& candidates = group.candidates[n];
            const bool fitsInPlace = std::any_of(candidates.begin(), candidates.end(), [&note](const RetuneCandidate& c) {
                return c.string == note.oldString && c.octaveSteps == 0 && !c.beyondNeck;
            });
            for (std::size_t c = 0; c < candidates.size(); ++c) {
                const RetuneCandidate& candidate = candidates[c];
                ShapePlace place;
                place.candidate = int(c);
                place.slot = std::size_t(note.lane) * strings + std::size_t(candidate.string - 1);
                place.fretted = !note.dead && candidate.fret > board.capo ? candidate.fret : -1;
                place.sounds = !note.dead;
                place.pitch = candidate.pitch;
                place.open = board.open[std::size_t(candidate.string - 1)];
                const bool moved = candidate.string != note.oldString;
                place.cost.beyondNeck = candidate.beyondNeck ? 1 : 0;
                place.cost.octaveSteps = candidate.octaveSteps;
                place.cost.displaced = moved && note.leftAlone && fitsInPlace ? 1 : 0;
                place.cost.stringChanges = moved ? 1 : 0;
                place.cost.stringDistance = std::abs(candidate.string - note.oldString);
                if (std::pair(place.cost.beyondNeck, place.cost.octaveSteps) <= farthest)
                    places[n].push_back(place);
            }
        }
        // The notes with the fewest places first: they settle where the hand is soonest.
        std::stable_sort(notes_.begin(), notes_.end(),
                         [&places](std::size_t a, std::size_t b) { return places[a].size() < places[b].size(); });
        for (const std::size_t n : notes_)
            places_.push_back(std::move(places[n]));
        chosen_.resize(notes_.size());

        // The choice made already is the shape to beat.
        HandReach reach;
        for (std::size_t i = 0; i < notes_.size(); ++i) {
            const int choice = group.choice[notes_[i]];
            const auto chosen = std::find_if(places_[i].begin(), places_[i].end(),
                                             [choice](const ShapePlace& place) { return place.candidate == choice; });
            best_ = adding(best_, i, *chosen, reach);
        }
    }

    // Writes a better shape, where one is found, into the group's choice.
    void improve(TickGroup& group)
    {
        visit(0, ShapeCost{}, HandReach{});
        if (bestPlaces_.empty())
            return;
        for (std::size_t i = 0; i < notes_.size(); ++i)
            group.choice[notes_[i]] = bestPlaces_[i]->candidate;
    }

private:
    // The cost with the note at search position `index` put at `place`, beside the notes before it, whose
    // reach the hand's widens to take it in.
    ShapeCost adding(ShapeCost cost, std::size_t index, const ShapePlace& place, HandReach& reach)
    {
        cost.beyondNeck += place.cost.beyondNeck;
        cost.octaveSteps += place.cost.octaveSteps;
        cost.displaced += place.cost.displaced;
        cost.stringChanges += place.cost.stringChanges;
        cost.stringDistance += place.cost.stringDistance;
        if (place.sounds)
            for (std::size_t j = 0; j < index; ++j) {
                const ShapePlace& other = *chosen_[j];
                if (other.sounds && (place.pitch - other.pitch) * (place.open - other.open) < 0)
                    ++cost.crossings;
            }
        chosen_[index] = &place;
        reach = reach.with(place.fretted);
        cost.pastHandSpan = reach.pastHandSpan();
        return cost;
    }

    void visit(std::size_t index, const ShapeCost& cost, const HandReach& reach)
    {
        if (states_ >= chordShapeStateLimit)
            return;
        ++states_;
        if (index == notes_.size()) {
            best_ = cost;
            bestPlaces_ = chosen_;
            return;
        }
        for (const ShapePlace& place : places_[index]) {
            if (taken_[place.slot] != 0)
                continue;
            HandReach wider = reach;
            const ShapeCost next = adding(cost, index, place, wider);
            if (!(next < best_))
                continue;
            taken_[place.slot] = 1;
            visit(index + 1, next, wider);
            taken_[place.slot] = 0;
        }
    }

    std::vector<std::size_t> notes_;               // the placed notes of the group, in search order
    std::vector<std::vector<ShapePlace>> places_;  // by search position
    std::vector<const ShapePlace*> chosen_;
    std::vector<const ShapePlace*> bestPlaces_;
    std::vector<char> taken_;                      // by slot
    ShapeCost best_;
    std::size_t states_ = 0;
};

}

void chooseChordShape(TickGroup& group, const Fretboard& board)
{
    std::size_t placed = 0;
    bool moved = false;
    for (std::size_t n = 0; n < group.notes.size(); ++n) {
        if (group.choice[n] < 0)
            continue;
        ++placed;
        moved = moved || group.candidates[n][std::size_t(group.choice[n])].string != group.notes[n].oldString;
    }
    if (placed < 2 || !moved)
        return;
    ShapeSearch(group, board).improve(group);
}

}
