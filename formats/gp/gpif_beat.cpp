// One GPIF beat element into a model beat: its rhythm brought to a model duration, its notes in string order,
// the voice's dynamic and the beat-level effects.
#include "formats/gp/gpif_convert.h"
#include "model/reading_budget.h"

#include <algorithm>
#include <array>

namespace tesk::gp {

namespace {

// Fills one model beat in place from its GPIF element. The rhythm is looked up by reference and
// written as value, dot and tuplet, the form that gpifDurationTicks turns into ticks. The dynamic
// is read before the notes, because they take the running velocity, and the notes are converted
// before the effects, because tremolo picking is written into each of them. The caller owns
// velocity and stringFrets, so what one beat leaves there is what the next call starts from. Marks
// that are not carried over are recorded in context.marksLeftOut.
constexpr std::int64_t maxBeats = 2000000;
// The score model's limit on the notes of one beat.
constexpr std::size_t maxNotesPerBeat = 16;

const std::map<QString, int>& gpifNoteValues()
{
    // A 256th shares the value 128 with the 128th; convertDuration makes up the difference in the
    // tuplet.
    static const std::map<QString, int> values = {
        {QStringLiteral("Whole"), 1}, {QStringLiteral("Half"), 2}, {QStringLiteral("Quarter"), 4},
        {QStringLiteral("Eighth"), 8}, {QStringLiteral("16th"), 16}, {QStringLiteral("32nd"), 32},
        {QStringLiteral("64th"), 64}, {QStringLiteral("128th"), 128}, {QStringLiteral("256th"), 128}};
    return values;
}

const QStringList& gpifDynamics()
{
    // The order matters: convertGpifBeat computes the velocity from the position in this list.
    static const QStringList dynamics = {QStringLiteral("PPP"), QStringLiteral("PP"), QStringLiteral("P"),
                                         QStringLiteral("MP"), QStringLiteral("MF"), QStringLiteral("F"),
                                         QStringLiteral("FF"), QStringLiteral("FFF")};
    return dynamics;
}

// The usual number of notes whose time a tuplet of this size fills, as 3 in the time of 2 or 5 in
// the time of 4. For other sizes, such as 2, 4 or 8, the result 0 tells convertDuration to keep
// the ratio as it is.
int normalTime(int enters)
{
    if (enters == 1)
        return 1;
    if (enters == 3)
        return 2;
    if (enters >= 5 && enters <= 7)
        return 4;
    if (enters >= 9 && enters <= 13)
        return 8;
    return 0;
}

// Writes into the beat's own Duration, which already has every member, instead of building a second one.
void convertDuration(const GpifNode& rhythm, Json& duration)
{
    const QString name = gpifText(gpifChild(rhythm, "NoteValue"));
    const auto found = gpifNoteValues().find(name);
    // An empty name is not in the table either, so a rhythm without a note value is refused too.
    if (found == gpifNoteValues().end())
        throw std::runtime_error(("Unsupported GPIF rhythm: " + name).toStdString());
    int value = found->second;
    const int dots = gpifInt(gpifChild(rhythm, "AugmentationDot").attributes.value(QStringLiteral("count")).trimmed(), 0);
    bool dotted = dots > 0;
    const GpifNode& tuplet = gpifChild(rhythm, "PrimaryTuplet");
    int enters = gpifInt(tuplet.attributes.value(QStringLiteral("num")).trimmed(), 1);
    int times = gpifInt(tuplet.attributes.value(QStringLiteral("den")).trimmed(), 1);
    if (enters < 1 || enters > 128 || times < 1 || times > 128)
        gpifFail("Invalid GPIF tuplet");
    // Two dots make a note 7/4 as long, which the dot flag cannot express, so the factor goes into
    // the tuplet: a double-dotted quarter becomes 4 in the time of 7, 960 * 7 / 4 = 1680 ticks.
    if (dots >= 2) {
        dotted = false;
        enters *= 4;
        times *= 7;
    }
    // A plain 256th ends as a 128th with 2 in the time of 1: 30 / 2 = 15 ticks.
    if (name == QLatin1String("256th"))
        enters *= 2;
    // Checked again because the factors above can push an accepted ratio out of range: 33 enters
    // with two dots become 132.
    if (enters > 128 || times > 128)
        gpifFail("GPIF rhythm cannot be represented");
    // Doubling or halving value and times together keeps the length, so the ratio is moved to the
    // usual one where that can be reached. An eighth with 3 in the time of 4 becomes a quarter
    // with 3 in the time of 2, both 640 ticks.
    const int normal = normalTime(enters);
    if (normal != 0) {
        int scaledValue = value;
        int scaledTimes = times;
        if (scaledTimes < normal && scaledValue <= 127) {
            while (true) {
                // Taken before the doubling, so a 64th may still become a 128th but nothing goes
                // beyond that.
                const bool last = scaledValue > 63;
                scaledTimes *= 2;
                scaledValue *= 2;
                if (scaledTimes >= normal || last)
                    break;
            }
        }
        if (scaledTimes > normal && scaledValue >= 2 && scaledTimes % 2 == 0) {
            while (true) {
                const bool last = scaledValue <= 3;
                scaledTimes /= 2;
                scaledValue /= 2;
                if (scaledTimes % 2 != 0 || scaledTimes <= normal || last)
                    break;
            }
        }
        // Only an exact hit is used. A quarter with 5 in the time of 3 goes to 6 and back to 3,
        // missing 4, and keeps the ratio of the file.
        if (scaledTimes == normal) {
            value = scaledValue;
            times = scaledTimes;
        }
    }
    duration["value"] = value;
    duration["isDotted"] = dotted;
    duration["tuplet"]["enters"] = enters;
    duration["tuplet"]["times"] = times;
}

}

// Length in ticks, with 3840 to a whole note and so 960 to a quarter. A quarter triplet gives 960
// * 2 / 3 = 640.
int gpifDurationTicks(const Json& duration)
{
    const int value = duration["value"].get<int>();
    int base = value == 0 ? 0 : 3840 / value;
    if (duration["isDotted"].get<bool>())
        base = (3 * base) / 2;
    const int enters = duration["tuplet"]["enters"].get<int>();
    // Multiplying before dividing keeps the rounding loss below one tick, and the wide type keeps
    // the product from overflowing an int.
    const long long ticks = enters == 0 ? 0 : (long long)base * duration["tuplet"]["times"].get<int>() / enters;
    // The lower bound gives even a zero value or zero enters a length of one tick.
    return int(std::clamp(ticks, 1LL, (long long)INT32_MAX));
}

// Replaces the whole object, so a caller that wants to keep an existing change must test for one
// first.
void freshMixTableChange(Json& out)
{
    out = gpifTemplate("MixTableChange");
    out["wah"] = gpifTemplate("WahEffect");
}

void convertGpifBeat(Json& beat, GpifContext& context, const GpifNode& beatElement, const Json& track, int start,
                     int& velocity, StringFrets& stringFrets, const std::vector<int>& articulationNotes)
{
    if (++context.beatCount > maxBeats)
        gpifFail("GPIF beat limit exceeded");
    checkReadingBudget();
    beat = gpifTemplate("Beat");
    beat["start"] = start;

    const GpifNode& rhythm = gpifReference(context, QStringLiteral("Rhythms"),
                                           gpifChild(beatElement, "Rhythm").attributes.value(QStringLiteral("ref")));
    convertDuration(rhythm, beat["duration"]);

    const qsizetype dynamic = gpifDynamics().indexOf(gpifText(gpifChild(beatElement, "Dynamic")));
    // With no dynamic, or an unknown one, the velocity of the earlier beat stays in force. PPP
    // gives 15, MF 16 * 4 + 15 = 79 and FFF 127.
    if (dynamic >= 0)
        velocity = 16 * int(dynamic) + 15;

    Json& notes = beat["notes"];
    // Starts empty for each beat and is shared by its notes, unlike stringFrets, which outlives
    // the beat.
    std::set<int> usedStrings;
    const bool percussion = track["isPercussionTrack"].get<bool>();
    for (const QString& id : splitWhitespace(gpifChild(beatElement, "Notes").text)) {
        // The score refuses a beat of more notes; only drum beats shrink later, in the percussion post-pass.
        if (!percussion && notes.size() >= maxNotesPerBeat)
            gpifFail("Too many notes in beat");
        Json note;
        convertGpifNote(note, context, gpifReference(context, QStringLiteral("Notes"), id), track, velocity,
                        stringFrets, articulationNotes, usedStrings);
        notes.push_back(std::move(note));
    }
    // Strings are known only once the notes are converted. The stable sort keeps file order for
    // notes on the same string.
    std::stable_sort(notes.begin(), notes.end(), [](const Json& a, const Json& b) {
        return a["string"].get<int>() < b["string"].get<int>();
    });
    // 2 marks a rest; normalizeDrumTrack sets the same value when it empties a beat.
    beat["status"]["value"] = notes.empty() ? 2 : 1;

    Json& effect = beat["effect"];
    // An unknown chord leaves the template's entry, so context.chords has to be filled before the
    // beats are converted.
    const auto chord = context.chords.find(gpifText(gpifChild(beatElement, "Chord")));
    if (chord != context.chords.end())
        effect["chord"] = chord->second;
    const GpifNode& freeText = gpifChild(beatElement, "FreeText");
    if (gpifPresent(freeText))
        beat["text"] = gpifText(freeText).toStdString();
    const QString fading = gpifText(gpifChild(beatElement, "Fadding"));
    effect["fadeIn"] = fading == QLatin1String("FadeIn");
    if (!fading.isEmpty() && fading != QLatin1String("FadeIn"))
        context.marksLeftOut.insert(QStringLiteral("Fade-outs and volume swells"));
    effect["hasRasgueado"] = gpifPresent(gpifProperty(beatElement, "Rasgueado"));

    const GpifNode& pickStroke = gpifProperty(beatElement, "PickStroke");
    // A stroke that is present counts as down unless its direction is exactly "Up".
    effect["pickStroke"]["value"] = !gpifPresent(pickStroke) ? 0
        : gpifText(gpifChild(pickStroke, "Direction")) == QLatin1String("Up") ? 1 : 2;

    const auto enabled = [&](std::string_view name) {
        return gpifPresent(gpifChild(gpifProperty(beatElement, name), "Enable"));
    };
    // The model holds one value here, so the first match wins: a beat both slapped and tapped
    // becomes 2, slapped.
    effect["slapEffect"]["value"] = enabled("Slapped") ? 2 : enabled("Popped") ? 3 : enabled("Tapped") ? 1 : 0;
    effect["vibrato"] = gpifText(gpifChild(gpifProperty(beatElement, "VibratoWTremBar"), "Strength")) == QLatin1String("Wide");

    const GpifNode& brush = gpifProperty(beatElement, "Brush");
    const GpifNode& arpeggio = gpifChild(beatElement, "Arpeggio");
    if (gpifPresent(brush) || gpifPresent(arpeggio)) {
        QString direction = gpifText(gpifChild(brush, "Direction"));
        // The brush's own direction comes first; the arpeggio's text is used only when the brush
        // gives none.
        if (direction.isEmpty())
            direction = gpifText(arpeggio);
        effect["stroke"]["direction"]["value"] = direction == QLatin1String("Up") ? 1 : 2;
        effect["stroke"]["value"] = 16;
    }

    // The pedal's position as the score draws it: open at or below half way, closed above.
    const QString wah = gpifText(gpifChild(beatElement, "Wah"));
    if (wah == QLatin1String("Open") || wah == QLatin1String("Closed")) {
        Json& change = effect["mixTableChange"];
        if (!change.is_object())
            freshMixTableChange(change);
        change["wah"]["value"] = wah == QLatin1String("Open") ? 0 : 100;
    }
    if (gpifPresent(gpifChild(beatElement, "Hairpin")))
        context.marksLeftOut.insert(QStringLiteral("Crescendo and decrescendo hairpins"));
    if (gpifPresent(gpifChild(beatElement, "Slashed")))
        context.marksLeftOut.insert(QStringLiteral("Rhythm slashes (their notes shown)"));
    if (gpifPresent(gpifChild(beatElement, "Golpe")))
        context.marksLeftOut.insert(QStringLiteral("Golpe marks"));
    const GpifNode& slur = gpifChild(beatElement, "Legato");
    if (slur.attributes.value(QStringLiteral("origin")) == QLatin1String("true")
        || slur.attributes.value(QStringLiteral("destination")) == QLatin1String("true"))
        context.marksLeftOut.insert(QStringLiteral("Slurs over beats (their notes kept)"));
    if (gpifPresent(gpifProperty(beatElement, "BarreFret")))
        context.marksLeftOut.insert(QStringLiteral("Barre marks"));

    // Files store the curve either as "WhammyBar" properties or as a "Whammy" element with attributes.
    const GpifNode& whammy = gpifChild(beatElement, "Whammy");
    // The properties win when a beat has both forms, so the curve is written once.
    if (gpifPresent(gpifProperty(beatElement, "WhammyBar")))
        convertGpifBend(effect["tremoloBar"], beatElement, QStringLiteral("WhammyBar"), true);
    else if (gpifPresent(whammy))
        convertGpifWhammy(effect["tremoloBar"], whammy);

    const GpifNode& tremolo = gpifChild(beatElement, "Tremolo");
    if (gpifPresent(tremolo)) {
        const QString speed = gpifText(tremolo);
        const int value = speed == QLatin1String("1/2") ? 8 : speed == QLatin1String("1/4") ? 16 : 32;
        // The model keeps tremolo picking on the note, so each note of the beat gets its own copy.
        for (Json& note : notes) {
            Json picking = gpifTemplate("TremoloPickingEffect");
            picking["duration"]["value"] = value;
            note["effect"]["tremoloPicking"] = std::move(picking);
        }
    }

    const QString stem = gpifText(gpifChild(beatElement, "UserTransposedPitchStemOrientation"));
    beat["display"]["beamDirection"]["value"] = stem == QLatin1String("Upward") ? 1 : stem == QLatin1String("Downward") ? 2 : 0;

    // The order is the encoding: the position plus one is stored, so "8vb" gives 3, and 0 stands
    // for no ottava or an unknown one.
    static const std::array<QString, 4> ottavas = {QStringLiteral("8va"), QStringLiteral("15ma"), QStringLiteral("8vb"),
                                                   QStringLiteral("15mb")};
    const QString ottava = gpifText(gpifChild(beatElement, "Ottavia"));
    int octave = 0;
    for (std::size_t i = 0; i < ottavas.size(); ++i) {
        if (ottava == ottavas[i])
            octave = int(i) + 1;
    }
    beat["octave"]["value"] = octave;
}

}
