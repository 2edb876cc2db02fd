/*
 * Checks how one GPIF beat element becomes a beat in the program's JSON, without a whole score
 * around it. BeatRun wraps XML fragments in a minimal document, reads it into a context and
 * indexes it; convert() then hands the context, a six-string track and the running velocity to
 * convertGpifBeat. Tests may change the context or the velocity between those two steps, to stand
 * for what came before the beat. Refusals are compared by their message through errorOf.
 */
#include "formats/gp/gpif_convert.h"
#include "tests/common/error_text.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <functional>

using namespace tesk;
using namespace tesk::gp;

namespace {

// A context whose only rhythm is "0", its only note "0" (string 0, fret 2) and "1" (string 2, fret 0), and whose
// only beat is the given element.
struct BeatRun {
    GpifContext context;
    // Carried into the conversion and written back by it: a dynamic on the beat replaces the
    // value, so a test can set it before convert() and read it afterwards.
    int velocity = 95;
    StringFrets stringFrets;

    BeatRun(const QString& rhythm, const QString& beat)
    {
        const QString xml = "<GPIF><Rhythms><Rhythm id=\"0\">" + rhythm + "</Rhythm></Rhythms>"
            "<Notes><Note id=\"0\"><Properties><Property name=\"String\"><String>0</String></Property>"
            "<Property name=\"Fret\"><Fret>2</Fret></Property></Properties></Note>"
            "<Note id=\"1\"><Properties><Property name=\"String\"><String>2</String></Property>"
            "<Property name=\"Fret\"><Fret>0</Fret></Property></Properties></Note></Notes>"
            "<Beats><Beat id=\"0\"><Rhythm ref=\"0\"/>" + beat + "</Beat></Beats></GPIF>";
        QXmlStreamReader reader(xml);
        std::int64_t count = 0;
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement)
                context.root = readGpifElement(reader, 0, count);
        }
        // Has to follow the parsing loop, because the references that convert() looks up are found
        // through the tree stored in context.root.
        buildGpifIndex(context);
    }

    Json convert()
    {
        Json track = gpifTemplate("Track");
        track["strings"] = Json::array();
        // The size is read before the entry is appended, so the numbers run from 1 for pitch 64 to
        // 6 for pitch 40. GPIF strings count from the other end: its string 0 becomes number 6,
        // its string 2 number 4.
        for (const int pitch : {64, 59, 55, 50, 45, 40})
            track["strings"].push_back({{"number", track["strings"].size() + 1}, {"value", pitch}});
        track["offset"] = 0;
        track["isPercussionTrack"] = false;
        Json beat;
        convertGpifBeat(beat, context, gpifReference(context, "Beats", "0"), track, 960, velocity, stringFrets, {});
        return beat;
    }
};

}

