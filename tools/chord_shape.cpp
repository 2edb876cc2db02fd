#include "tools/chord_shape.h"

#include <algorithm>
#include <climits>
#include <compare>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace tesk::editing::retuning {

namespace {

// One place a note may take, with what it adds on its own.
struct ShapePlace {
    int candidate = 0;
    std::size_t slot = 0;
    int fretted = -1;  // the fret the hand stops; -1 for an open string, one the capo stops, and a dead note
    int fret = 0;
    bool sounds = true;
    SoundingPlace sound;
    ShapeCost cost;
};

class ShapeSearch {
public:
    // With a reference, finger positioning's search: each beat's hand position counts (FretSpan), measured from
    // the reference.
    ShapeSearch(const TickGroup& group, const Fretboard& board, HandReach held, std::optional<int> reference,
                std::size_t stateLimit)
        : held_(held), reference_(reference), stateLimit_(stateLimit)
    {
        int lanes = 1;
        for (const RetuneNote& note : group.notes)
            lanes = std::max(lanes, note.lane + 1);
        const std::size_t strings = board.open.size();
        taken_.assign(std::size_t(lanes) * strings, 0);
        // A place that alone takes its note more octaves away than the whole choice takes all its notes can be in
        // no better shape; nor can one beyond the neck where the choice keeps every note on it. Notes may share out
        // the octaves otherwise, where that keeps the beat under one hand.
        int steps = 0;
        bool beyond = false;
        for (std::size_t n = 0; n < group.notes.size(); ++n) {
            if (group.choice[n] < 0)
                continue;
            const RetuneCandidate& chosen = group.candidates[n][std::size_t(group.choice[n])];
            beyond = beyond || chosen.beyondNeck;
            steps += chosen.octaveSteps;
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
                place.sound = {candidate.pitch, board.open[std::size_t(candidate.string - 1)], note.pitch,
                               candidate.octaveSteps > 0};
                const bool moved = candidate.string != note.oldString;
                place.cost.beyondNeck = candidate.beyondNeck ? 1 : 0;
                place.cost.leftAloneShifted = candidate.leftAloneShifted ? 1 : 0;
                place.cost.shiftedNotes = candidate.octaveSteps > 0 ? 1 : 0;
                place.cost.octaveSteps = candidate.octaveSteps;
                place.cost.linkBreaks = candidate.linkBreaks();
                place.cost.displaced = moved && note.leftAlone && fitsInPlace ? 1 : 0;
                place.cost.stringChanges = moved ? 1 : 0;
                place.cost.stringDistance = std::abs(candidate.string - note.oldString);
                place.cost.position = candidate.position;
                place.fret = board.handFret(candidate.fret);
                if (place.cost.octaveSteps <= steps && (beyond || !candidate.beyondNeck))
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
        HandReach reach = held_;
        FretSpan span;
        for (std::size_t i = 0; i < notes_.size(); ++i) {
            const int choice = group.choice[notes_[i]];
            const auto chosen = std::find_if(places_[i].begin(), places_[i].end(),
                                             [choice](const ShapePlace& place) { return place.candidate == choice; });
            best_ = adding(best_, i, *chosen, reach);
            span = span.with(chosen->fret);
        }
        best_ = finished(best_, span);
    }

    // Writes a better shape, where one is found, into the group's choice.
    void improve(TickGroup& group)
    {
        visit(0, ShapeCost{}, held_, FretSpan{});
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
        cost.leftAloneShifted += place.cost.leftAloneShifted;
        cost.shiftedNotes += place.cost.shiftedNotes;
        cost.octaveSteps += place.cost.octaveSteps;
        cost.linkBreaks += place.cost.linkBreaks;
        cost.displaced += place.cost.displaced;
        cost.stringChanges += place.cost.stringChanges;
        cost.stringDistance += place.cost.stringDistance;
        cost.position += place.cost.position;
        if (place.sounds)
            for (std::size_t j = 0; j < index; ++j)
                if (chosen_[j]->sounds)
                    addPair(cost, place.sound, chosen_[j]->sound);
        chosen_[index] = &place;
        reach = reach.with(place.fretted);
        cost.pastHandSpan = reach.pastHandSpan();
        return cost;
    }

    // The cost of a complete placement: with its hand position where the search weighs one.
    ShapeCost finished(ShapeCost cost, const FretSpan& span) const
    {
        if (reference_)
            cost.position += span.cost(*reference_);
        return cost;
    }

    void visit(std::size_t index, const ShapeCost& cost, const HandReach& reach, const FretSpan& span)
    {
        if (states_ >= stateLimit_)
            return;
        ++states_;
        if (index == notes_.size()) {
            const ShapeCost total = finished(cost, span);
            if (total < best_) {
                best_ = total;
                bestPlaces_ = chosen_;
            }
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
            visit(index + 1, next, wider, span.with(place.fret));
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
    HandReach held_;
    std::optional<int> reference_;
    std::size_t stateLimit_;
};

}

void chooseChordShape(TickGroup& group, const Fretboard& board, HandReach held)
{
    std::size_t placed = 0;
    bool moved = false;
    for (std::size_t n = 0; n < group.notes.size(); ++n) {
        if (group.choice[n] < 0)
            continue;
        ++placed;
        // A note shifted by octaves on its own string changes the shape as much as one that changes strings.
        const RetuneCandidate& chosen = group.candidates[n][std::size_t(group.choice[n])];
        moved = moved || chosen.string != group.notes[n].oldString || chosen.octaveSteps > 0;
    }
    const bool holding = held.high >= held.low;
    if ((placed < 2 && !holding) || placed == 0 || !moved)
        return;
    ShapeSearch(group, board, held, std::nullopt, chordShapeStateLimit).improve(group);
}

void choosePosition(TickGroup& group, const Fretboard& board, HandReach held, int reference)
{
    ShapeSearch(group, board, held, reference, positionStateLimit).improve(group);
}

}
