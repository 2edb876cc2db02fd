#include "tools/note_sound.h"

#include "model/measure.h"
#include "model/note_pitch.h"
#include "model/score.h"
#include "tools/json_integer.h"

#include <algorithm>
#include <array>
#include <climits>

namespace tesk::editing {

namespace {

constexpr int naturalHarmonicType = 1;
constexpr int artificialHarmonicType = 2;

// Where a guitarist touches a string for a natural harmonic, and where playback sounds the partial of that node.
constexpr std::array<int, 9> naturalHarmonicNodes{2, 3, 4, 5, 7, 9, 12, 16, 19};

// The member a pitch tool writes on a natural harmonic for the placement: the pitch it must sound.
constexpr const char* askedSoundKey = "$harmonicSound";

const Json* effectHarmonic(const Json& note)
{
    const auto effect = note.find("effect");
    if (effect == note.end() || !effect->is_object())
        return nullptr;
    const auto harmonic = effect->find("harmonic");
    return harmonic == effect->end() || !harmonic->is_object() ? nullptr : &*harmonic;
}

int soundInt(long long value)
{
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Playback's pitch of a note on a one-string fretboard of that open pitch and capo.
long long playedPitch(Note played, long long open, long long capo, long long fret)
{
    Track board;
    board.stringCount = 1;
    board.tuning = {soundInt(open)};
    board.offset = soundInt(capo);
    played.string = 1;
    played.fret = soundInt(fret);
    return notePitch(board, played);
}

Note compiledHarmonic(const Json& note)
{
    Note played;
    if (const Json* harmonic = effectHarmonic(note))
        compileNoteHarmonic(*harmonic, played);
    return played;
}

int soundClass(long long value)
{
    return int(((value % 12) + 12) % 12);
}

// Moves an artificial harmonic's pitch class: a flat stays a flat and a sharp a sharp; a natural lowered takes a
// flat and one raised a sharp, as A becomes A flat in a minor key.
void movePitchClass(Json& pitch, long long semitones)
{
    const int moved = soundClass(jsonIntegerOr(pitch, "value", 0) + semitones);
    static constexpr std::array<bool, 12> black{false, true, false, true, false, false,
                                                true, false, true, false, true, false};
    const std::int64_t before = jsonIntegerOr(pitch, "accidental", 0);
    int accidental = 0;
    if (black[std::size_t(moved)])
        accidental = before < 0 || (before == 0 && soundClass(semitones) > 6) ? -1 : 1;
    pitch["just"] = moved - accidental;
    pitch["accidental"] = accidental;
    pitch["value"] = moved;
    if (accidental != 0)
        pitch["intonation"] = accidental < 0 ? "flat" : "sharp";
}

}

bool isNaturalHarmonic(const Json& note)
{
    return compiledHarmonic(note).harmonicType == naturalHarmonicType;
}

long long soundAt(const Json& note, long long open, long long capo, long long fret)
{
    const Note played = compiledHarmonic(note);
    // Most notes have no harmonic: their fret alone says what they sound.
    if (played.harmonicType == 0)
        return open + std::max(0LL, std::max(capo, fret));
    return playedPitch(played, open, capo, fret);
}

std::vector<int> naturalHarmonicFrets(long long open, long long capo, long long sound, int lastFret)
{
    Note natural;
    natural.harmonicType = naturalHarmonicType;
    std::vector<int> frets;
    for (const int node : naturalHarmonicNodes)
        if (node <= lastFret && node > capo && playedPitch(natural, open, capo, node) == sound)
            frets.push_back(node);
    return frets;
}

int highestNaturalHarmonic()
{
    Note natural;
    natural.harmonicType = naturalHarmonicType;
    long long highest = 0;
    for (const int node : naturalHarmonicNodes)
        highest = std::max(highest, playedPitch(natural, 0, 0, node));
    return int(highest);
}

void moveNoteSound(Json& note, const Json& track, long long semitones)
{
    if (semitones == 0)
        return;
    const long long capo = std::max<std::int64_t>(0, jsonIntegerOr(track, "offset", 0));
    const long long fret = jsonInteger(note.at("value"));
    const Note played = compiledHarmonic(note);
    if (played.harmonicType == naturalHarmonicType) {
        const Json& string = track.at("strings").at(std::size_t(jsonInteger(note.at("string")) - 1));
        note[askedSoundKey] = playedPitch(played, jsonInteger(string.at("value")), capo, fret) + semitones;
    }
    note["value"] = soundInt(std::max(fret, capo) + semitones);
    // A pitch class of -1 is an artificial harmonic stored without one, which sounds the octave of its fretted note
    // wherever that goes; a move by octaves keeps the class as it is spelled.
    if (played.harmonicType == artificialHarmonicType && played.harmonicPitch >= 0 && soundClass(semitones) != 0)
        movePitchClass(note["effect"]["harmonic"]["pitch"], semitones);
}

std::optional<long long> askedHarmonicSound(const Json& note)
{
    const auto asked = note.find(askedSoundKey);
    if (asked == note.end())
        return std::nullopt;
    return jsonInteger(*asked);
}

void clearAskedHarmonicSound(Json& note)
{
    note.erase(askedSoundKey);
}

}
