#include "formats/midi/note_placement.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <limits>
#include <iterator>
#include <stdexcept>

namespace tesk::midiImport {

namespace {

constexpr int searchStepLimit = 1000000;
// Fingerings one chord's search may try before it keeps the best found: chords on up to eight strings never
// reach it.
constexpr int chordStateLimit = 50000;
// The measure of a fingering, in twentieths so that it adds up exactly: 0.8 per fret, 8 per fret of the hand's
// span, 2 per fret that the hand moves from the chord before (as the automatic finger positioning weighs them),
// and far more for each pair of notes whose strings are the wrong way round for their pitches.
constexpr long long fretCost = 16;
constexpr long long spanCost = 160;
constexpr long long moveCost = 40;
constexpr long long crossingCost = 20000;

bool pitchOutOfRange(const Note& note)
{
    return static_cast<unsigned>(note.pitch) >= 128u;
}

struct Fingered {
    int pitch;
    int string;
    int fret;
};

// Whether two notes sounding together lie the wrong way round: string 1 is the highest.
bool crossed(int pitchA, int stringA, int pitchB, int stringB)
{
    return (pitchA > pitchB && stringA > stringB) || (pitchA < pitchB && stringA < stringB);
}

// One note to finger: the strings it may take and the notes it must not cross beside the held ones.
struct ToFinger {
    Note* note;
    std::uint32_t allowed;
    std::vector<Fingered> companions;
};

// The cheapest strings for notes sounding together, highest note first, beside the notes still held.
class ChordFingering {
public:
    ChordFingering(const std::vector<ToFinger>& chord, const std::vector<Fingered>& held,
                   const std::vector<int>& tuning, int fretCount, int reference)
        : chord_(chord), held_(held), tuning_(tuning), fretCount_(fretCount), reference_(reference),
          current_(chord.size())
    {
    }

    // One string per chord note; empty when the strings allowed cannot take them within the frets.
    std::vector<int> run()
    {
        int low = fretCount_ + 1;
        int high = 0;
        for (const Fingered& note : held_)
            if (note.fret > 0) {
                low = std::min(low, note.fret);
                high = std::max(high, note.fret);
            }
        visit(0, 0, low, high);
        return best_;
    }

    // Whether the fingering found puts notes the wrong way round for their strings.
    bool crosses() const { return bestCost_ >= crossingCost; }
    long long cost() const { return bestCost_; }

private:
    void visit(std::size_t index, long long cost, int low, int high)
    {
        if (states_ >= chordStateLimit)
            return;
        ++states_;
        const long long span = high >= low ? high - low : 0;
        if (cost + spanCost * span >= bestCost_)
            return;
        if (index == chord_.size()) {
            const int lowest = high >= low ? low : 0;
            const long long total = cost + spanCost * span + moveCost * std::abs(lowest - reference_);
            if (total < bestCost_) {
                bestCost_ = total;
                best_ = current_;
            }
            return;
        }
        const ToFinger& entry = chord_[index];
        const int pitch = entry.note->pitch;
        for (int string = 0; string < int(tuning_.size()); ++string) {
            if ((taken_ & (1u << string)) != 0 || (entry.allowed & (1u << string)) == 0)
                continue;
            const int fret = pitch - tuning_[std::size_t(string)];
            if (fret < 0 || fret > fretCount_)
                continue;
            long long crossings = 0;
            for (std::size_t j = 0; j < index; ++j)
                crossings += crossed(chord_[j].note->pitch, current_[j], pitch, string) ? 1 : 0;
            for (const Fingered& note : held_)
                crossings += crossed(note.pitch, note.string, pitch, string) ? 1 : 0;
            for (const Fingered& note : entry.companions)
                crossings += crossed(note.pitch, note.string, pitch, string) ? 1 : 0;
            taken_ |= 1u << string;
            current_[index] = string;
            visit(index + 1, cost + fretCost * fret + crossingCost * crossings, fret > 0 ? std::min(low, fret) : low,
                  fret > 0 ? std::max(high, fret) : high);
            taken_ &= ~(1u << string);
        }
    }

    const std::vector<ToFinger>& chord_;
    const std::vector<Fingered>& held_;
    const std::vector<int>& tuning_;
    const int fretCount_;
    const int reference_;
    std::uint32_t taken_ = 0;
    std::vector<int> current_;
    std::vector<int> best_;
    long long bestCost_ = std::numeric_limits<long long>::max();
    int states_ = 0;
};

// What the quick pass knows of every string: the notes placed on it one after another, so that a note still
// sounding can be moved to another string that was free since it started.
class StringLog {
public:
    StringLog(const std::vector<Note>& notes, std::size_t stringCount)
        : lastOn_(stringCount, -1)
    {
        int most = -1;
        for (const Note& note : notes)
            most = std::max(most, note.id);
        byId_.assign(std::size_t(most + 1), nullptr);
        previousOn_.assign(std::size_t(most + 1), -1);
        for (const Note& note : notes)
            byId_[std::size_t(note.id)] = &note;
    }