TEST(GpifBeat, RhythmsBecomeDurationsInTheirNormalTime)
{
    // Ticks count 960 to a quarter. Five eighths in the time of two last 480 * 2 / 5 = 192 each,
    // the same as sixteenths at 5:4, 240 * 4 / 5. Two dots multiply by 7/4 and are written as the
    // tuplet 4:7 with isDotted false; with a triplet on top, 7/4 * 2/3 gives 14/12, so 480 becomes
    // 560. A 256th is a 128th at 2:1, 30 / 2 = 15.
    struct Case {
        const char* name;
        QString rhythm;
        int value;
        bool dotted;
        int enters, times, ticks;
    } cases[] = {
        {"quarter triplet", "<NoteValue>Quarter</NoteValue><PrimaryTuplet num=\"3\" den=\"2\"/>", 4, false, 3, 2, 640},
        {"five eighths in two", "<NoteValue>Eighth</NoteValue><PrimaryTuplet num=\"5\" den=\"2\"/>", 16, false, 5, 4, 192},
        {"three sixteenths in four", "<NoteValue>16th</NoteValue><PrimaryTuplet num=\"3\" den=\"4\"/>", 8, false, 3, 2, 320},
        {"unusual duplet written as read", "<NoteValue>Eighth</NoteValue><PrimaryTuplet num=\"2\" den=\"3\"/>", 8, false, 2, 3, 720},
        {"dotted quarter", "<NoteValue>Quarter</NoteValue><AugmentationDot count=\"1\"/>", 4, true, 1, 1, 1440},
        {"double dotted quarter", "<NoteValue>Quarter</NoteValue><AugmentationDot count=\"2\"/>", 4, false, 4, 7, 1680},
        {"three dots count as two", "<NoteValue>Quarter</NoteValue><AugmentationDot count=\"3\"/>", 4, false, 4, 7, 1680},
        {"double dotted eighth triplet", "<NoteValue>Eighth</NoteValue><AugmentationDot count=\"2\"/><PrimaryTuplet num=\"3\" den=\"2\"/>", 8, false, 12, 14, 560},
        {"256th", "<NoteValue>256th</NoteValue>", 128, false, 2, 1, 15},
        {"whole", "<NoteValue>Whole</NoteValue>", 1, false, 1, 1, 3840},
    };
    for (const Case& c : cases) {
        BeatRun run(c.rhythm, "");
        const Json beat = run.convert();
        const Json& duration = beat["duration"];
        EXPECT_EQ(duration["value"], c.value) << c.name;
        EXPECT_EQ(duration["isDotted"], c.dotted) << c.name;
        EXPECT_EQ(duration["tuplet"]["enters"], c.enters) << c.name;
        EXPECT_EQ(duration["tuplet"]["times"], c.times) << c.name;
        EXPECT_EQ(gpifDurationTicks(duration), c.ticks) << c.name;
        // The beat has no Notes element, so it comes out as a rest, status 2, but still with its
        // full duration.
        EXPECT_EQ(beat["status"]["value"], 2) << c.name;
        EXPECT_EQ(beat["start"], 960);
    }
}

TEST(GpifBeat, RhythmsThatCannotBeRepresentedAreRefused)
{
    // Note values are matched with their case, so "quarter" is unknown. A zero or a 129 in the
    // tuplet is rejected as invalid, while 65:64 on a 256th gets past that check and fails later,
    // when no duration and tuplet can express it.
    struct Case {
        QString rhythm;
        const char* message;
    } cases[] = {
        {"<NoteValue>quarter</NoteValue>", "Unsupported GPIF rhythm: quarter"},
        {"<NoteValue>Quarter</NoteValue><PrimaryTuplet num=\"0\" den=\"2\"/>", "Invalid GPIF tuplet"},
        {"<NoteValue>Quarter</NoteValue><PrimaryTuplet num=\"3\" den=\"129\"/>", "Invalid GPIF tuplet"},
        {"<NoteValue>256th</NoteValue><PrimaryTuplet num=\"65\" den=\"64\"/>", "GPIF rhythm cannot be represented"},
    };
    for (const Case& c : cases) {
        BeatRun run(c.rhythm, "");
        EXPECT_EQ(errorOf([&] { run.convert(); }), c.message);
    }
    Json zero = gpifTemplate("Duration");
    // A duration value of zero must not end in a division by zero; the length comes out as one
    // tick instead.
    zero["value"] = 0;
    EXPECT_EQ(gpifDurationTicks(zero), 1);
}

TEST(GpifBeat, NotesInStringOrderWithTheVoiceDynamic)
{
    // The file lists the note on its string 0 first, but the result is ordered by string number,
    // so string 4 comes before string 6.
    BeatRun run("<NoteValue>Quarter</NoteValue>", "<Notes>0 1</Notes><Dynamic>MF</Dynamic>");
    const Json beat = run.convert();
    ASSERT_EQ(beat["notes"].size(), 2u);
    EXPECT_EQ(beat["notes"][0]["string"], 4);
    EXPECT_EQ(beat["notes"][1]["string"], 6);
    EXPECT_EQ(beat["notes"][0]["velocity"], 79);
    EXPECT_EQ(run.velocity, 79);
    EXPECT_EQ(beat["status"]["value"], 1);

    // Lower case "mf" is not taken as a dynamic, so the note keeps the velocity carried in from
    // earlier beats, here 111.
    BeatRun lower("<NoteValue>Quarter</NoteValue>", "<Notes>0</Notes><Dynamic>mf</Dynamic>");
    lower.velocity = 111;
    EXPECT_EQ(lower.convert()["notes"][0]["velocity"], 111);
}

