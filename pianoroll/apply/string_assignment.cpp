// Reassigning strings where notes that sound together share one, by a bounded lowest-cost search.
#include "pianoroll/apply/string_assignment.h"

#include "editing/json_read.h"
#include "model/score.h"
#include "model/ticks.h"
#include "pianoroll/string_reach.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <numeric>
#include <set>

namespace tesk::pianoRoll {

namespace {

// A note of this type continues an earlier one on its voice and string; assignStringsForDuration
// merges the two when their pitches agree.
constexpr int tieNoteValue = 2;
// A note of this type keeps its string and its fret as written, since its fret is not derived from
// a pitch.
constexpr int deadNoteValue = 3;

// Both ranges are half-open, so a note ending at 960 and one starting at 960 do not overlap and
// may share a string.
bool notesOverlap(long long aStart, long long aEnd, long long bStart, long long bEnd)
{
    return aStart < bEnd && bStart < aEnd;
}

// Whether the notes can all have distinct strings among their candidates (a bipartite matching).
bool distinctStringsExist(const std::vector<StringSearchNote>& notes, const std::vector<int>& sounding)
{
    // Indexed by string number: the note holding that string, or -1. The clamp below keeps the
    // index inside the 65 slots.
    std::vector<int> holder(65, -1);
    std::vector<char> seen;
    // Tries to seat one note, evicting a holder if that holder can move elsewhere. If A may take
    // strings 1 or 2 and B only 1, A first gets 1, then B's turn pushes A to 2 and both are
    // placed.
    std::function<bool(int)> place = [&](int who) {
        for (const StringCandidate& candidate : notes[static_cast<std::size_t>(who)].candidates) {
            const auto s = static_cast<std::size_t>(std::clamp(candidate.string, 0, 64));
            if (seen[s])
                continue;
            // Marked before recursing, so a chain of evictions cannot return to the same string
            // and loop.
            seen[s] = 1;
            if (holder[s] < 0 || place(holder[s])) {
                holder[s] = who;
                return true;
            }
        }
        return false;
    };
    for (const int who : sounding) {
        // The marks hold for one note's attempt only; a string that was a dead end for an earlier
        // note may open up for this one.
        seen.assign(65, 0);
        if (!place(who))
            return false;
    }
    return true;
}

// Depth-first search with pruning over one group of notes, run once per string tried for the
// target. The result is in best and bestCost; bestCost still at LLONG_MAX without exhaustion means
// the group has no assignment. Cutting off partial sums is valid only while candidate costs are
// not negative.
struct GroupSearch {
    const std::vector<StringSearchNote>& notes;
    const std::vector<int>& positions;  // the group's notes, in search order
    int excludedString;
    // A reference, so the groups and the target's strings all draw on the same budget.
    long long& budget;
    std::vector<int> chosen;            // candidate index by group position
    std::vector<int> best;
    long long bestCost = LLONG_MAX;
    bool exhausted = false;