    void place(int id, int string)
    {
        previousOn_[std::size_t(id)] = lastOn_[std::size_t(string)];
        lastOn_[std::size_t(string)] = id;
    }

    // Takes a sounding note off its string again; it is its string's last note.
    void lift(int id, int string)
    {
        if (lastOn_[std::size_t(string)] == id)
            lastOn_[std::size_t(string)] = previousOn_[std::size_t(id)];
    }

    // The strings on which nothing but the sounding notes has sounded since the note started.
    std::uint32_t freeSince(const Note& note, const std::map<int, Note*>& sounding) const
    {
        std::uint32_t strings = 0;
        for (std::size_t string = 0; string < lastOn_.size(); ++string) {
            int last = lastOn_[string];
            if (last >= 0 && sounding.count(last) > 0)
                last = previousOn_[std::size_t(last)];
            if (last < 0 || byId_[std::size_t(last)]->end <= note.start)
                strings |= 1u << string;
        }
        return strings;
    }

private:
    std::vector<const Note*> byId_;
    std::vector<int> previousOn_;
    std::vector<int> lastOn_;
};

QString keyName(int pitch)
{
    static const char* const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return QString::fromLatin1(names[pitch % 12]) + QString::number(pitch / 12 - 1);
}

}

namespace {

bool searchAllNotes(const std::vector<Note>& notes, const std::vector<int>& tuning, int fretCount,
                    std::map<int, int>& stringOf);

// The quick pass. With cutShort, a chord that finds no room ends held notes where it starts, the longest held
// first, until it fits; their number is added to shortened.
bool placeInTime(std::vector<Note>& notes, const std::vector<int>& tuning, int fretCount, std::map<int, int>& stringOf,
                 bool cutShort, int& shortened)
{
    std::map<int, std::vector<Note*>> starting;
    std::map<int, std::vector<Note*>> ending;
    for (Note& note : notes) {
        if (pitchOutOfRange(note))
            return false;
        starting[note.start].push_back(&note);
        ending[note.end].push_back(&note);
    }
    std::vector<int> ticks;
    ticks.reserve(starting.size() + ending.size());
    for (const auto& entry : starting)
        ticks.push_back(entry.first);
    for (const auto& entry : ending)
        ticks.push_back(entry.first);
    std::sort(ticks.begin(), ticks.end());
    ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());

