/*
 * Parses small Note elements and hands them one at a time to convertGpifNote, without a score
 * around them. NoteRun holds the state that conversions share: the context with its note count,
 * the last fret of each string, the strings already taken and the drum articulations. A test that
 * wants independent notes makes a new NoteRun for each; one that converts twice on the same run
 * lets the second note see what the first left behind. The checks read the resulting JSON, or the
 * error text where a note is refused.
 */
#include "formats/gp/gpif_convert.h"
#include "tests/common/error_text.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <functional>

using namespace tesk;
using namespace tesk::gp;

namespace {

// Returns the first element of the text with what it contains. The reader reports the start of the
// document first, so the loop passes over tokens until an element starts. Text without an element,
// or broken before one, ends the loop and gives an empty node.
GpifNode element(const QString& xml)
{
    QXmlStreamReader reader(xml);
    std::int64_t count = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return readGpifElement(reader, 0, count);
    }
    return {};
}

// A note element from "Name=value" properties ("Name" alone: an enabled flag) and plain child elements.
GpifNode noteElement(const QString& properties, const QString& children = {})
{
    QString xml = "<Note><Properties>";
    // Properties are separated by spaces and split at the equals sign, so a value here can hold
    // neither. An empty string gives an empty Properties element.
    for (const QString& property : properties.split(' ', Qt::SkipEmptyParts)) {
        const QStringList parts = property.split('=');
        if (parts.size() == 1) {
            xml += QStringLiteral("<Property name=\"%1\"><Enable/></Property>").arg(parts[0]);
            continue;
        }
        // The value sits in a child whose name depends on the property: "Midi=60" is written as a
        // Number, "Tone=4" as a Step, "Slide=18" as Flags. The others repeat their own name, as in
        // a String inside the String property.
        const QString child = parts[0] == "Midi" || parts[0] == "Octave" ? "Number" : parts[0] == "Tone" ? "Step"
            : parts[0] == "Slide"                                         ? "Flags"
                                                                          : parts[0];
        xml += QStringLiteral("<Property name=\"%1\"><%2>%3</%2></Property>").arg(parts[0], child, parts.value(1));
    }
    return element(xml + "</Properties>" + children + "</Note>");
}

// The tuning runs from string 1, the highest, to the last and lowest, as MIDI pitches. Each number
// is taken from the list's size before the string is added, so numbering starts at 1.
Json guitar(bool percussion = false, std::vector<int> tuning = {64, 59, 55, 50, 45, 40})
{
    Json track = gpifTemplate("Track");
    track["strings"] = Json::array();
    for (const int pitch : tuning)
        track["strings"].push_back({{"number", track["strings"].size() + 1}, {"value", pitch}});
    track["offset"] = 0;
    track["isPercussionTrack"] = percussion;
    return track;
}

// The state of one series of notes. Fill stringFrets, articulations or the context before calling
// convert to stand for what came earlier in a score.
struct NoteRun {
    GpifContext context;
    StringFrets stringFrets;
    std::set<int> usedStrings;
    std::vector<int> articulations;

    Json convert(const GpifNode& node, const Json& track, int velocity = 95)
    {
        Json note;
        convertGpifNote(note, context, node, track, velocity, stringFrets, articulations, usedStrings);
        return note;
    }
};

// The string number counts from 1. The value is a fret on a fretted track and the MIDI key on a
// drum track.
std::pair<int, int> placeOf(const Json& note)
{
    return {note["string"].get<int>(), note["value"].get<int>()};
}

}

TEST(GpifNote, PlacementOfFrettedPitchedAndDrumNotes)
{
    // The file counts strings from 0 at the lowest, so on six strings its n becomes 6 - n. Pitch
    // 60 lies below string 1 (64) and falls on string 2 (59) at fret 1. Tone 4 in octave 3 is 3 x
    // 12 + 4 = 40, the open sixth string. Pitch 30 fits nowhere and stays on the last string with
    // the negative fret 30 - 40 = -10, rather than being refused.
    struct Case {
        const char* name;
        QString properties;
        QString children;
        bool percussion;
        std::pair<int, int> place;
    } cases[] = {
        {"GPIF string 0 is the last string", "String=0 Fret=3", "", false, {6, 3}},
        {"GPIF string 5 is string 1", "String=5 Fret=0", "", false, {1, 0}},
        {"tie without a fret and no earlier note", "String=2", "<Tie destination=\"true\"/>", false, {4, 0}},
        {"pitch on the first string that can play it", "Midi=60", "", false, {2, 1}},
        {"tone and octave", "Tone=4 Octave=3", "", false, {6, 0}},
        {"pitch below every string", "Midi=30", "", false, {6, -10}},
        {"drum element and variation", "Element=10 Variation=1 String=1", "", true, {5, 46}},
        {"drum without string goes to the sixth line", "Midi=38", "", true, {6, 38}},
        {"drum without element or articulation takes its fret", "Element=17 Fret=40 String=0", "", true, {6, 40}},
    };
    for (const Case& c : cases) {
        // A new run for each case, or strings taken by an earlier case would push a pitched note
        // elsewhere.
        NoteRun run;
        const Json note = run.convert(noteElement(c.properties, c.children), guitar(c.percussion));
        EXPECT_EQ(placeOf(note), c.place) << c.name;
    }
}