    void run(std::size_t depth, long long cost)
    {
        // Cutting at equal cost too means a later choice of the same cost cannot replace the first
        // one found.
        if (exhausted || cost >= bestCost)
            return;
        // Each node that survives the pruning uses one step, complete assignments included.
        if (--budget < 0) {
            exhausted = true;
            return;
        }
        // The pruning above has already shown this complete assignment to be strictly cheaper than
        // the best so far.
        if (depth == positions.size()) {
            bestCost = cost;
            best = chosen;
            return;
        }
        const StringSearchNote& note = notes[static_cast<std::size_t>(positions[depth])];
        for (std::size_t c = 0; c < note.candidates.size(); ++c) {
            const StringCandidate& candidate = note.candidates[c];
            // Every note overlaps the target, so the string fixed for the target is closed to the
            // whole group.
            if (candidate.string == excludedString)
                continue;
            bool taken = false;
            // Only notes already placed are compared. Two notes of a group may be linked just
            // through a third, and if they do not overlap each other they may share a string.
            for (std::size_t d = 0; d < depth && !taken; ++d) {
                const StringSearchNote& other = notes[static_cast<std::size_t>(positions[d])];
                taken = other.candidates[static_cast<std::size_t>(chosen[d])].string == candidate.string
                        && notesOverlap(note.start, note.end, other.start, other.end);
            }
            if (taken)
                continue;
            // Overwritten by the next candidate without an undo step, because deeper levels read
            // only the entries below their own depth.
            chosen[depth] = static_cast<int>(c);
            run(depth + 1, cost + candidate.cost);
            if (exhausted)
                return;
        }
    }
};

}

// Fixes each candidate of the target in turn, solves the remaining groups independently and adds
// up their costs. This gives the same optimum as one joint search, but the work adds up over the
// groups instead of multiplying.
std::optional<std::vector<int>> chooseStrings(const std::vector<StringSearchNote>& notes, int target, long long budget)
{
    const int count = static_cast<int>(notes.size());
    if (target < 0 || target >= count)
        return std::nullopt;
    for (const StringSearchNote& note : notes)
        if (note.candidates.empty())
            return std::nullopt;

    // A moment where more notes sound than can have strings of their own has no answer at all.
    for (const StringSearchNote& moment : notes) {
        // Looking at note starts is enough: the set of sounding notes grows only when one starts.
        // A note ending exactly at this moment is no longer counted.
        std::vector<int> sounding;
        for (int i = 0; i < count; ++i)
            if (notes[static_cast<std::size_t>(i)].start <= moment.start && moment.start < notes[static_cast<std::size_t>(i)].end)
                sounding.push_back(i);
        if (!distinctStringsExist(notes, sounding))
            return std::nullopt;
    }

    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // Notes with few candidates go first so that conflicts show near the root. The sort is stable,
    // so candidate counts 3, 1, 3 give the order 1, 0, 2, and the tie-breaking below depends on
    // that order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return notes[static_cast<std::size_t>(a)].candidates.size() < notes[static_cast<std::size_t>(b)].candidates.size();
    });

    // Groups of the other notes linked by sounding together: with the target's string fixed they do not meet.
    std::vector<int> group(static_cast<std::size_t>(count), -1);
    int groups = 0;
    for (int i = 0; i < count; ++i) {
        if (i == target || group[static_cast<std::size_t>(i)] >= 0)
            continue;
        // A flood fill: whatever overlaps a note of the group joins it, so chains of overlaps end
        // up in one group. The target is left out, as it would link everything.
        std::vector<int> stack{i};
        group[static_cast<std::size_t>(i)] = groups;
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            for (int j = 0; j < count; ++j) {
                if (j == target || group[static_cast<std::size_t>(j)] >= 0)
                    continue;
                const StringSearchNote& a = notes[static_cast<std::size_t>(at)];
                const StringSearchNote& b = notes[static_cast<std::size_t>(j)];
                if (notesOverlap(a.start, a.end, b.start, b.end)) {
                    group[static_cast<std::size_t>(j)] = groups;
                    stack.push_back(j);
                }
            }
        }
        ++groups;
    }
    // Filled by walking the global order, so each group is searched with its most constrained
    // notes first.
    std::vector<std::vector<int>> members(static_cast<std::size_t>(groups));
    for (const int i : order)
        if (i != target)
            members[static_cast<std::size_t>(group[static_cast<std::size_t>(i)])].push_back(i);

    std::optional<std::vector<int>> best;
    long long bestCost = LLONG_MAX;
    const StringSearchNote& targetNote = notes[static_cast<std::size_t>(target)];
    // The target's candidates are tried in list order, each with a fresh choice and its own cost
    // as the starting sum.
    for (std::size_t t = 0; t < targetNote.candidates.size(); ++t) {
        std::vector<int> choice(static_cast<std::size_t>(count), -1);
        choice[static_cast<std::size_t>(target)] = static_cast<int>(t);
        long long cost = targetNote.candidates[t].cost;
        bool complete = true;
        for (const std::vector<int>& positions : members) {
            GroupSearch search{notes, positions, targetNote.candidates[t].string, budget,
                               std::vector<int>(positions.size(), -1), {}, LLONG_MAX, false};
            search.run(0, 0);
            // Running out of steps discards even a complete assignment found for an earlier target
            // string, since it is not proven to be the cheapest.
            if (search.exhausted)
                return std::nullopt;
            // This target string leaves the group without an assignment, but another target string
            // may still work.
            if (search.bestCost == LLONG_MAX) {
                complete = false;
                break;
            }
            cost += search.bestCost;
            // The group's results are stored by group position; this maps them back to note
            // indices.
            for (std::size_t k = 0; k < positions.size(); ++k)
                choice[static_cast<std::size_t>(positions[k])] = search.best[k];
        }
        if (!complete)
            continue;
        bool better = cost < bestCost;
        if (!better && cost == bestCost && best) {
            // Of equal costs the search keeps the one it meets first: the smaller choice in search order.
            for (const int i : order) {
                // The first difference in search order decides. With order 1, 0, 2, equal costs
                // and note 1 at candidate 0 in one choice and 1 in the other, the choice with 0
                // wins, whatever the later notes hold.
                const int mine = choice[static_cast<std::size_t>(i)];
                const int theirs = (*best)[static_cast<std::size_t>(i)];
                if (mine != theirs) {
                    better = mine < theirs;
                    break;
                }
            }
        }
        if (better) {
            bestCost = cost;
            best = std::move(choice);
        }
    }
    return best;
}

