/*
 * Turns a chord's numeric codes into semitones and pitch classes, and converts between those codes
 * and the score's JSON chord objects, diagram included. toneIntervals is the base: pitchClassMask
 * folds its seven slots into a set of pitch classes, and toJson uses it to mark absent tones as
 * omitted. autoFingering works only from the stored frets, so "strings" must be filled in before
 * it runs, and it rebuilds the first fret, barres and fingers. No state is kept between calls;
 * results travel in the return value or in the chord passed in.
 */
#include "instruments/chord_definition.h"

#include "instruments/chord_reading.h"
#include "model/defaults.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace tesk::chords {

namespace {

int alteration(int code)
{
    return code == 1 ? -1 : code == 2 ? 1 : 0;
}

}

std::array<int, 7> toneIntervals(const Definition& d)
{
    std::array<int, 7> tones = {0, 4, 7, -1, -1, -1, -1};
    int fifthBase = 7;
    // Set for types that bring no seventh of their own, so that a stacked extension below knows to
    // supply the minor one.
    bool noSeventh = false;
    switch (d.type) {
    case 1: tones[3] = 10; break;
    case 2: tones[3] = 11; break;
    case 3: tones[3] = 9; break;
    case 4: tones[1] = 3; noSeventh = true; break;
    case 5: tones[1] = 3; tones[3] = 10; break;
    case 6: tones[1] = 3; tones[3] = 11; break;
    case 7: tones[1] = 3; tones[3] = 9; break;
    case 8: tones[1] = 2; noSeventh = true; break;
    case 9: tones[1] = 5; noSeventh = true; break;
    case 10: tones[1] = 2; tones[3] = 10; break;
    case 11: tones[1] = 5; tones[3] = 10; break;
    case 12: tones[1] = 3; tones[3] = 9; fifthBase = 6; break;
    case 13: noSeventh = true; fifthBase = 8; break;
    case 14: tones[1] = -1; noSeventh = true; break;
    default: noSeventh = true; break;
    }
    if (d.extension != 0) {
        // Without add, an extension stacks the tones beneath it: type 0 with extension 3 gives 0,
        // 4, 7, 10, 2, 5, 9. With add, only the one tone of that extension joins the chord.
        if (!d.add) {
            if (noSeventh)
                tones[3] = 10;
            tones[4] = 2;
            if (d.extension == 2 || d.extension == 3)
                tones[5] = 5;
            if (d.extension == 3)
                tones[6] = 9;
        } else if (d.extension == 1) {
            tones[4] = 2;
        } else if (d.extension == 2) {
            tones[5] = 5;
        } else if (d.extension == 3) {
            tones[6] = 9;
        }
        if (d.extension >= 1 && d.extension <= 3) {
            // Extension 1, 2 or 3 picks slot 4, 5 or 6, the top tone, so tonality 1 turns a
            // thirteenth of 9 into 8.
            int& slot = tones[std::size_t(3 + d.extension)];
            if (slot >= 0)
                slot = ((slot + alteration(d.tonality)) % 12 + 12) % 12;
        }
    }
    tones[2] = fifthBase + alteration(d.fifth);
    // Explicit ninth and eleventh codes come last: they replace what extension and tonality chose,
    // and add the tone even where there is no extension.
    if (d.ninth != 0)
        tones[4] = d.ninth == 1 ? 1 : d.ninth == 2 ? 3 : 2;
    if (d.eleventh != 0)
        tones[5] = d.eleventh == 1 ? 4 : d.eleventh == 2 ? 6 : 5;
    return tones;
}

unsigned pitchClassMask(const Definition& d)
{
    const std::array<int, 7> tones = toneIntervals(d);
    unsigned mask = 0;
    for (std::size_t slot = 0; slot < tones.size(); ++slot) {
        // Type 0 on root 0 sets bits 0, 4 and 7, which is 145. The second modulo keeps a negative
        // root from shifting by a negative amount. The bass is not part of the mask.
        if (tones[slot] != -1 && !d.omissions[slot])
            mask |= 1u << (((d.root + tones[slot]) % 12 + 12) % 12);
    }
    return mask;
}

Json pitchClass(int value, bool sharp)
{
    const int a = (value % 12 + 12) % 12;
    // Bits 0, 2, 4, 5, 7, 9 and 11 are the natural notes. Any other pitch lies between two
    // naturals, so 10 becomes 9 with accidental 1 when sharp, and 11 with accidental -1 when flat.
    const bool natural = (0xab5 >> a) & 1;
    return Json{{"$type", "PitchClass"},
                {"value", a},
                {"just", natural ? a : sharp ? a - 1 : a + 1},
                {"accidental", natural ? 0 : sharp ? 1 : -1},
                {"intonation", sharp ? "sharp" : "flat"}};
}

