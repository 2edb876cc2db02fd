#include "tools/sounding_together.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace tesk::editing::retuning {

namespace {

// How much losing a note weighs: one the tool did not move more than a moved one, less than two.
int removalWeight(const RetuneNote& note)
{
    return note.unmoved ? 11 : 10;
}

ShapeCost sum(ShapeCost a, const ShapeCost& b)
{
    a.removed += b.removed;
    a.octaveSteps += b.octaveSteps;
    a.linkBreaks += b.linkBreaks;
    a.pastHandSpan += b.pastHandSpan;
    a.leftAloneShifted += b.leftAloneShifted;
    a.merged += b.merged;
    a.shiftedNotes += b.shiftedNotes;
    a.displaced += b.displaced;
    a.crossings += b.crossings;
    a.beyondNeck += b.beyondNeck;
    a.position += b.position;
    a.stringChanges += b.stringChanges;
    a.stringDistance += b.stringDistance;
    return a;
}

class TogetherSearch {
public:
    // With a reference, finger positioning's search: each beat's hand position counts too (FretSpan), measured
    // from the last beat before it not left as it was, the first from the reference.
    TogetherSearch(const std::vector<TickGroup>& groups, const std::vector<TogetherNote>& notes, const Fretboard& board,
                   bool removable, const std::vector<HeldFret>& held, std::optional<int> reference)
        : groups_(groups), notes_(notes), board_(board), removable_(removable), held_(held), reference_(reference),
          chosen_(notes.size(), nullptr), placed_(notes.size(), false), reach_(groups.size()),
          fretted_(groups.size(), 0), spans_(groups.size()), taken_(groups.size(), 0), sizes_(groups.size(), 0)
    {
        for (std::size_t n = 0; n < notes.size(); ++n) {
            order_.push_back(n);
            ++sizes_[notes[n].group];
        }
        // Beat by beat, as the notes sound; within a beat the notes with the fewest places first.
        std::stable_sort(order_.begin(), order_.end(), [this](std::size_t a, std::size_t b) {
            if (notes_[a].group != notes_[b].group)
                return notes_[a].group < notes_[b].group;
            return candidatesOf(a).size() < candidatesOf(b).size();
        });
        // What the notes still to place add at the least, each on its own: a partial placement that costs as much
        // as the best one found with that added can be dropped, and a first placement that costs no more than
        // every note's least is the best there is.
        rest_.assign(order_.size() + 1, ShapeCost{});
        for (std::size_t position = order_.size(); position-- > 0;) {
            const std::size_t n = order_[position];
            std::optional<ShapeCost> least;
            if (removable_ || candidatesOf(n).empty())
                least = own(n, nullptr);
            for (const RetuneCandidate& candidate : candidatesOf(n))
                if (const ShapeCost each = own(n, &candidate); !least || each < *least)
                    least = each;
            rest_[position] = sum(rest_[position + 1], *least);
        }
    }

    // The cost of the choices the groups hold, placed in the search's order.
    std::optional<ShapeCost> costOfChoices()
    {
        ShapeCost cost;
        for (const std::size_t n : order_) {
            const int choice = groups_[notes_[n].group].choice[notes_[n].index];
            const RetuneCandidate* candidate = choice < 0 ? nullptr : &candidatesOf(n)[std::size_t(choice)];
            if (!allowed(n, candidate))
                return std::nullopt;
            cost = take(cost, n, candidate);
        }
        return cost;
    }

    // The cheapest placement below the bound, as a choice per note (-1 for a lost note).
    std::optional<std::vector<int>> search(const std::optional<ShapeCost>& bound)
    {
        if (bound) {
            best_ = *bound;
        } else {
            best_.removed = INT_MAX;
        }
        choices_.assign(notes_.size(), -1);
        // Placing the notes together is for what one beat's placement cannot see: notes lost, shifted or beyond
        // the neck, slides parted, a hand stretched, strings crossed. Fewer string changes alone are not worth a
        // search over every note.
        const ShapeCost& least = rest_[0];
        // Finger positioning searches for a cheaper hand position too.
        const bool gain = reference_.has_value() || !bound || best_.removed > least.removed
                          || best_.octaveSteps > least.octaveSteps
                          || best_.linkBreaks > least.linkBreaks || best_.pastHandSpan > 0
                          || best_.leftAloneShifted > least.leftAloneShifted
                          || best_.merged > 0 || best_.shiftedNotes > least.shiftedNotes
                          || best_.crossings > 0
                          || best_.beyondNeck > least.beyondNeck;
        if (gain && least < best_)
            visit(0, ShapeCost{});
        return found_;
    }

private:
    const std::vector<RetuneCandidate>& candidatesOf(std::size_t n) const
    {
        return groups_[notes_[n].group].candidates[notes_[n].index];
    }

