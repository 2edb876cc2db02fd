#include "formats/midi/note_placement.h"

#include "model/hand_span.h"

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
// far more for each pair of notes whose strings are the wrong way round for their pitches, and more again for
// each held note ended early, which the ear misses more than a crossing.
constexpr long long fretCost = 16;
constexpr long long spanCost = 160;
constexpr long long moveCost = 40;
constexpr long long crossingCost = 20000;
constexpr long long liftCost = 100000;
constexpr int anySpan = std::numeric_limits<int>::max();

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

// The frets between which a held note may move to another string without leaving the hand span of the notes it
// has sounded with: every fret when it has sounded with no fretted note.
struct FretWindow {
    int low = std::numeric_limits<int>::min();
    int high = std::numeric_limits<int>::max();
    bool holds(int fret) const { return fret == 0 || (fret >= low && fret <= high); }
};

// One note to finger: the strings it may take, the frets it may move to, the notes it must not cross beside the
// held ones, and for a held note whether it may be ended instead (string -1).
struct ToFinger {
    Note* note;
    std::uint32_t allowed;
    std::vector<Fingered> companions;
    FretWindow window = {};
    bool liftable = false;
    int ownString = -1; // a held note's string, which it may keep whatever its window
};

// The cheapest strings for notes sounding together, highest note first, beside the notes still held; the
// fretted notes of the fingering and of the held notes lie within the given span.
class ChordFingering {
public:
    ChordFingering(const std::vector<ToFinger>& chord, const std::vector<Fingered>& held,
                   const std::vector<int>& tuning, int fretCount, int reference, int span)
        : chord_(chord), held_(held), tuning_(tuning), fretCount_(fretCount), reference_(reference), span_(span),
          current_(chord.size())
    {
    }

    // One string per chord note, -1 for a held note ended; empty when the strings allowed cannot take them
    // within the frets and the span.
    std::vector<int> run()
    {
        int low = fretCount_ + 1;
        int high = 0;
        for (const Fingered& note : held_)
            if (note.fret > 0) {
                low = std::min(low, note.fret);
                high = std::max(high, note.fret);
            }
        if (high < low || high - low <= span_)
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
        // A held note that moves takes its new string since it started, so not the string of a held note ended
        // only here; a note struck now may take that string.
        const bool moving = entry.ownString >= 0;
        for (int string = 0; string < int(tuning_.size()); ++string) {
            const std::uint32_t bit = 1u << string;
            if ((taken_ & bit) != 0 || (entry.allowed & bit) == 0)
                continue;
            if (moving && string != entry.ownString && (lifted_ & bit) != 0)
                continue;
            const int fret = pitch - tuning_[std::size_t(string)];
            if (fret < 0 || fret > fretCount_ || (string != entry.ownString && !entry.window.holds(fret)))
                continue;
            const int nextLow = fret > 0 ? std::min(low, fret) : low;
            const int nextHigh = fret > 0 ? std::max(high, fret) : high;
            if (nextHigh >= nextLow && nextHigh - nextLow > span_)
                continue;
            long long crossings = 0;
            for (std::size_t j = 0; j < index; ++j)
                crossings += current_[j] >= 0 && crossed(chord_[j].note->pitch, current_[j], pitch, string) ? 1 : 0;
            for (const Fingered& note : held_)
                crossings += crossed(note.pitch, note.string, pitch, string) ? 1 : 0;
            for (const Fingered& note : entry.companions)
                crossings += crossed(note.pitch, note.string, pitch, string) ? 1 : 0;
            const std::uint32_t moved = moving && string != entry.ownString ? bit : 0;
            taken_ |= bit;
            movedOnto_ |= moved;
            current_[index] = string;
            visit(index + 1, cost + fretCost * fret + crossingCost * crossings, nextLow, nextHigh);
            taken_ &= ~bit;
            movedOnto_ &= ~moved;
        }
        if (entry.liftable && (movedOnto_ & (1u << entry.ownString)) == 0) {
            const std::uint32_t own = 1u << entry.ownString;
            lifted_ |= own;
            current_[index] = -1;
            visit(index + 1, cost + liftCost, low, high);
            lifted_ &= ~own;
        }
    }

    const std::vector<ToFinger>& chord_;
    const std::vector<Fingered>& held_;
    const std::vector<int>& tuning_;
    const int fretCount_;
    const int reference_;
    const int span_;
    std::uint32_t taken_ = 0;
    std::uint32_t movedOnto_ = 0; // strings held notes moved to
    std::uint32_t lifted_ = 0;    // strings of held notes ended here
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

}