Json blankChord(int strings)
{
    // A negative count would turn into a huge vector size; "length" still records the number as
    // given.
    const int count = std::max(strings, 0);
    Json chord = {{"$type", "Chord"},
                  {"length", strings},
                  {"newFormat", true},
                  {"sharp", true},
                  {"add", false},
                  {"name", "C"},
                  {"firstFret", 1},
                  {"strings", Json(std::vector<int>(std::size_t(count), -1))},
                  {"barres", Json::array()},
                  {"omissions", Json(std::vector<bool>(7, false))},
                  {"fingerings", Json::array()},
                  {"show", true}};
    chord["root"] = pitchClass(0, true);
    chord["bass"] = pitchClass(0, true);
    chord["type"] = editing::makeEnum("ChordType", 0);
    chord["extension"] = editing::makeEnum("ChordExtension", 0);
    for (const char* key : {"tonality", "fifth", "ninth", "eleventh"})
        chord[key] = editing::makeEnum("ChordAlteration", 0);
    for (int i = 0; i < 7; ++i)
        chord["fingerings"].push_back(editing::makeEnum("Fingering", -2));
    return chord;
}

// Writes only the definition; the name, the frets and the other diagram members stay as they were.
void toJson(Json& chord, const Definition& d)
{
    chord["newFormat"] = true;
    chord["sharp"] = d.sharp;
    chord["root"] = pitchClass(d.root, d.sharp);
    chord["bass"] = pitchClass(d.bass, d.sharp);
    chord["type"] = editing::makeEnum("ChordType", d.type);
    chord["extension"] = editing::makeEnum("ChordExtension", d.extension);
    chord["add"] = d.add;
    chord["tonality"] = editing::makeEnum("ChordAlteration", d.tonality);
    chord["fifth"] = editing::makeEnum("ChordAlteration", d.fifth);
    chord["ninth"] = editing::makeEnum("ChordAlteration", d.ninth);
    chord["eleventh"] = editing::makeEnum("ChordAlteration", d.eleventh);
    const std::array<int, 7> tones = toneIntervals(d);
    Json omissions = Json::array();
    // Absent tones are stored as omitted too. For a plain type 0 chord slots 3 to 6 read back as
    // true, so the definition fromJson returns need not equal the one written.
    for (std::size_t slot = 0; slot < tones.size(); ++slot)
        omissions.push_back(d.omissions[slot] || tones[slot] == -1);
    chord["omissions"] = std::move(omissions);
}

std::size_t barreReach(std::span<const int> strings, int fret)
{
    std::size_t reach = 0;
    int held = 0;
    for (; reach < strings.size(); ++reach) {
        // A muted string, -1, does not stop the flat finger. For 1 1 2 3 3 1, string 1 first, fret
        // 1 reaches across all six strings and holds three.
        const int f = strings[reach];
        if (f >= 0 && f < fret)
            break;
        held += f == fret;
    }
    // Strings past the walk fretted at the same fret need a finger that would reach across the flat one (the
    // middle finger laid over the top strings behind the index on the low E of 1 0 3 2 1 1).
    for (std::size_t i = reach; i < strings.size(); ++i) {
        if (strings[i] == fret)
            return 0;
    }
    return held >= 2 ? reach : 0;
}