    const RetuneNote& entryOf(std::size_t n) const { return groups_[notes_[n].group].notes[notes_[n].index]; }

    SoundingPlace soundOf(const RetuneNote& entry, const RetuneCandidate& candidate) const
    {
        return {candidate.pitch, board_.open[std::size_t(candidate.string - 1)], entry.pitch,
                candidate.octaveSteps > 0};
    }

    // Whether the note may take the place (nullptr: be lost) beside the notes placed so far.
    bool allowed(std::size_t n, const RetuneCandidate* candidate) const
    {
        const TogetherNote& note = notes_[n];
        if (note.tieOrigin >= 0) {
            // A held tie goes where its note went, or is lost with it.
            const RetuneCandidate* held = chosen_[std::size_t(note.tieOrigin)];
            if (held == nullptr || candidate == nullptr)
                return held == nullptr ? candidate == nullptr : removable_;
            if (held->string != candidate->string || held->fret != candidate->fret)
                return false;
        }
        if (candidate == nullptr)
            return removable_;
        const RetuneNote& entry = entryOf(n);
        for (std::size_t other = 0; other < notes_.size(); ++other) {
            const RetuneCandidate* taken = chosen_[other];
            if (!placed_[other] || taken == nullptr || taken->string != candidate->string)
                continue;
            const RetuneNote& placed = entryOf(other);
            if (notes_[other].group == note.group) {
                if (placed.lane == entry.lane)
                    return false;
                continue;
            }
            // A note of an earlier beat still sounding keeps its string, but where the score had the two on it.
            if (!placed.dead && !entry.dead && entry.start < placed.end && placed.start < entry.end
                && placed.oldString != entry.oldString)
                return false;
        }
        return true;
    }

    // What the note adds at the place (nullptr: lost) whatever the others take.
    ShapeCost own(std::size_t n, const RetuneCandidate* candidate) const
    {
        const TogetherNote& note = notes_[n];
        const RetuneNote& entry = entryOf(n);
        ShapeCost cost;
        if (candidate == nullptr) {
            cost.removed = removalWeight(entry);
            return cost;
        }
        cost.beyondNeck = candidate->beyondNeck ? 1 : 0;
        cost.leftAloneShifted = candidate->leftAloneShifted ? 1 : 0;
        cost.shiftedNotes = candidate->octaveSteps > 0 ? 1 : 0;
        cost.octaveSteps = candidate->octaveSteps;
        if (note.linkOrigin < 0)
            cost.linkBreaks += candidate->leavesLinkedString ? 1 : 0;
        if (!note.targetAmongThem)
            cost.linkBreaks += candidate->losesLinkTarget ? 1 : 0;
        const bool moved = candidate->string != entry.oldString;
        cost.stringChanges = moved ? 1 : 0;
        cost.stringDistance = std::abs(candidate->string - entry.oldString);
        cost.displaced = moved && entry.leftAlone && note.fitsInPlace ? 1 : 0;
        cost.position = candidate->position;
        return cost;
    }