// Refills a bar's cache entry only when it is not fresh, and otherwise returns the remembered
// verdict. The entries pointer leads into the cache, so it holds only until that bar is gathered
// again.
bool SoundingNotes::collect(const Json& measures, const WorkingMeasures& working, const Track& track, int bar,
                            const std::vector<Entry>*& entries)
{
    // Grown to the full bar count at once, so a walk over all bars causes no further resize that
    // would move the cached lists whose addresses were handed out.
    if (bars_.size() < measures.size())
        bars_.resize(measures.size());
    Cached& cached = bars_[static_cast<std::size_t>(bar)];
    entries = &cached.entries;
    if (cached.fresh)
        return cached.valid;
    // Set before reading, with valid still false: if a bad note makes the read return early, later
    // calls get the same refusal without rereading the bar.
    cached.fresh = true;
    cached.valid = false;
    cached.entries.clear();
    const auto found = working.find(bar);
    const auto add = [&](int voice, int beat, int note, long long start, int ticks, std::int64_t string, int fret,
                         int type, double percent) {
        // The string is checked first because it indexes the tuning below. Writing the test as
        // !(percent > 0) also rejects NaN, which a plain percent <= 0 would let through.
        if (string < 1 || string > track.stringCount || static_cast<std::size_t>(string) > track.tuning.size()
            || !(percent > 0) || !std::isfinite(percent))
            return false;
        Entry entry;
        entry.bar = bar;
        entry.voice = voice;
        entry.beat = beat;
        entry.note = note;
        entry.start = start;
        entry.string = static_cast<int>(string);
        entry.fret = fret;
        const int open = track.tuning[static_cast<std::size_t>(string - 1)];
        // A fret below the string's capo sounds at the capo: open 40, capo 2 and fret 0 give 42. A
        // negative fret cannot take the pitch below the open string.
        entry.pitch = std::max(open + std::max(stringCapo(track, entry.string), entry.fret), open);
        entry.type = type;
        // With 960 ticks and a percent of 0.5 the note ends 480 ticks after its start. The product
        // is capped before rounding so that it fits the integer, and the length is at least one
        // tick.
        entry.end = start + std::max<long long>(std::llround(std::min(percent * ticks, 1e15)), 1);
        cached.entries.push_back(entry);
        return true;
    };
    // A bar the edit has not touched is read from its compiled record, which holds the same notes.
    if (found == working.end() && static_cast<std::size_t>(bar) < track.measures.size()) {
        // The compiled bar keeps both voices in one list, while entries need the beat's index
        // within its voice. Beats of voices 0, 1, 0 get the indices 0, 0, 1.
        std::array<int, 2> beatsSeen{0, 0};
        for (const Beat& beat : track.measures[static_cast<std::size_t>(bar)].beats) {
            const int voice = std::clamp(beat.voice, 0, 1);
            const int index = beatsSeen[static_cast<std::size_t>(voice)]++;
            // Skipped only after the index was counted, so the numbering still matches the beats
            // of the document.
            if (beat.ticks < 1)
                continue;
            for (std::size_t n = 0; n < beat.notes.size(); ++n) {
                const Note& compiled = beat.notes[n];
                if (!add(voice, index, static_cast<int>(n), beat.start, beat.ticks, compiled.string, compiled.fret,
                         compiled.type, compiled.durationPercent))
                    return false;
            }
        }
        cached.valid = true;
        return true;
    }
    // The working copy wins over the document. The document itself is read only for a bar beyond
    // the compiled ones.
    const Json& measure = found != working.end() ? found->second : measures[static_cast<std::size_t>(bar)];
    for (int voice = 0; voice < 2; ++voice) {
        const Json* beats = editing::voiceBeats(measure, voice);
        if (beats == nullptr)
            continue;
        for (std::size_t b = 0; b < beats->size(); ++b) {
            const Json& beat = (*beats)[b];
            const Json* duration = editing::memberOf(beat, "duration");
            const int ticks = duration != nullptr ? editing::durationTicks(*duration) : 0;
            if (ticks < 1)
                continue;
            const Json* notes = editing::memberOf(beat, "notes");
            if (notes == nullptr || !notes->is_array())
                continue;
            const long long start = editing::integerOr(beat, "start", 0);
            for (std::size_t n = 0; n < notes->size(); ++n) {
                const Json& note = (*notes)[n];
                // The clamp keeps the narrowing to int and the later sum with the open pitch in
                // range.
                const int fret = static_cast<int>(std::clamp<std::int64_t>(editing::integerOr(note, "value", 0), -1000, 1000));
                // A missing string becomes 0, which add rejects, so the bar counts as invalid; a
                // missing durationPercent means full length.
                if (!add(voice, static_cast<int>(b), static_cast<int>(n), start, ticks, editing::integerOr(note, "string", 0),
                         fret, static_cast<int>(editing::enumOr(note, "type", 0)),
                         editing::numberOr(note, "durationPercent", 1.0)))
                    return false;
            }
        }
    }
    cached.valid = true;
    return true;
}