void autoFingering(Json& chord)
{
    const std::vector<int> strings = fretList(chord, "strings");
    chord["barres"] = Json::array();
    chord["fingerings"] = Json::array();
    int lowest = 100;
    std::set<int> frets;
    std::size_t fretted = 0;
    for (const int fret : strings) {
        if (fret > 0) {
            lowest = std::min(lowest, fret);
            frets.insert(fret);
            ++fretted;
        }
    }
    // A shape whose lowest fret is 3 keeps first fret 1, one at 5 gets 5. The upper limit also
    // catches the initial 100 that remains when nothing is fretted.
    chord["firstFret"] = lowest >= 4 && lowest <= 99 ? lowest : 1;

    // A finger presses one fret; a barre lays one finger over several strings of its fret, and is taken only when
    // four fingers cannot hold the shape otherwise, from the lowest fret up.
    std::vector<int> barreOf(strings.size(), 0);
    std::size_t fingers = fretted;
    for (const int fret : frets) {
        if (fingers <= 4 || chord["barres"].size() >= 5)
            break;
        const std::size_t reach = barreReach(strings, fret);
        std::vector<std::size_t> held;
        for (std::size_t i = 0; i < reach; ++i) {
            if (strings[i] == fret)
                held.push_back(i);
        }
        if (held.size() < 2)
            continue;
        for (const std::size_t i : held)
            barreOf[i] = fret;
        // One finger now does the work of all held strings: in 1 1 2 3 3 1 six fretted strings
        // less two leave four, so no further barre is tried.
        fingers -= held.size() - 1;
        chord["barres"].push_back(
            Json{{"$type", "Barre"}, {"fret", fret}, {"start", int(held.back()) + 1}, {"end", 1}});
    }

    // Each barre and each other fretted string is one place for a finger. Fingers follow the frets (a higher fret
    // never gets a lower finger), the bass side first on one fret, and keep one finger per fret where spare
    // fingers allow it (the ring and little fingers two frets above a barre).
    struct Place {
        int fret;
        std::size_t bassString;
    };
    std::vector<Place> places;
    for (std::size_t i = 0; i < strings.size(); ++i) {
        if (strings[i] <= 0)
            continue;
        if (barreOf[i] == 0)
            places.push_back({strings[i], i});
    }
    for (const Json& barre : chord["barres"])
        places.push_back({barre["fret"].get<int>(), std::size_t(barre["start"].get<int>() - 1)});
    std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
        return a.fret != b.fret ? a.fret < b.fret : a.bassString > b.bassString;
    });
    std::map<std::size_t, int> fingerOf;
    std::map<int, int> barreFinger;
    int previous = 0;
    for (std::size_t k = 0; k < places.size(); ++k) {
        const int perFret = 1 + places[k].fret - lowest;
        // The highest finger that still leaves one for each place to come. In 1 1 2 3 3 1 the
        // barre gets 1, fret 2 gets 2, and the two strings at fret 3 get 3 and 4. Past four places
        // the cap repeats finger 4.
        const int spare = 4 - int(places.size() - 1 - k);
        const int finger = std::min(std::max(previous + 1, std::min(perFret, spare)), 4);
        previous = finger;
        // A string outside any barre has 0 in barreOf, which cannot equal its positive fret.
        if (barreOf[places[k].bassString] == places[k].fret)
            barreFinger[places[k].fret] = finger;
        else
            fingerOf[places[k].bassString] = finger;
    }
    // Seven slots are written whatever the string count; open, muted and missing strings get -2.
    for (std::size_t i = 0; i < 7; ++i) {
        int finger = -2;
        if (i < strings.size() && strings[i] > 0)
            finger = barreOf[i] != 0 ? barreFinger[barreOf[i]] : fingerOf[i];
        chord["fingerings"].push_back(editing::makeEnum("Fingering", finger));
    }
}

Definition fromJson(const Json& chord)
{
    Definition d;
    if (!chord.is_object())
        return d;
    d.sharp = boolMember(chord, "sharp", true);
    d.add = boolMember(chord, "add", false);
    const auto root = chord.find("root");
    d.root = root != chord.end() && root->is_object() ? intMember(*root, "value", 0) : 0;
    const auto bass = chord.find("bass");
    d.bass = bass != chord.end() && bass->is_object() ? intMember(*bass, "value", d.root) : d.root;
    d.type = enumMember(chord, "type", 0);
    d.extension = enumMember(chord, "extension", 0);
    d.tonality = enumMember(chord, "tonality", 0);
    d.fifth = enumMember(chord, "fifth", 0);
    d.ninth = enumMember(chord, "ninth", 0);
    d.eleventh = enumMember(chord, "eleventh", 0);
    const auto omissions = chord.find("omissions");
    if (omissions != chord.end() && omissions->is_array()) {
        for (std::size_t k = 0; k < 7 && k < omissions->size(); ++k) {
            const Json& flag = (*omissions)[k];
            // Flags may be booleans or numbers, nonzero meaning omitted; slots past the end of a
            // short list stay false.
            d.omissions[k] = flag.is_boolean() ? flag.get<bool>() : intOr(flag, 0) != 0;
        }
    }
    return d;
}

Json nameOnlyChord(const std::string& name, int strings)
{
    Json chord = blankChord(strings);
    chord["newFormat"] = false;
    chord["name"] = name;
    chord["firstFret"] = 0;
    // The null members and the empty omissions make fromJson return a default definition; the
    // frets stay all -1 from blankChord.
    for (const char* key : {"sharp", "root", "type", "extension", "bass", "tonality", "add", "fifth", "ninth",
                            "eleventh", "show"})
        chord[key] = nullptr;
    chord["omissions"] = Json::array();
    chord["fingerings"] = Json::array();
    return chord;
}

}