TEST(GpifBeat, BeatEffectsAndMarks)
{
    BeatRun run("<NoteValue>Quarter</NoteValue>",
                "<Notes>0 1</Notes><FreeText></FreeText><Fadding>FadeIn</Fadding><Arpeggio>Down</Arpeggio>"
                "<Tremolo>1/8</Tremolo><UserTransposedPitchStemOrientation>Downward</UserTransposedPitchStemOrientation>"
                "<Ottavia>15mb</Ottavia><Chord>7</Chord>"
                "<Properties><Property name=\"PickStroke\"><Direction>Up</Direction></Property>"
                "<Property name=\"Popped\"><Enable/></Property><Property name=\"Tapped\"><Enable/></Property>"
                "<Property name=\"VibratoWTremBar\"><Strength>Wide</Strength></Property>"
                "<Property name=\"Brush\"><Direction>Up</Direction></Property>"
                "<Property name=\"Rasgueado\"><Rasgueado>ami_1</Rasgueado></Property></Properties>");
    // The XML has no chord collection, so the chord is added by hand under the id that the beat's
    // Chord element names.
    run.context.chords["7"] = Json{{"name", "Am"}};
    const Json beat = run.convert();
    const Json& effect = beat["effect"];
    EXPECT_EQ(beat["text"], "");
    EXPECT_EQ(effect["fadeIn"], true);
    EXPECT_EQ(effect["hasRasgueado"], true);
    EXPECT_EQ(effect["pickStroke"]["value"], 1);
    EXPECT_EQ(effect["slapEffect"]["value"], 3);
    EXPECT_EQ(effect["vibrato"], true);
    // The beat has both an Arpeggio going down and a Brush going up; the Brush decides the
    // direction. Without a Brush, the second run below takes the Arpeggio and gets 2.
    EXPECT_EQ(effect["stroke"]["direction"]["value"], 1);
    EXPECT_EQ(effect["stroke"]["value"], 16);
    EXPECT_EQ(effect["chord"]["name"], "Am");
    EXPECT_EQ(beat["display"]["beamDirection"]["value"], 2);
    EXPECT_EQ(beat["octave"]["value"], 4);
    // The tremolo belongs to the beat in the file but to the notes in the result, so both notes
    // must carry it. 1/8 is a fraction of a quarter: 4 * 8 = 32.
    for (const Json& note : beat["notes"])
        EXPECT_EQ(note["effect"]["tremoloPicking"]["duration"]["value"], 32);

    // A chord id that is not in the context leaves the chord null rather than failing. The text is
    // null too, unlike the empty string that an empty FreeText gives above.
    BeatRun plain("<NoteValue>Quarter</NoteValue>", "<Arpeggio>Down</Arpeggio><Chord>missing</Chord>");
    const Json rest = plain.convert();
    EXPECT_TRUE(rest["text"].is_null());
    EXPECT_TRUE(rest["effect"]["chord"].is_null());
    EXPECT_EQ(rest["effect"]["stroke"]["direction"]["value"], 2);
    EXPECT_EQ(rest["effect"]["pickStroke"]["value"], 0);
    EXPECT_EQ(rest["effect"]["hasRasgueado"], false);
}

TEST(GpifBeat, BeatLimitStopsTheImport)
{
    BeatRun run("<NoteValue>Quarter</NoteValue>", "");
    // The count lives in the context and so spans the beats converted with it; presetting it
    // reaches the limit without converting two million beats.
    run.context.beatCount = 2000000;
    EXPECT_EQ(errorOf([&] { run.convert(); }), "GPIF beat limit exceeded");
}

TEST(GpifBeat, FreshMixTableChangeCarriesAWah)
{
    Json change;
    // Starts from a null Json, so the function has to build the object itself, including the wah
    // entry with -1 for no value.
    freshMixTableChange(change);
    EXPECT_EQ(change["$type"], "MixTableChange");
    EXPECT_EQ(change["wah"]["value"], -1);
    EXPECT_EQ(change["wah"]["display"], false);
}