// Only clears the flag; the old entries stay in memory until collect is next called for the bar. A
// bar outside the cache has nothing stale to mark.
void SoundingNotes::invalidate(int bar)
{
    if (bar >= 0 && static_cast<std::size_t>(bar) < bars_.size())
        bars_[static_cast<std::size_t>(bar)].fresh = false;
}

namespace {

// A sounding note: its first member and where it ends, its members chained through the member lists.
struct KeptNote {
    // Points into the SoundingNotes cache, so the bar must not be gathered again while this is in
    // use.
    const SoundingNotes::Entry* head = nullptr;
    long long end = 0;
    int firstMember = -1;
    int lastMember = -1;
};

// Looks the entry's position up without checks, so the bar must still have the beats and notes it
// had when the entry was gathered. For an entry from the compiled record this relies on both sides
// having the same order.
const Json& noteJson(const Json& measures, const WorkingMeasures& working, const SoundingNotes::Entry& entry)
{
    const auto found = working.find(entry.bar);
    const Json& measure = found != working.end() ? found->second : measures[static_cast<std::size_t>(entry.bar)];
    return (*editing::voiceBeats(measure, entry.voice))[static_cast<std::size_t>(entry.beat)]["notes"]
        [static_cast<std::size_t>(entry.note)];
}

// Grace notes and trills keep their pitch, so their frets move by the same delta as the note.
// Moving from open 55 to open 59 gives delta -4, and a grace note on fret 3 would land on -1,
// which rules the string out. A dead ornament is ignored.
bool ornamentsFit(const Json& note, int delta, int maxFret)
{
    const Json* effect = editing::memberOf(note, "effect");
    if (effect == nullptr)
        return true;
    for (const char* key : {"grace", "trill"}) {
        const Json* ornament = editing::memberOf(*effect, key);
        if (ornament == nullptr || !ornament->is_object() || editing::flagOr(*ornament, "isDead", false))
            continue;
        const std::int64_t fret = editing::integerOr(*ornament, "fret", 0) + delta;
        if (fret < 0 || fret > maxFret)
            return false;
    }
    return true;
}

// Skips the same ornaments as ornamentsFit; the two must agree, or a fret would be written that
// was not checked.
void shiftOrnaments(Json& note, int delta)
{
    Json* effect = editing::memberOf(note, "effect");
    if (effect == nullptr)
        return;
    for (const char* key : {"grace", "trill"}) {
        Json* ornament = editing::memberOf(*effect, key);
        if (ornament == nullptr || !ornament->is_object() || editing::flagOr(*ornament, "isDead", false))
            continue;
        (*ornament)["fret"] = editing::integerOr(*ornament, "fret", 0) + delta;
    }
}

}