TEST(GpifNote, WrittenPitchUsesStepAccidentalAndOctave)
{
    NoteRun run;
    const GpifNode written = element(R"(<Note><Properties><Property name="ConcertPitch"><Pitch>
        <Step>E</Step><Accidental>b</Accidental><Octave>3</Octave></Pitch></Property></Properties></Note>)");
    // E flat in octave 3 is 36 + 4 - 1 = 39. The lowest string is tuned to 39 for this test, so
    // the note lands on its open fret.
    const Json note = run.convert(written, guitar(false, {64, 59, 55, 50, 45, 39}));
    EXPECT_EQ(placeOf(note), std::make_pair(6, 0));
    EXPECT_EQ(errorOf([&] { run.convert(noteElement(""), guitar()); }), "GPIF note has no pitch or fingering");
}

TEST(GpifNote, TheLetterAndAccidentalTheFileWritesAreKept)
{
    // The file's octave counts from MIDI 0 (its F octave 4 is F3 on a guitar's staff); staff steps count
    // 7 per octave from C, C4 (MIDI 60) being step 28.
    struct Case {
        const char* name;
        const char* step;
        const char* accidental;
        int octave;
        // The step is 7 x (octave - 1) plus the letter's place from C: F in octave 4 gives 21 + 3
        // = 24. A null here means that the note must have no writtenPitch at all.
        Json expected;
    };
    const Case cases[] = {
        {"F double sharp", "F", "x", 4, {{"alteration", 2}, {"step", 24}}},
        {"B double flat", "B", "bb", 4, {{"alteration", -2}, {"step", 27}}},
        {"D flat", "D", "b", 5, {{"alteration", -1}, {"step", 29}}},
        {"E sharp", "E", "#", 5, {{"alteration", 1}, {"step", 30}}},
        {"a plain C", "C", "", 5, {{"alteration", 0}, {"step", 28}}},
        {"an accidental the file never writes", "C", "##", 5, nullptr},
        {"no letter", "H", "", 5, nullptr},
    };
    for (const Case& c : cases) {
        NoteRun run;
        // String and fret are the same in each case, the open 55. F double sharp matches that
        // pitch and D flat does not, yet both spellings are kept: the letter is not checked
        // against the fingering.
        const QString xml = QStringLiteral(R"(<Note><Properties><Property name="ConcertPitch"><Pitch><Step>%1</Step>
            <Accidental>%2</Accidental><Octave>%3</Octave></Pitch></Property><Property name="String"><String>3</String>
            </Property><Property name="Fret"><Fret>0</Fret></Property></Properties></Note>)")
                                .arg(c.step, c.accidental)
                                .arg(c.octave);
        const Json note = run.convert(element(xml), guitar());
        // The key may be absent, so the end is tested before the value is read; a missing pitch
        // then shows as a failed comparison with null.
        const auto written = note.find("writtenPitch");
        if (c.expected.is_null())
            EXPECT_EQ(written, note.end()) << c.name;
        else
            EXPECT_EQ(written != note.end() ? *written : Json(), c.expected) << c.name;
    }
    NoteRun drums;
    const Json drum = drums.convert(element(R"(<Note><Properties><Property name="ConcertPitch"><Pitch><Step>D</Step>
        <Accidental></Accidental><Octave>3</Octave></Pitch></Property><Property name="Midi"><Number>38</Number>
        </Property></Properties></Note>)"), guitar(true));
    EXPECT_EQ(drum.find("writtenPitch"), drum.end()) << "a drum note has a place, not a letter";
}

TEST(GpifNote, SecondNoteOfOnePitchTakesTheNextFreeStringAndTiesFollowTheirFret)
{
    // Both notes go through one run, so the first one's string 2 is taken. The second moves to
    // string 3, where 60 - 55 gives fret 5.
    NoteRun run;
    EXPECT_EQ(placeOf(run.convert(noteElement("Midi=60"), guitar())), std::make_pair(2, 1));
    EXPECT_EQ(placeOf(run.convert(noteElement("Midi=60"), guitar())), std::make_pair(3, 5));

    // Without the earlier note this pitch would go to string 2. A tie looks for the string that
    // already sounds it: string 3 at fret 5 is 55 + 5 = 60.
    NoteRun tie;
    tie.stringFrets[3] = 5;
    EXPECT_EQ(placeOf(tie.convert(noteElement("Midi=60", "<Tie destination=\"true\"/>"), guitar())), std::make_pair(3, 5));

    // The file's string 2 is string 4 here. The tie gives no fret, so it takes the 7 last played
    // on that string.
    NoteRun fretted;
    fretted.stringFrets[4] = 7;
    const Json tied = fretted.convert(noteElement("String=2", "<Tie destination=\"true\"/>"), guitar());
    EXPECT_EQ(placeOf(tied), std::make_pair(4, 7));
    EXPECT_EQ(tied["type"]["value"], 2);
}

TEST(GpifNote, DrumArticulationsAndRefusals)
{
    NoteRun run;
    // The articulation number is an index from 0 into this list, so 3 picks 42.
    run.articulations = {35, 36, 37, 42, 44};
    EXPECT_EQ(run.convert(noteElement("String=0", "<InstrumentArticulation>3</InstrumentArticulation>"), guitar(true))["value"], 42);
    // A version 7 snare rim shot is entered as key 91 and sounds the snare's 38: the output key is played.
    run.articulations = {38, 37, 38};
    EXPECT_EQ(run.convert(noteElement("String=0 Midi=91 Fret=91", "<InstrumentArticulation>2</InstrumentArticulation>"),
                          guitar(true))["value"],
              38);
    // Index 7 is past the three entries, so the note falls back to its Midi property.
    EXPECT_EQ(run.convert(noteElement("String=0 Midi=39", "<InstrumentArticulation>7</InstrumentArticulation>"),
                          guitar(true))["value"],
              39);
    EXPECT_EQ(errorOf([&] { run.convert(noteElement("String=0"), guitar(true)); }), "Invalid percussion MIDI note");
    // Six strings allow 0 to 5, so 6 is refused on a fretted track.
    EXPECT_EQ(errorOf([&] { run.convert(noteElement("String=6 Fret=0"), guitar()); }), "GPIF note uses an invalid string");
    EXPECT_EQ(errorOf([&] { run.convert(noteElement("String=0 Fret=256"), guitar()); }), "GPIF note has an invalid fret");
    // A drum note with an impossible string goes to the sixth line instead of being refused. The
    // value is the lowest 32-bit integer, for which 6 - n would overflow if it were computed
    // without a range check.
    EXPECT_EQ(placeOf(run.convert(noteElement("String=-2147483648 Fret=0"), guitar(true))), std::make_pair(6, 0));
}

TEST(GpifNote, EffectsFromChildrenAndProperties)
{
    NoteRun run;
    // Slide and Accent are sets of bits: 18 is 2 + 16 and gives two slides, 9 is 1 + 8 and gives
    // staccato and an accent but no heavy accent.
    const Json note = run.convert(
        noteElement("String=0 Fret=5 Slide=18 PalmMuted Muted",
                    "<Tie destination=\"true\"/><LetRing/><AntiAccent>Normal</AntiAccent><Vibrato>Slight</Vibrato>"
                    "<Accent>9</Accent><LeftFingering>A</LeftFingering><RightFingering>x</RightFingering><Trill>47</Trill>"),
        guitar(), 63);
    const Json& effect = note["effect"];
    // The note is both a tie destination and muted. Muted wins with type 3, where a plain tie has
    // type 2.
    EXPECT_EQ(note["type"]["value"], 3);
    EXPECT_EQ(note["velocity"], 63);
    EXPECT_EQ(note["durationPercent"], 0.5);
    EXPECT_EQ(effect["letRing"], true);
    EXPECT_EQ(effect["ghostNote"], true);
    EXPECT_EQ(effect["vibrato"], true);
    EXPECT_EQ(effect["staccato"], true);
    EXPECT_EQ(effect["accentuatedNote"], true);
    EXPECT_EQ(effect["heavyAccentuatedNote"], false);
    // Finger "A" is stored as 3. The unknown "x" on the other hand becomes -1, without an error.
    EXPECT_EQ(effect["leftHandFinger"]["value"], 3);
    EXPECT_EQ(effect["rightHandFinger"]["value"], -1);
    EXPECT_EQ(effect["slides"], Json::array({Json{{"$enum", "SlideType"}, {"value", 2}}, Json{{"$enum", "SlideType"}, {"value", -1}}}));
    // The trill is written as a pitch and stored as a fret on the note's own string: 47 - 40 = 7.
    // Below, a trill to 30 would need a negative fret and is dropped.
    EXPECT_EQ(effect["trill"]["fret"], 7);
    EXPECT_EQ(effect["trill"]["duration"]["value"], 16);
    EXPECT_TRUE(effect["harmonic"].is_null());
    EXPECT_EQ(effect["palmMute"], true);
    EXPECT_EQ(effect["hammer"], false);

    NoteRun lowTrill;
    EXPECT_TRUE(lowTrill.convert(noteElement("String=0 Fret=5", "<Trill>30</Trill>"), guitar())["effect"]["trill"].is_null());
}

TEST(GpifNote, HarmonicKinds)
{
    // The kind is recognised in lower case too, as "tap" and "semi" show. The harmonic fret is an
    // unreadable "x" throughout, so the checks on fret and octave below rest on the fallback of
    // 12.
    struct Case {
        const char* kind;
        int type;
    } cases[] = {{"Natural", 1}, {"Artificial", 2}, {"tap", 3}, {"Pinch", 4}, {"semi", 5}};
    for (const Case& c : cases) {
        NoteRun run;
        const GpifNode node = element(QStringLiteral(R"(<Note><Properties>
            <Property name="String"><String>0</String></Property><Property name="Fret"><Fret>5</Fret></Property>
            <Property name="HarmonicType"><HType>%1</HType></Property>
            <Property name="HarmonicFret"><HFret>x</HFret></Property></Properties></Note>)").arg(c.kind));
        // Held by value: the converted note is a temporary, and a reference into it would dangle
        // after this line.
        const Json harmonic = run.convert(node, guitar())["effect"]["harmonic"];
        EXPECT_EQ(harmonic["type"], c.type) << c.kind;
        if (c.type == 3) {
            EXPECT_EQ(harmonic["fret"], 17) << "12 frets above the fretted 5";
        }
        if (c.type == 2) {
            EXPECT_EQ(harmonic["octave"]["value"], 1);
        }
    }
}

// The harmonic's fret counts from the fretted note; the note then sounds that partial of the fretted pitch.
TEST(GpifNote, ArtificialHarmonicsSoundThePartialOfTheirFret)
{
    // Fret 12 touches the 2nd partial, one octave up: A again. Fret 7 gives the 3rd, 19 semitones
    // up, which is one octave and E. Fret 3.2 gives the 6th, 31 semitones, two octaves and E. Fret
    // 24 touches the same 4th partial as fret 5.
    struct Case {
        const char* fret;
        int pitchClass; // of the sounding note, fretted A (57) on the third string
        int octave;
    } cases[] = {{"12.000000", 9, 1}, {"7", 4, 1}, {"5.000000", 9, 2}, {"3.2", 4, 2}, {"2.4", 9, 3}, {"24", 9, 2}};
    for (const Case& c : cases) {
        NoteRun run;
        const GpifNode node = element(QStringLiteral(R"(<Note><Properties>
            <Property name="String"><String>3</String></Property><Property name="Fret"><Fret>2</Fret></Property>
            <Property name="HarmonicType"><HType>Artificial</HType></Property>
            <Property name="HarmonicFret"><HFret>%1</HFret></Property></Properties></Note>)").arg(c.fret));
        const Json harmonic = run.convert(node, guitar())["effect"]["harmonic"];
        EXPECT_EQ(harmonic["pitch"]["value"], c.pitchClass) << c.fret;
        EXPECT_EQ(harmonic["octave"]["value"], c.octave) << c.fret;
    }
}

TEST(GpifNote, NoteLimitStopsTheImport)
{
    NoteRun run;
    // The counter is set to the limit by hand, so a single further note is enough to pass it.
    run.context.noteCount = 4000000;
    EXPECT_EQ(errorOf([&] { run.convert(noteElement("String=0 Fret=0"), guitar()); }), "GPIF note limit exceeded");
}