    // The cost with note n put at the place (nullptr: lost) beside the notes placed so far; marks it placed.
    ShapeCost take(ShapeCost cost, std::size_t n, const RetuneCandidate* candidate)
    {
        const TogetherNote& note = notes_[n];
        const RetuneNote& entry = entryOf(n);
        chosen_[n] = candidate;
        placed_[n] = true;
        cost = sum(cost, own(n, candidate));
        if (reference_) {
            FretSpan& span = spans_[note.group];
            if (candidate != nullptr)
                span = span.with(board_.handFret(candidate->fret));
            if (++taken_[note.group] == sizes_[note.group] && !groups_[note.group].leftAsItWas)
                cost.position += span.cost(referenceBefore(note.group));
        }
        if (candidate == nullptr)
            return cost;
        if (note.linkOrigin >= 0) {
            const RetuneCandidate* origin = chosen_[std::size_t(note.linkOrigin)];
            cost.linkBreaks += origin != nullptr && origin->string != candidate->string
                                       && origin->octaveSteps == candidate->octaveSteps
                                   ? 1
                                   : 0;
        }
        if (!entry.dead)
            for (std::size_t other = 0; other < notes_.size(); ++other) {
                const RetuneCandidate* taken = chosen_[other];
                if (other == n || !placed_[other] || taken == nullptr || notes_[other].group != note.group
                    || entryOf(other).dead)
                    continue;
                addPair(cost, soundOf(entry, *candidate), soundOf(entryOf(other), *taken));
            }
        HandReach& reach = reach_[note.group];
        // The beat's first note takes in what the hand holds already: the notes of earlier beats still sounding.
        const bool first = fretted_[note.group]++ == 0;
        if (first)
            reach = heldAt(entry.start);
        const int before = first ? 0 : reach.pastHandSpan();
        reach = reach.with(!entry.dead && candidate->fret > board_.capo ? candidate->fret : -1);
        cost.pastHandSpan += reach.pastHandSpan() - before;
        return cost;
    }

    // Where the hand was before the group: the lowest fret of the last beat before it not left as it was.
    int referenceBefore(std::size_t group) const
    {
        for (std::size_t before = group; before-- > 0;)
            if (!groups_[before].leftAsItWas)
                return spans_[before].lowest;
        return *reference_;
    }

    HandReach heldAt(long long tick) const
    {
        HandReach held;
        for (const HeldFret& fret : held_)
            if (fret.start <= tick && tick < fret.end)
                held = held.with(fret.fret);
        for (std::size_t other = 0; other < notes_.size(); ++other) {
            const RetuneCandidate* taken = chosen_[other];
            const RetuneNote& placed = entryOf(other);
            if (placed_[other] && taken != nullptr && !placed.dead && placed.start < tick && tick < placed.end
                && taken->fret > board_.capo)
                held = held.with(taken->fret);
        }
        return held;
    }

    void visit(std::size_t position, const ShapeCost& cost)
    {
        if (states_ >= togetherStateLimit)
            return;
        ++states_;
        if (position == order_.size()) {
            best_ = cost;
            found_ = choices_;
            return;
        }
        const std::size_t n = order_[position];
        const std::vector<RetuneCandidate>& candidates = candidatesOf(n);
        const HandReach reach = reach_[notes_[n].group];
        const FretSpan span = spans_[notes_[n].group];
        const auto tryPlace = [&](int choice) {
            const RetuneCandidate* candidate = choice < 0 ? nullptr : &candidates[std::size_t(choice)];
            if (!allowed(n, candidate))
                return;
            const ShapeCost next = take(cost, n, candidate);
            if (sum(next, rest_[position + 1]) < best_) {
                choices_[n] = choice;
                visit(position + 1, next);
            }
            if (candidate != nullptr)
                --fretted_[notes_[n].group];
            placed_[n] = false;
            chosen_[n] = nullptr;
            reach_[notes_[n].group] = reach;
            if (reference_) {
                spans_[notes_[n].group] = span;
                --taken_[notes_[n].group];
            }
        };
        for (std::size_t c = 0; c < candidates.size(); ++c)
            tryPlace(int(c));
        tryPlace(-1);
    }

    const std::vector<TickGroup>& groups_;
    const std::vector<TogetherNote>& notes_;
    const Fretboard& board_;
    bool removable_;
    const std::vector<HeldFret>& held_;
    std::optional<int> reference_;
    std::vector<std::size_t> order_;
    std::vector<const RetuneCandidate*> chosen_;
    std::vector<bool> placed_;
    std::vector<HandReach> reach_;  // by group
    std::vector<int> fretted_;      // by group: the notes placed on a string so far
    std::vector<ShapeCost> rest_;   // by search position: the least the notes from there on add
    std::vector<FretSpan> spans_;   // by group: the frets its notes placed so far take
    std::vector<std::size_t> taken_; // by group: its notes placed so far
    std::vector<std::size_t> sizes_; // by group: its notes
    std::vector<int> choices_;
    std::optional<std::vector<int>> found_;
    ShapeCost best_;
    std::size_t states_ = 0;
};

}