    stringOf.clear();
    // Held strings are bits of one word; no instrument has more strings than that.
    if (tuning.size() > 32)
        return false;
    const int stringCount = static_cast<int>(tuning.size());
    const std::uint32_t everyString = stringCount == 32 ? ~0u : (1u << stringCount) - 1;
    std::map<int, Note*> active;
    int reference = 0;
    std::vector<Fingered> held;
    std::vector<Fingered> fingered;
    std::vector<ToFinger> chord;
    StringLog log(notes, tuning.size());
    for (const int tick : ticks) {
        if (const auto ended = ending.find(tick); ended != ending.end())
            for (const Note* note : ended->second)
                active.erase(note->id);
        const auto started = starting.find(tick);
        if (started == starting.end())
            continue;
        if (static_cast<int>(started->second.size()) > stringCount)
            return false;

        held.clear();
        std::uint32_t heldStrings = 0;
        for (const auto& [id, note] : active) {
            const int string = stringOf.at(id);
            held.push_back({note->pitch, string, note->pitch - tuning[std::size_t(string)]});
            heldStrings |= 1u << string;
        }
        chord.clear();
        for (Note* note : started->second)
            chord.push_back({note, everyString & ~heldStrings, {}});
        const auto highestFirst = [](const ToFinger& a, const ToFinger& b) { return a.note->pitch > b.note->pitch; };
        std::stable_sort(chord.begin(), chord.end(), highestFirst);
        ChordFingering fingering(chord, held, tuning, fretCount, reference);
        std::vector<int> strings = fingering.run();

        // When the held notes leave the chord no room, or only the wrong way round, the held notes are fingered
        // again with it, each on a string free since it started.
        if ((strings.empty() || fingering.crosses()) && !active.empty()) {
            std::vector<ToFinger> together = chord;
            for (const auto& [id, note] : active) {
                std::vector<Fingered> companions;
                for (const Note* other : starting.at(note->start))
                    if (active.count(other->id) == 0 && stringOf.count(other->id) > 0) {
                        const int string = stringOf.at(other->id);
                        companions.push_back({other->pitch, string, other->pitch - tuning[std::size_t(string)]});
                    }
                together.push_back({note, log.freeSince(*note, active), std::move(companions)});
            }
            std::stable_sort(together.begin(), together.end(), highestFirst);
            // The fingering keeps a reference to the held notes, so they must outlive it: none here, but named.
            const std::vector<Fingered> noneHeld;
            ChordFingering again(together, noneHeld, tuning, fretCount, reference);
            std::vector<int> moved = again.run();
            if (!moved.empty() && (strings.empty() || again.cost() < fingering.cost())) {
                for (const auto& [id, note] : active)
                    log.lift(id, stringOf.at(id));
                chord = std::move(together);
                strings = std::move(moved);
            }
        }
        while (strings.empty() && cutShort && !active.empty()) {
            const auto longest = std::min_element(active.begin(), active.end(), [](const auto& a, const auto& b) {
                return a.second->start < b.second->start;
            });
            longest->second->end = tick;
            ++shortened;
            active.erase(longest);
            std::uint32_t stillHeld = 0;
            fingered.clear();
            for (const auto& [id, note] : active) {
                const int string = stringOf.at(id);
                fingered.push_back({note->pitch, string, note->pitch - tuning[std::size_t(string)]});
                stillHeld |= 1u << string;
            }
            for (ToFinger& entry : chord)
                entry.allowed = everyString & ~stillHeld;
            strings = ChordFingering(chord, fingered, tuning, fretCount, reference).run();
        }
        if (strings.empty())
            return false;
        int lowest = 0;
        for (std::size_t i = 0; i < chord.size(); ++i) {
            Note* note = chord[i].note;
            stringOf[note->id] = strings[i];
            log.place(note->id, strings[i]);
            active[note->id] = note;
            const int fret = note->pitch - tuning[std::size_t(strings[i])];
            if (note->start == tick && fret > 0 && (lowest == 0 || fret < lowest))
                lowest = fret;
        }
        reference = lowest;
    }
    return true;
}

}

bool placeGreedy(const std::vector<Note>& notes, const std::vector<int>& tuning, int fretCount,
                 std::map<int, int>& stringOf)
{
    std::vector<Note> copy = notes;
    int shortened = 0;
    return placeInTime(copy, tuning, fretCount, stringOf, false, shortened);
}

QString placementProblem(const std::vector<Note>& notes, const std::vector<int>& tuning, int fretCount)
{
    if (std::any_of(notes.begin(), notes.end(), pitchOutOfRange))
        return QStringLiteral("The octave moves notes outside the MIDI pitch range (0\u2013127). Choose another octave.");
    if (notes.empty())
        return {};
    if (tuning.empty())
        return QStringLiteral("The tuning has no strings.");
    const auto [lowestNote, highestNote] = std::minmax_element(
        notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.pitch < b.pitch; });
    const auto [lowestString, highestString] = std::minmax_element(tuning.begin(), tuning.end());
    if (lowestNote->pitch < *lowestString)
        return QStringLiteral("%1 lies below the lowest open string, %2. Change tuning or octave.")
            .arg(keyName(lowestNote->pitch), keyName(std::clamp(*lowestString, 0, 127)));
    if (highestNote->pitch > *highestString + fretCount)
        return QStringLiteral("%1 lies above fret %2 of every string. Change tuning or octave.")
            .arg(keyName(highestNote->pitch))
            .arg(fretCount);
    std::map<int, int> sounding;
    for (const Note& note : notes) {
        ++sounding[note.start];
        --sounding[note.end];
    }
    int together = 0;
    int most = 0;
    for (const auto& [tick, change] : sounding) {
        together += change;
        most = std::max(most, together);
    }
    if (most > int(tuning.size()))
        return QStringLiteral("%1 notes sound at once, more than the %2 strings hold. Choose a tuning with more "
                              "strings or untick the track.")
            .arg(most)
            .arg(tuning.size());
    return {};
}