namespace {

bool searchAllNotes(const std::vector<Note>& notes, const std::vector<int>& tuning, int fretCount,
                    std::map<int, int>& stringOf);

// The quick pass. With lift, a held note may be ended where a chord is struck that finds no room or no hand
// span beside it, as a player lifts a finger; their number is added to shortened.
bool placeInTime(std::vector<Note>& notes, const std::vector<int>& tuning, int fretCount, std::map<int, int>& stringOf,
                 bool lift, int& shortened)
{
    std::map<int, std::vector<Note*>> starting;
    std::map<int, std::vector<Note*>> ending;
    int mostId = -1;
    for (Note& note : notes) {
        if (pitchOutOfRange(note))
            return false;
        starting[note.start].push_back(&note);
        ending[note.end].push_back(&note);
        mostId = std::max(mostId, note.id);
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
    std::vector<ToFinger> chord;
    std::vector<ToFinger> together;
    StringLog log(notes, tuning.size());
    // By note id: the frets a held note may move to and stay within one hand span of every fretted note it has
    // sounded with.
    std::vector<FretWindow> windows(std::size_t(mostId + 1));
    const auto fretOf = [&](const Note& note) { return note.pitch - tuning[std::size_t(stringOf.at(note.id))]; };
    const auto highestFirst = [](const ToFinger& a, const ToFinger& b) { return a.note->pitch > b.note->pitch; };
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
            held.push_back({note->pitch, string, fretOf(*note)});
            heldStrings |= 1u << string;
        }
        chord.clear();
        for (Note* note : started->second)
            chord.push_back({note, everyString & ~heldStrings, {}});
        std::stable_sort(chord.begin(), chord.end(), highestFirst);

        // The held notes fingered again with the chord, each on a string free since it started and within the
        // hand span of what it sounded with, or (with lift) ended here.
        together.clear();
        if (!active.empty()) {
            // The held notes are fingered here too, so the chord may take any string they leave.
            together = chord;
            for (ToFinger& entry : together)
                entry.allowed = everyString;
            for (const auto& [id, note] : active) {
                std::vector<Fingered> companions;
                for (const Note* other : starting.at(note->start))
                    if (active.count(other->id) == 0 && stringOf.count(other->id) > 0)
                        companions.push_back({other->pitch, stringOf.at(other->id), fretOf(*other)});
                together.push_back({note, log.freeSince(*note, active), std::move(companions),
                                    windows[std::size_t(id)], lift, stringOf.at(id)});
            }
            std::stable_sort(together.begin(), together.end(), highestFirst);
        }
        // Within one hand span where the chord allows it; a chord the file itself strikes wider than a hand is
        // fingered as narrow as it goes.
        std::vector<int> strings;
        bool refingered = false;
        for (const int span : {handSpan, anySpan}) {
            ChordFingering fingering(chord, held, tuning, fretCount, reference, span);
            strings = fingering.run();
            // When the held notes leave the chord no room, no hand span or only the wrong way round, they are
            // fingered again with it.
            if ((strings.empty() || fingering.crosses()) && !together.empty()) {
                // The fingering keeps a reference to the held notes, so they must outlive it: none here, but named.
                const std::vector<Fingered> noneHeld;
                ChordFingering again(together, noneHeld, tuning, fretCount, reference, span);
                std::vector<int> moved = again.run();
                if (!moved.empty() && (strings.empty() || again.cost() < fingering.cost())) {
                    strings = std::move(moved);
                    refingered = true;
                }
            }
            if (!strings.empty())
                break;
        }
        if (strings.empty())
            return false;
        const std::vector<ToFinger>& placed = refingered ? together : chord;
        if (refingered)
            for (std::size_t i = 0; i < placed.size(); ++i)
                if (strings[i] >= 0 && active.count(placed[i].note->id) > 0)
                    log.lift(placed[i].note->id, stringOf.at(placed[i].note->id));
        int lowest = 0;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            Note* note = placed[i].note;
            if (strings[i] < 0) {
                note->end = tick;
                ++shortened;
                active.erase(note->id);
                continue;
            }
            stringOf[note->id] = strings[i];
            log.place(note->id, strings[i]);
            active[note->id] = note;
            const int fret = note->pitch - tuning[std::size_t(strings[i])];
            if (note->start == tick && fret > 0 && (lowest == 0 || fret < lowest))
                lowest = fret;
        }
        reference = lowest;
        for (const auto& [id, note] : active) {
            FretWindow& window = windows[std::size_t(id)];
            for (const auto& [otherId, other] : active) {
                const int fret = fretOf(*other);
                if (otherId == id || fret == 0)
                    continue;
                window.low = std::max(window.low, fret - handSpan);
                window.high = std::min(window.high, fret + handSpan);
            }
        }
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

QString keyName(int pitch)
{
    static const char* const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return QString::fromLatin1(names[pitch % 12]) + QString::number(pitch / 12 - 1);
}

int mostStruckAtOnce(const std::vector<Note>& notes)
{
    std::map<int, int> struck;
    int most = 0;
    for (const Note& note : notes)
        most = std::max(most, ++struck[note.start]);
    return most;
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
    // Held notes give way to later ones; only notes struck together need strings of their own at once.
    const int most = mostStruckAtOnce(notes);
    if (most > int(tuning.size()))
        return QStringLiteral("%1 notes are struck at once, more than the %2 strings hold. Choose a tuning with more "
                              "strings or untick the track.")
            .arg(most)
            .arg(tuning.size());
    return {};
}

bool placeNotes(std::vector<Note>& notes, const std::vector<int>& tuning, int fretCount, std::map<int, int>& stringOf,
                int* shortened)
{
    // In time, each chord within a hand span, held notes lifted where they leave it none: this fails only where
    // the notes struck together find no strings, and then the search over all notes has its say.
    std::vector<Note> lifted = notes;
    int cut = 0;
    if (placeInTime(lifted, tuning, fretCount, stringOf, true, cut)) {
        notes = std::move(lifted);
        if (shortened != nullptr)
            *shortened = cut;
        return true;
    }
    return searchAllNotes(notes, tuning, fretCount, stringOf);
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