void findLinkTargets(std::vector<TickGroup>& groups)
{
    std::map<std::pair<int, int>, RetuneNote*> last;
    for (TickGroup& group : groups)
        for (RetuneNote& note : group.notes) {
            RetuneNote*& before = last[{note.voice, note.oldString}];
            if (before != nullptr && before->joinsNext && before->end == note.start && note.struck() && note.known)
                before->linkTargetPitch = note.pitch;
            before = &note;
        }
}

std::size_t togetherEnd(const std::vector<TickGroup>& groups, std::size_t first)
{
    long long soundsUntil = LLONG_MIN;
    std::size_t count = 0;
    std::size_t end = first;
    const auto add = [&](const TickGroup& group) {
        for (const RetuneNote& note : group.notes)
            if (!note.dead)
                soundsUntil = std::max(soundsUntil, note.end);
        count += group.notes.size();
        ++end;
    };
    // Whether the note holds or takes on the last note of its voice and old string in the run.
    const auto continues = [&](const RetuneNote& note) {
        if (!note.heldTie() && !note.struck())
            return false;
        for (std::size_t g = end; g-- > first;)
            for (auto other = groups[g].notes.rbegin(); other != groups[g].notes.rend(); ++other)
                if (other->voice == note.voice && other->oldString == note.oldString)
                    return note.heldTie() || (other->joinsNext && other->end == note.start);
        return false;
    };
    add(groups[first]);
    while (end < groups.size()) {
        const TickGroup& next = groups[end];
        if (count + next.notes.size() > togetherNoteLimit)
            break;
        const bool joins = std::any_of(next.notes.begin(), next.notes.end(), [&](const RetuneNote& note) {
            return (!note.dead && note.start < soundsUntil) || continues(note);
        });
        if (!joins)
            break;
        add(next);
    }
    return end;
}

std::vector<TogetherNote> togetherNotes(const std::vector<TickGroup>& groups)
{
    std::vector<TogetherNote> notes;
    std::map<std::pair<int, int>, int> last;
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (std::size_t i = 0; i < groups[g].notes.size(); ++i) {
            const RetuneNote& entry = groups[g].notes[i];
            TogetherNote note;
            note.group = g;
            note.index = i;
            if (i < groups[g].candidates.size()) {
                const std::vector<RetuneCandidate>& candidates = groups[g].candidates[i];
                note.fitsInPlace = std::any_of(candidates.begin(), candidates.end(), [&entry](const auto& place) {
                    return place.string == entry.oldString && place.octaveSteps == 0 && !place.beyondNeck;
                });
            }
            const auto before = last.find({entry.voice, entry.oldString});
            if (before != last.end()) {
                TogetherNote& origin = notes[std::size_t(before->second)];
                const RetuneNote& originEntry = groups[origin.group].notes[origin.index];
                if (entry.heldTie())
                    note.tieOrigin = before->second;
                if (originEntry.joinsNext && originEntry.end == entry.start && entry.struck()) {
                    note.linkOrigin = before->second;
                    origin.targetAmongThem = true;
                }
            }
            last[{entry.voice, entry.oldString}] = int(notes.size());
            notes.push_back(note);
        }
    return notes;
}

bool worthPlacingTogether(const ShapeCost& cost)
{
    return cost.removed > 0 || cost.shiftedNotes > 0 || cost.beyondNeck > 0 || cost.linkBreaks > 0
           || cost.pastHandSpan > 0 || cost.merged > 0 || cost.crossings > 0;
}

std::optional<ShapeCost> togetherCost(const std::vector<TickGroup>& groups, const std::vector<TogetherNote>& notes,
                                      const Fretboard& board, bool removable, const std::vector<HeldFret>& held,
                                      std::optional<int> reference)
{
    return TogetherSearch(groups, notes, board, removable, held, reference).costOfChoices();
}

bool placeTogether(std::vector<TickGroup>& groups, const std::vector<TogetherNote>& notes, const Fretboard& board,
                   bool removable, const std::optional<ShapeCost>& bound, const std::vector<HeldFret>& held,
                   std::optional<int> reference)
{
    const std::optional<std::vector<int>> found =
        TogetherSearch(groups, notes, board, removable, held, reference).search(bound);
    if (!found)
        return false;
    for (std::size_t n = 0; n < notes.size(); ++n)
        groups[notes[n].group].choice[notes[n].index] = (*found)[n];
    return true;
}

}