// Works in stages: merge ties into sounding notes, pick those overlapping the edited one, list the
// strings each can take, stop if nothing clashes, otherwise search and write. The working bars are
// touched only after the search has succeeded, which is why a false result leaves them unchanged.
bool assignStringsForDuration(const Json& measures, WorkingMeasures& working, int bar, int voice, int beat, int note,
                              const Track& track, int maxFret, int& string, SoundingNotes* sounding)
{
    SoundingNotes own;
    SoundingNotes& gathered = sounding != nullptr ? *sounding : own;
    // The smaller of the two counts, so every string from 1 to this number has a tuning entry.
    const int strings = std::min<int>(track.stringCount, static_cast<int>(track.tuning.size()));
    if (strings < 1 || !measures.is_array())
        return false;

    // The notes of the track, a tie merged into the note it continues on its voice and string. Plain arrays: a
    // batch of edits runs this once per placed note over the whole track.
    std::vector<KeptNote> kept;
    std::vector<const SoundingNotes::Entry*> memberEntry;
    std::vector<int> memberNext;
    // The latest sounding note per voice and string, or -1. With 6 strings, voice 1 and string 2
    // use slot 1 * 7 + 2 = 9.
    std::vector<int> last(static_cast<std::size_t>(2 * (strings + 1)), -1);
    int target = -1;
    // Appends to a linked list kept in two parallel arrays, so a sounding note needs no vector of
    // its own.
    const auto addMember = [&](KeptNote& into, const SoundingNotes::Entry* entry) {
        memberEntry.push_back(entry);
        memberNext.push_back(-1);
        const int index = static_cast<int>(memberEntry.size()) - 1;
        if (into.lastMember >= 0)
            memberNext[static_cast<std::size_t>(into.lastMember)] = index;
        else
            into.firstMember = index;
        into.lastMember = index;
    };
    for (int b = 0; b < static_cast<int>(measures.size()); ++b) {
        const std::vector<SoundingNotes::Entry>* entries = nullptr;
        if (!gathered.collect(measures, working, track, b, entries))
            return false;
        for (const SoundingNotes::Entry& entry : *entries) {
            int& slot = last[static_cast<std::size_t>(entry.voice * (strings + 1) + entry.string)];
            int into = -1;
            if (entry.type == tieNoteValue && slot >= 0) {
                KeptNote& found = kept[static_cast<std::size_t>(slot)];
                // A tie whose predecessor has another pitch, or does not start earlier, is not
                // merged; it becomes a sounding note of its own.
                if (found.head->pitch == entry.pitch && found.head->start < entry.start) {
                    // The merged note counts as sounding from its head to its furthest end,
                    // including any gap between its parts.
                    found.end = std::max(found.end, entry.end);
                    addMember(found, &entry);
                    into = slot;
                }
            }
            if (into < 0) {
                kept.push_back({&entry, entry.end, -1, -1});
                addMember(kept.back(), &entry);
                into = static_cast<int>(kept.size()) - 1;
            }
            slot = into;
            // Any member of a tie chain may be the one edited; the target is then the whole chain.
            if (entry.bar == bar && entry.voice == voice && entry.beat == beat && entry.note == note)
                target = into;
        }
    }
    if (target < 0)
        return false;
    const auto membersOf = [&](const KeptNote& kn) {
        std::vector<const SoundingNotes::Entry*> list;
        for (int m = kn.firstMember; m >= 0; m = memberNext[static_cast<std::size_t>(m)])
            list.push_back(memberEntry[static_cast<std::size_t>(m)]);
        return list;
    };

    // This reference and those taken below stay valid because kept no longer grows.
    const KeptNote& edited = kept[static_cast<std::size_t>(target)];
    // Filled in ascending order, which the binary search below needs. The span covers all these
    // notes, and so may reach well beyond the edited one.
    std::vector<int> together;
    long long spanStart = edited.head->start;
    long long spanEnd = edited.end;
    for (int k = 0; k < static_cast<int>(kept.size()); ++k) {
        const KeptNote& kn = kept[static_cast<std::size_t>(k)];
        if (k == target || notesOverlap(kn.head->start, kn.end, edited.head->start, edited.end)) {
            together.push_back(k);
            spanStart = std::min(spanStart, kn.head->start);
            spanEnd = std::max(spanEnd, kn.end);
        }
    }
    // The notes that stay where they are and could meet one of those.
    std::vector<const KeptNote*> fixed;
    for (int k = 0; k < static_cast<int>(kept.size()); ++k) {
        const KeptNote& kn = kept[static_cast<std::size_t>(k)];
        // If the edited note lasts 0 to 480 and a neighbour 0 to 1920, a note at 960 does not meet
        // the edited one and stays put, but it limits the strings the neighbour can take.
        if (notesOverlap(kn.head->start, kn.end, spanStart, spanEnd)
            && !std::binary_search(together.begin(), together.end(), k))
            fixed.push_back(&kn);
    }

    std::vector<StringSearchNote> search;
    int targetPosition = -1;
    for (const int k : together) {
        const KeptNote& kn = kept[static_cast<std::size_t>(k)];
        const SoundingNotes::Entry& head = *kn.head;
        // Bit s - 1 is set when a note that stays put occupies string s at some time during this
        // one.
        std::uint64_t blocked = 0;
        for (const KeptNote* other : fixed)
            if (notesOverlap(other->head->start, other->end, head.start, kn.end) && other->head->string <= 64)
                blocked |= std::uint64_t{1} << (other->head->string - 1);
        StringSearchNote entry{head.start, kn.end, {}};
        const bool keepsString = head.type == tieNoteValue || head.type == deadNoteValue;
        const int currentOpen = track.tuning[static_cast<std::size_t>(head.string - 1)];
        const std::vector<const SoundingNotes::Entry*> members = membersOf(kn);
        for (int s = 1; s <= strings; ++s) {
            if (keepsString && s != head.string)
                continue;
            const int open = track.tuning[static_cast<std::size_t>(s - 1)];
            int fret = head.fret;
            if (head.type != deadNoteValue) {
                // The fret that keeps the pitch: pitch 64 on a string with open 59 gives 5.
                // Strings where it would fall below the capo or outside 0 to maxFret are dropped.
                fret = head.pitch - open;
                if (fret < 0 || fret > maxFret || fret < stringCapo(track, s))
                    continue;
            }
            // The shift is defined only for strings up to 64, so the string number is tested
            // first.
            if (s <= 64 && (blocked >> (s - 1)) & 1U)
                continue;
            const int delta = currentOpen - open;
            bool fits = true;
            // All members of a tie chain move together, so one member whose ornaments do not fit
            // rules the string out for the chain.
            for (const SoundingNotes::Entry* member : members)
                fits = fits && ornamentsFit(noteJson(measures, working, *member), delta, maxFret);
            if (!fits)
                continue;
            // Moving from string 2 to string 3 at fret 5 costs 20 + 5 + 4 = 29 for the edited note
            // and 300 + 5 + 4 = 309 for a neighbour. Staying costs just the fret.
            const int moveCost = s == head.string ? 0 : (k == target ? 20 : 300);
            entry.candidates.push_back({s, fret, delta, moveCost + std::max(fret, 0) + 4 * std::abs(s - head.string)});
        }
        if (entry.candidates.empty())
            return false;
        // chooseStrings relies on this order for early pruning and for its choice among equal
        // costs. Being stable, the sort leaves equal costs in ascending string order.
        std::stable_sort(entry.candidates.begin(), entry.candidates.end(),
                         [](const StringCandidate& a, const StringCandidate& b) { return a.cost < b.cost; });
        if (k == target)
            targetPosition = static_cast<int>(search.size());
        // Each note in together adds exactly one entry or the function returns, so search[i] and
        // together[i] describe the same note.
        search.push_back(std::move(entry));
    }

    // Nothing to do while the current strings already keep every sounding note apart.
    bool clash = false;
    // Neighbours are also compared with each other and with the notes that stay put, so a clash
    // not involving the edited note starts the search too.
    for (std::size_t i = 0; i < together.size() && !clash; ++i) {
        const KeptNote& a = kept[static_cast<std::size_t>(together[i])];
        for (std::size_t j = i + 1; j < together.size() && !clash; ++j) {
            const KeptNote& b = kept[static_cast<std::size_t>(together[j])];
            clash = a.head->string == b.head->string && notesOverlap(a.head->start, a.end, b.head->start, b.end);
        }
        for (const KeptNote* other : fixed)
            clash = clash
                    || (other->head->string == a.head->string
                        && notesOverlap(other->head->start, other->end, a.head->start, a.end));
    }
    if (!clash) {
        string = edited.head->string;
        return true;
    }

    const std::optional<std::vector<int>> choice = chooseStrings(search, targetPosition);
    if (!choice)
        return false;
    std::set<int> rewritten;
    for (std::size_t i = 0; i < together.size(); ++i) {
        const KeptNote& kn = kept[static_cast<std::size_t>(together[i])];
        const StringCandidate& chosen = search[i].candidates[static_cast<std::size_t>((*choice)[i])];
        // A note that keeps its string also keeps its fret, so its bar is not rewritten.
        if (chosen.string == kn.head->string)
            continue;
        // Copy the positions first: rewriting a bar makes its gathered entries stale.
        std::vector<SoundingNotes::Entry> members;
        for (const SoundingNotes::Entry* member : membersOf(kn))
            members.push_back(*member);
        // Each tied member gets the same string and fret, or the chain would break apart when next
        // gathered.
        for (const SoundingNotes::Entry& member : members) {
            Json& measure = workingMeasure(working, measures, member.bar);
            Json& json = (*editing::voiceBeats(measure, member.voice))[static_cast<std::size_t>(member.beat)]["notes"]
                [static_cast<std::size_t>(member.note)];
            json["string"] = chosen.string;
            json["value"] = chosen.fret;
            shiftOrnaments(json, chosen.delta);
            rewritten.insert(member.bar);
        }
    }
    string = search[static_cast<std::size_t>(targetPosition)]
                 .candidates[static_cast<std::size_t>((*choice)[static_cast<std::size_t>(targetPosition)])]
                 .string;
    // A later call sharing the cache would otherwise still see the old strings and frets of these
    // bars.
    for (const int rewrittenBar : rewritten)
        gathered.invalidate(rewrittenBar);
    return true;
}

}
