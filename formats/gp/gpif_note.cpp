// One GPIF note element into a model note: its place on the strings (fretted, by pitch, or a drum sound)
// and its effects.
#include "formats/gp/gpif_convert.h"
#include "formats/gp/codec_chord.h"

#include <algorithm>
#include <cmath>
#include <array>

namespace tesk::gp {

namespace {

// The row is the note's "Element" (0 to 16) and the column its "Variation" (0 to 2).
// convertGpifNote checks exactly these bounds before indexing, so a change to the table's size
// must change them too. Element 10 gives key 42 for variation 0 and 46 for variation 1; a row with
// a single sound repeats its key.
const std::array<std::array<int, 3>, 17> gpifDrumElements = {{
    {35, 35, 35}, {38, 38, 37}, {56, 56, 56}, {56, 56, 56}, {56, 56, 56}, {43, 43, 43},
    {45, 45, 45}, {47, 47, 47}, {48, 48, 48}, {50, 50, 50}, {42, 46, 46}, {44, 44, 44},
    {57, 57, 57}, {49, 49, 49}, {55, 55, 55}, {51, 51, 59}, {52, 52, 52},
}};

// Semitones above C for the natural letters. notePitch takes a letter missing from here to mean
// that the note has no written pitch at all.
const std::map<QString, int>& gpifStepSemitones()
{
    static const std::map<QString, int> steps = {
        {QStringLiteral("C"), 0}, {QStringLiteral("D"), 2}, {QStringLiteral("E"), 4}, {QStringLiteral("F"), 5},
        {QStringLiteral("G"), 7}, {QStringLiteral("A"), 9}, {QStringLiteral("B"), 11}};
    return steps;
}

// Callers that must tell a missing value from a real 0 pass -1 as the fallback, as convertGpifNote
// does for string, fret and MIDI number.
int propertyInt(const GpifNode& note, std::string_view property, std::string_view child, int fallback)
{
    return gpifInt(gpifText(gpifChild(gpifProperty(note, property), child)), fallback);
}

// Presence of the "Enable" child alone decides; its text is not read.
bool propertyEnabled(const GpifNode& note, std::string_view property)
{
    return gpifPresent(gpifChild(gpifProperty(note, property), "Enable"));
}

// Empty and unknown text both give 0. writtenPitch relies on this to reject an accidental that is
// written but not understood, so an entry added here with the value 0 would be rejected there too.
int accidentalSemitones(const QString& text)
{
    if (text == QLatin1String("#"))
        return 1;
    if (text == QLatin1String("b"))
        return -1;
    if (text == QLatin1String("x"))
        return 2;
    if (text == QLatin1String("bb"))
        return -2;
    return 0;
}

// How far above the fretted note a harmonic touched `distance` frets higher sounds: the partial whose node lies
// nearest that point of the vibrating string (12 frets: the octave; 7: octave and fifth; 5: two octaves).
int harmonicInterval(double distance)
{
    // Touching `distance` frets higher leaves 2^(-distance/12) of the string beyond the finger, so
    // this is the touched point as a fraction of the string from the fretted end: 0.5 for 12
    // frets, about 0.333 for 7.
    const double node = 1.0 - std::exp2(-distance / 12.0);
    // The lowest partial must be tried first: the midpoint is a node of partials 2, 4, 6 and so
    // on, but sounds as the octave.
    for (int partial = 2; partial <= 16; ++partial) {
        const double place = node * partial;
        const double nearest = std::round(place);
        // The bounds leave out the string's two ends, which are no touch points. For 7 frets,
        // partial 2 gives 0.665 and is too far from 1, while partial 3 gives 0.998 and matches, so
        // the interval is 12 * log2(3), rounded to 19.
        if (nearest >= 1.0 && nearest < partial && std::abs(place - nearest) < 0.05)
            return int(std::lround(12.0 * std::log2(double(partial))));
    }
    // No partial fits, as with distance 0, where every place rounds to 0: the octave is assumed.
    return 12;
}

// How the file writes the note, from the letter, accidental and octave of its written pitch: a staff step
// (7 * octave + letter, MIDI 60 is step 28) and an alteration; null when the file gives none it can mean.
Json writtenPitch(const GpifNode& note)
{
    static const QString letters = QStringLiteral("CDEFGAB");
    const GpifNode& written = gpifChild(gpifProperty(note, "ConcertPitch"), "Pitch");
    const QString step = gpifText(gpifChild(written, "Step"));
    // The length check is needed because indexOf also finds longer runs such as "CD", and finds an
    // empty string at 0, which would read as C.
    const qsizetype letter = step.size() == 1 ? letters.indexOf(step) : -1;
    const QString accidental = gpifText(gpifChild(written, "Accidental"));
    const int octave = gpifInt(gpifText(gpifChild(written, "Octave")), -1);
    if (letter < 0 || (!accidental.isEmpty() && accidentalSemitones(accidental) == 0) || octave < 1 || octave > 10)
        return nullptr;
    Json pitch = Json::object();
    // The file's octave 5 holds MIDI 60, so one octave is taken off: C in octave 5 is 7 * 4 + 0 =
    // 28.
    pitch["step"] = 7 * (octave - 1) + int(letter);
    pitch["alteration"] = accidentalSemitones(accidental);
    return pitch;
}

// Strings count from 1 here, and the caller must pass one the track has. The track's offset is
// included, so a fret worked out from this pitch is counted from the offset.
int openPitch(const Json& track, int string)
{
    return track["strings"][std::size_t(string - 1)]["value"].get<int>() + track["offset"].get<int>();
}

// Sources are tried in order: the MIDI number, then "Tone" with "Octave", then the written concert
// pitch. A negative tone result falls through to the written pitch.
int notePitch(const GpifNode& note, int midi)
{
    if (midi >= 0)
        return midi;
    const GpifNode& tone = gpifProperty(note, "Tone");
    if (gpifPresent(tone)) {
        // Octave 5 with step 0 gives 60. The sum is taken in 64 bits so that a huge octave cannot
        // overflow, and is capped below before it is narrowed.
        const long long pitch = 12LL * propertyInt(note, "Octave", "Number", 0) + gpifInt(gpifText(gpifChild(tone, "Step")), 0);
        if (pitch >= 0)
            return int(std::min(pitch, 100000LL));
    }
    const GpifNode& written = gpifChild(gpifProperty(note, "ConcertPitch"), "Pitch");
    const auto step = gpifStepSemitones().find(gpifText(gpifChild(written, "Step")));
    if (step == gpifStepSemitones().end())
        gpifFail("GPIF note has no pitch or fingering");
    const long long pitch = step->second + accidentalSemitones(gpifText(gpifChild(written, "Accidental")))
        + 12LL * gpifInt(gpifText(gpifChild(written, "Octave")), 0);
    // Far outside any fret range: the fret check below refuses it without overflowing.
    return int(std::clamp(pitch, -100000LL, 100000LL));
}

}

// One of three branches settles `string` and `value`, which the harmonic and trill code further
// down reads again. `stringFrets` carries the last value on each string from call to call, so
// notes must be converted in playing order for ties to find the note they continue. `usedStrings`
// keeps pitch-placed notes off strings already taken.
void convertGpifNote(Json& note, GpifContext& context, const GpifNode& noteElement, const Json& track, int velocity,
                     StringFrets& stringFrets, const std::vector<int>& articulationNotes, std::set<int>& usedStrings)
{
    if (++context.noteCount > maxGpifNotes)
        gpifFail("GPIF note limit exceeded");
    context.velocitySum += velocity;
    ++context.velocityCount;

    note = gpifTemplate("Note");
    const int stringCount = int(track["strings"].size());
    const int sourceString = propertyInt(noteElement, "String", "String", -1);
    const int fret = propertyInt(noteElement, "Fret", "Fret", -1);
    int midi = propertyInt(noteElement, "Midi", "Number", -1);
    const bool muted = propertyEnabled(noteElement, "Muted");
    const bool tied = gpifChild(noteElement, "Tie").attributes.value(QStringLiteral("destination")) == QLatin1String("true");
    const bool percussion = track["isPercussionTrack"].get<bool>();

    int string = 0;
    long long value = 0;
    if (percussion) {
        // A version 7 note names the articulation of its track's instrument set; its "Midi" property holds the
        // key that enters that articulation, which may lie outside the General MIDI drum keys (a rim shot is
        // entered as 91 and sounds the snare's 38), so the articulation's output key comes first.
        const int articulation = gpifInt(gpifText(gpifChild(noteElement, "InstrumentArticulation")), -1);
        if (articulation >= 0 && std::size_t(articulation) < articulationNotes.size())
            midi = articulationNotes[std::size_t(articulation)];
        const int element = propertyInt(noteElement, "Element", "Element", -1);
        const int variation = propertyInt(noteElement, "Variation", "Variation", 0);
        // The table is consulted only when neither the articulation nor the "Midi" property gave a
        // key; the fret number is the last resort after it.
        if (midi < 0 && element >= 0 && element <= 16 && variation >= 0 && variation <= 2)
            midi = gpifDrumElements[std::size_t(element)][std::size_t(variation)];
        if (midi < 0)
            midi = fret;
        if (midi < 0 || midi > 127)
            gpifFail("Invalid percussion MIDI note");
        // The file counts strings from the opposite end, starting at 0. The result is held within
        // 1 to 6: with six strings, a missing string (-1) gives 7 and becomes 6.
        string = int(std::max(std::min((long long)stringCount - sourceString, 6LL), 1LL));
        value = midi;
    } else if (sourceString < 0) {
        const int pitch = notePitch(noteElement, midi);
        int candidate = 0;
        // Without a string in the file, the search skips strings that are taken or whose open
        // pitch lies above the note.
        for (int o = 1; o <= stringCount; ++o) {
            const int candidateFret = pitch - openPitch(track, o);
            if (candidateFret < 0 || usedStrings.count(o))
                continue;
            // An untied note takes the first string that fits, which is the lowest-numbered one.
            if (!tied) {
                string = o;
                break;
            }
            // A tied note prefers the string that last held this very fret, so that it continues
            // that note. Failing that, `candidate` ends as the last string that fits.
            const auto previous = stringFrets.find(o);
            if (previous != stringFrets.end() && previous->second == candidateFret) {
                string = o;
                break;
            }
            candidate = o;
        }
        // When nothing fits, the last string is used even if it is taken or tuned above the note;
        // the value may then be negative.
        if (string == 0)
            string = candidate != 0 ? candidate : stringCount;
        value = (long long)pitch - openPitch(track, string);
    } else {
        if ((long long)stringCount - sourceString < 1)
            gpifFail("GPIF note uses an invalid string");
        // With six strings, the file's 0 becomes string 6 and its 5 becomes string 1; the check
        // above refuses 6, which would become 0.
        string = stringCount - sourceString;
        value = fret;
        // A tied note may omit its fret and then repeats the last one on its string.
        if (fret < 0 && tied)
            value = stringFrets[string];
    }
    // This must come before the narrowing to int below, and it also refuses the capped pitches
    // from notePitch.
    if (value < -127 || value > 255)
        gpifFail("GPIF note has an invalid fret");

    usedStrings.insert(string);
    note["string"] = string;
    note["value"] = int(value);
    note["velocity"] = velocity;
    // Muted wins over tied when a note is both.
    note["type"]["value"] = muted ? 3 : tied ? 2 : 1;
    stringFrets[string] = int(value);
    if (!percussion) {
        Json written = writtenPitch(noteElement);
        if (!written.is_null())
            note["writtenPitch"] = std::move(written);
    }

    Json& effect = note["effect"];
    if (gpifPresent(gpifChild(noteElement, "Ornament")))
        context.marksLeftOut.insert(QStringLiteral("Turns and mordents (their plain notes kept)"));
    effect["palmMute"] = propertyEnabled(noteElement, "PalmMuted");
    effect["hammer"] = propertyEnabled(noteElement, "HopoOrigin");
    effect["letRing"] = gpifPresent(gpifChild(noteElement, "LetRing"));
    effect["ghostNote"] = gpifText(gpifChild(noteElement, "AntiAccent")).compare(QLatin1String("normal"), Qt::CaseInsensitive) == 0;
    const QString vibrato = gpifText(gpifChild(noteElement, "Vibrato"));
    effect["vibrato"] = vibrato == QLatin1String("Slight") || vibrato == QLatin1String("Wide");
    // The accent is a set of bits, so marks combine: 9 is staccato (1) with accentuated (8).
    const int accent = gpifInt(gpifText(gpifChild(noteElement, "Accent")), 0);
    effect["staccato"] = (accent & 1) != 0;
    effect["heavyAccentuatedNote"] = (accent & 4) != 0;
    effect["accentuatedNote"] = (accent & 8) != 0;
    if (accent & 1)
        note["durationPercent"] = 0.5;
    if (propertyEnabled(noteElement, "LeftHandTapped"))
        context.marksLeftOut.insert(QStringLiteral("Left-hand tapping marks (their notes kept)"));
    if (accent & 16)
        context.marksLeftOut.insert(QStringLiteral("Tenuto marks (their notes kept)"));

    // A letter's position is the stored finger value, from P as 0 to C as 4, so the order matters.
    static const QString fingers = QStringLiteral("PIMAC");
    const auto finger = [&](std::string_view child, const char* key) {
        const GpifNode& node = gpifChild(noteElement, child);
        if (!gpifPresent(node))
            return;
        const qsizetype position = fingers.indexOf(gpifText(node));
        if (position >= 0)
            effect[key]["value"] = int(position);
    };
    finger("LeftFingering", "leftHandFinger");
    finger("RightFingering", "rightHandFinger");

    const int slideFlags = propertyInt(noteElement, "Slide", "Flags", 0);
    // Each pair is a file bit and the model's slide code. Several bits add several slides: flags 5
    // give codes 1 and 3.
    static constexpr std::array<std::pair<int, int>, 6> slides = {{{1, 1}, {2, 2}, {4, 3}, {8, 4}, {16, -1}, {32, -2}}};
    for (const auto& [bit, code] : slides) {
        if (slideFlags & bit)
            effect["slides"].push_back(Json{{"$enum", "SlideType"}, {"value", code}});
    }

    if (gpifPresent(gpifProperty(noteElement, "Bended")))
        convertGpifBend(effect["bend"], noteElement, QStringLiteral("Bend"), false);

    const QString harmonic = gpifText(gpifChild(gpifProperty(noteElement, "HarmonicType"), "HType")).toLower();
    if (harmonic == QLatin1String("natural")) {
        effect["harmonic"] = gpifTemplate("NaturalHarmonic");
    } else if (harmonic == QLatin1String("pinch")) {
        effect["harmonic"] = gpifTemplate("PinchHarmonic");
    } else if (harmonic == QLatin1String("semi")) {
        effect["harmonic"] = gpifTemplate("SemiHarmonic");
    } else if (harmonic == QLatin1String("tap") || harmonic == QLatin1String("artificial")) {
        // The file counts the harmonic's fret from the fretted note: 12 is the octave above it.
        const double distance = std::clamp(
            gpifDouble(gpifText(gpifChild(gpifProperty(noteElement, "HarmonicFret"), "HFret")), 12.0), 0.0, 48.0);
        if (harmonic == QLatin1String("tap")) {
            Json tapped = gpifTemplate("TappedHarmonic");
            // The model wants the fret on the neck, not the distance: fret 5 with distance 12
            // gives 17.
            tapped["fret"] = std::clamp(value + std::llround(distance), 0LL, 255LL);
            effect["harmonic"] = std::move(tapped);
        } else {
            const int interval = harmonicInterval(distance);
            const long long stringPitch = track["strings"][std::size_t(string - 1)]["value"].get<long long>();
            const long long fretted = stringPitch + std::max<long long>(value, track["offset"].get<long long>());
            Json artificial = gpifTemplate("ArtificialHarmonic");
            // The double remainder keeps the pitch class within 0 to 11 even for a negative sum. A
            // fretted 64 with interval 19 is 83, which gives 11.
            artificial["pitch"] = makePitchClass(int(((fretted + interval) % 12 + 12) % 12), 100, "");
            // This counts whole octaves above the fretted note, not an absolute octave: interval
            // 19 gives 1.
            artificial["octave"] = Json{{"$enum", "Octave"}, {"value", interval / 12}};
            effect["harmonic"] = std::move(artificial);
        }
    }

    const GpifNode& trill = gpifChild(noteElement, "Trill");
    if (!percussion && gpifPresent(trill)) {
        // The file gives the trill as a pitch, so it becomes a fret on the string chosen above: 67
        // on a string open at 64 is fret 3. One outside 0 to 255 is dropped and the note stays.
        const long long trillFret = (long long)gpifInt(gpifText(trill), 0) - openPitch(track, string);
        if (trillFret >= 0 && trillFret <= 255) {
            Json effectTrill = gpifTemplate("TrillEffect");
            effectTrill["fret"] = int(trillFret);
            effectTrill["duration"]["value"] = 16;
            effect["trill"] = std::move(effectTrill);
        }
    }
}

}
