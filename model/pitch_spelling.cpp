// Pitch spelling in a key (a cost over nearby letters), key-signature alterations, the letters a file writes
// and the flag that carries them where a file keeps no letters.
#include "model/pitch_spelling.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace tesk::engraving {

namespace {

constexpr std::array<int, 7> sharpOrder{3, 0, 4, 1, 5, 2, 6};
constexpr std::array<int, 7> flatOrder{6, 2, 5, 1, 4, 0, 3};
constexpr std::array<int, 7> letterSemitones{0, 2, 4, 5, 7, 9, 11};

const std::array<Spelling, spellingTableSize>& spellingTable()
{
    static const std::array<Spelling, spellingTableSize> table = [] {
        std::array<Spelling, spellingTableSize> t{};
        buildSpellingTable(t.data());
        return t;
    }();
    return table;
}

}

// The cheapest spelling of the pitch on a staff step other than avoided, flats first in sharp keys and sharps in
// flat keys (avoided itself when none is).
static Spelling spellingAvoiding(int pitch, int key, int avoided)
{
    const bool preferFlats = key >= 0;
    const int octave = pitch / 12;
    const int chroma = pitch - 12 * octave;
    Spelling best{avoided, 0};
    int bestCost = -1;
    for (int j = -1; j <= 1; ++j)
        for (int letter = 0; letter < 7; ++letter) {
            const int d = chroma - letterSemitones[static_cast<std::size_t>(letter)] - 12 * j;
            const int step = 7 * (octave - 1 + j) + letter;
            if (std::abs(d) > 1 || step == avoided)
                continue;
            int cost = 2 * std::abs(d) + (d == keyAccidental(letter, key) ? 0 : 2);
            if ((d == 1 && preferFlats) || (d == -1 && !preferFlats))
                cost += 2;
            if (bestCost < 0 || cost < bestCost) {
                bestCost = cost;
                best = {step, d};
            }
        }
    return best;
}

int keyAccidental(int letter, int key)
{
    const int count = std::min(std::abs(key), 7);
    const auto& order = key > 0 ? sharpOrder : flatOrder;
    for (int i = 0; i < count; ++i)
        if (order[static_cast<std::size_t>(i)] == letter)
            return key > 0 ? 1 : -1;
    return 0;
}

Spelling computeSpelling(int pitch, int key, bool swap)
{
    // A sharp or flat whose file asks for the other spelling gets it even where the key has one of its own: the
    // cheapest spelling on another letter (C# in D major becomes Db). A plain note stays as it is.
    if (swap) {
        const Spelling usual = computeSpelling(pitch, key, false);
        return usual.alteration == 0 ? usual : spellingAvoiding(pitch, key, usual.step);
    }
    const bool preferFlats = key < 0;
    const int octave = pitch / 12;
    const int chroma = pitch - 12 * octave;
    Spelling best;
    int bestCost = -1;
    bool bestInKey = false;
    for (int j = -1; j <= 1; ++j) {
        for (int letter = 0; letter < 7; ++letter) {
            const int d = chroma - letterSemitones[static_cast<std::size_t>(letter)] - 12 * j;
            if (std::abs(d) > 1)
                continue;
            const bool inKey = d == keyAccidental(letter, key);
            int cost = 2 * std::abs(d);
            if (!inKey)
                cost += 2;
            if ((d == 1 && preferFlats) || (d == -1 && !preferFlats))
                cost += 2;
            // On equal cost the spelling that needs no accidental wins unless the note swaps its accidentals;
            // otherwise the first one tried wins. Without this, C flat in G-flat major and F flat in C-flat
            // major would be written as naturals with a natural sign, since B and E are tried before C and F.
            if (bestCost < 0 || cost < bestCost || (!swap && cost == bestCost && inKey && !bestInKey)) {
                bestCost = cost;
                bestInKey = inKey;
                best = {7 * (octave - 1 + j) + letter, d};
            }
        }
    }
    return best;
}

void buildSpellingTable(Spelling* table)
{
    for (int key = -7; key <= 7; ++key)
        for (int pitch = 0; pitch < 128; ++pitch)
            for (int flag = 0; flag < 2; ++flag)
                table[((key + 7) * 128 + pitch) * 2 + flag] = computeSpelling(pitch, key, flag != 0);
}

Spelling spell(int pitch, int key, bool swap)
{
    if (key < -7 || key > 7 || pitch < 0 || pitch > 127)
        return computeSpelling(pitch, key, swap);
    return spellingTable()[static_cast<std::size_t>(((key + 7) * 128 + pitch) * 2 + (swap ? 1 : 0))];
}

std::optional<Spelling> fileSpelling(const Note& note, int concert, int transposition, int key)
{
    // The file's letter holds while the note still sounds the pitch the file wrote (an edit of the fret leaves
    // it behind) and the page shows the track in whole octaves of it; other transpositions change the key the
    // letters belong to, so the key spells them.
    if (!note.writtenPitch || transposition % 12 != 0)
        return std::nullopt;
    const WrittenPitch written = *note.writtenPitch;
    const int letter = written.step % 7;
    const int pitch = 12 * (written.step / 7 + 1) + letterSemitones[static_cast<std::size_t>(letter)] + written.alteration;
    if (pitch != concert)
        return std::nullopt;
    const int step = written.step + 7 * (transposition / 12);
    // Swapping the accidentals of such a note writes it on another letter, as for any other note.
    if (note.swapAccidentals)
        return spellingAvoiding(concert + transposition, key, step);
    return Spelling{step, written.alteration};
}

int concertPitch(const Track& track, const Note& note)
{
    if (note.string < 1 || static_cast<std::size_t>(note.string) > track.tuning.size())
        throw std::out_of_range("String outside the track's tuning");
    int capo = track.offset;
    // The short fifth string of a banjo starts at the fifth fret: a lower capo does not reach it.
    if (track.isBanjoTrack && track.stringCount == 5 && note.string == 5 && capo < 5)
        capo = 0;
    const int open = track.tuning[static_cast<std::size_t>(note.string - 1)];
    return std::clamp(open + std::max({note.fret, capo, 0}), 0, 127);
}

Spelling soundingSpelling(const Track& track, const Note& note, int key)
{
    const int concert = concertPitch(track, note);
    return fileSpelling(note, concert, 0, key).value_or(spell(concert, key, note.swapAccidentals));
}

bool heldSwapAccidentals(const Note& note, int concert, int key)
{
    const std::optional<Spelling> drawn = fileSpelling(note, concert, 0, key);
    if (!drawn || spell(concert, key, note.swapAccidentals) == *drawn)
        return note.swapAccidentals;
    return spell(concert, key, !note.swapAccidentals) == *drawn ? !note.swapAccidentals : note.swapAccidentals;
}

}