bool placeNotes(std::vector<Note>& notes, const std::vector<int>& tuning, int fretCount, std::map<int, int>& stringOf,
                int* shortened)
{
    int cut = 0;
    if (placeInTime(notes, tuning, fretCount, stringOf, false, cut))
        return true;
    // The search over all notes keeps every length; when it finds nothing, or gives up, held notes are cut
    // short where a later chord finds no room, as a player lifts a finger.
    bool searched = false;
    try {
        searched = searchAllNotes(notes, tuning, fretCount, stringOf);
    } catch (const std::runtime_error&) {
        std::vector<Note> cutNotes = notes;
        if (!placeInTime(cutNotes, tuning, fretCount, stringOf, true, cut))
            throw;
        notes = std::move(cutNotes);
        if (shortened != nullptr)
            *shortened = cut;
        return true;
    }
    if (searched)
        return true;
    std::vector<Note> cutNotes = notes;
    if (!placeInTime(cutNotes, tuning, fretCount, stringOf, true, cut)) {
        stringOf.clear();
        return false;
    }
    notes = std::move(cutNotes);
    if (shortened != nullptr)
        *shortened = cut;
    return true;
}

namespace {

bool searchAllNotes(const std::vector<Note>& notes, const std::vector<int>& tuning, int fretCount,
                    std::map<int, int>& stringOf)
{
    stringOf.clear();

    std::map<int, int> sounding;
    for (const Note& note : notes) {
        if (pitchOutOfRange(note))
            return false;
        ++sounding[note.start];
        --sounding[note.end];
    }
    int together = 0;
    for (const auto& [tick, change] : sounding) {
        together += change;
        if (together > static_cast<int>(tuning.size()))
            return false;
    }

    std::vector<const Note*> order;
    order.reserve(notes.size());
    for (const Note& note : notes)
        order.push_back(&note);
    std::stable_sort(order.begin(), order.end(), [](const Note* a, const Note* b) {
        return a->pitch != b->pitch ? a->pitch < b->pitch : a->start < b->start;
    });

    if (tuning.empty())
        return false;
    std::vector<int> strings(tuning.size());
    for (std::size_t i = 0; i < strings.size(); ++i)
        strings[i] = static_cast<int>(i);
    std::stable_sort(strings.begin(), strings.end(),
                     [&](int a, int b) { return tuning[std::size_t(a)] > tuning[std::size_t(b)]; });
    std::vector<std::vector<int>> candidates(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        for (const int string : strings) {
            const int fret = order[i]->pitch - tuning[std::size_t(string)];
            if (fret >= 0 && fret <= fretCount)
                candidates[i].push_back(string);
        }
        if (candidates[i].empty())
            return false;
    }

    // What each string holds: start -> end of the notes placed on it.
    std::vector<std::map<int, int>> onString(tuning.size());
    // The notes placed so far by start: notes struck together keep their strings in pitch order.
    std::multimap<int, Fingered> struck;
    const auto fits = [&](const Note& note, int string) {
        const std::map<int, int>& placed = onString[std::size_t(string)];
        const auto next = placed.lower_bound(note.start);
        if (next != placed.end() && next->first < note.end)
            return false;
        if (next != placed.begin() && std::prev(next)->second > note.start)
            return false;
        const auto [first, last] = struck.equal_range(note.start);
        return std::none_of(first, last, [&](const auto& other) {
            return crossed(other.second.pitch, other.second.string, note.pitch, string);
        });
    };
    const auto forget = [&](const Note& note, int string) {
        const auto [first, last] = struck.equal_range(note.start);
        for (auto entry = first; entry != last; ++entry)
            if (entry->second.string == string) {
                struck.erase(entry);
                return;
            }
    };

    const std::size_t count = order.size();
    std::vector<std::size_t> nextCandidate(count, 0);
    std::vector<int> chosen(count, -1);
    std::size_t i = 0;
    int steps = 0;
    while (i < count) {
        if (steps == searchStepLimit)
            throw std::runtime_error(
                "Fingering search is too complex for this tuning. Choose another tuning or simplify overlapping notes.");
        const Note& note = *order[i];
        bool placed = false;
        for (std::size_t k = nextCandidate[i]; k < candidates[i].size(); ++k) {
            const int string = candidates[i][k];
            if (!fits(note, string))
                continue;
            nextCandidate[i] = k + 1;
            onString[std::size_t(string)][note.start] = note.end;
            struck.insert({note.start, {note.pitch, string, 0}});
            stringOf[note.id] = string;
            chosen[i] = string;
            ++i;
            if (i < count)
                nextCandidate[i] = 0;
            placed = true;
            break;
        }
        if (!placed) {
            nextCandidate[i] = 0;
            if (i == 0) {
                stringOf.clear();
                return false;
            }
            --i;
            onString[std::size_t(chosen[i])].erase(order[i]->start);
            forget(*order[i], chosen[i]);
            stringOf.erase(order[i]->id);
        }
        ++steps;
    }
    return true;
}

}

}
