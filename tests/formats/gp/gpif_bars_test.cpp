/*
 * Builds small GPIF scores from XML fragments, imports them and checks where bars, voices, beats
 * and automations end up in a track's measures. A test overwrites some fields of a GpifScoreText
 * and leaves the others at their defaults, then calls import() for the JSON document or error()
 * for the message of a refused score. The fragments are tied together by ids: master bars name
 * bars, bars name voices, voices name beats, and beats name a rhythm and notes. A replaced
 * fragment must therefore keep the ids that the remaining ones still use.
 */
#include "formats/gp/gpif_test_score.h"

#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::gp::test;

namespace {

// An automation picks one of these sounds by its path, name and role joined with semicolons, as in
// "P;Dist;R". Clean has an MSB of 3, which is expected back as bank 3; Dist has none and is
// expected with bank 0. Clean stands first, and the cases below without a change at the start
// expect the track to begin with it.
const QString soundsAndAutomations = "<Sounds><Sound><Path>P</Path><Name>Clean</Name><Role>R</Role>"
                                     "<MIDI><Program>27</Program><MSB>3</MSB></MIDI></Sound>"
                                     "<Sound><Path>P</Path><Name>Dist</Name><Role>R</Role><MIDI><Program>30</Program></MIDI></Sound>"
                                     "</Sounds>";

// The bar counts from 0, while notices and errors count from 1. The position is a fraction of the
// bar: 0.75 of a bar of 3840 ticks is 2880 ticks after its start.
QString soundAutomation(const QString& bar, const QString& position, const QString& value)
{
    // The arg() overload with several strings fills all places in one pass, so a percent sign
    // inside a value would not be taken for another place.
    return QStringLiteral("<Automation><Type>Sound</Type><Bar>%1</Bar><Position>%2</Position><Value>%3</Value></Automation>")
        .arg(bar, position, value);
}

// Both master bars name bar 0, so the same two beats are imported twice, once per measure. Beat 1
// has no notes and so is a rest.
GpifScoreText withAutomations(const QString& automations)
{
    GpifScoreText score;
    score.tracks = guitarTrack("0", soundsAndAutomations + "<Automations>" + automations + "</Automations>");
    score.masterBars = "<MasterBar><Bars>0</Bars></MasterBar><MasterBar><Bars>0</Bars></MasterBar>";
    score.rhythms = "<Rhythm id=\"0\"><NoteValue>Half</NoteValue><AugmentationDot count=\"1\"/></Rhythm>"
                    "<Rhythm id=\"1\"><NoteValue>Quarter</NoteValue></Rhythm>";
    score.beats = "<Beat id=\"0\"><Rhythm ref=\"0\"/><Notes>0</Notes></Beat><Beat id=\"1\"><Rhythm ref=\"1\"/></Beat>";
    score.voices = "<Voice id=\"0\"><Beats>0 1</Beats></Voice>";
    return score;
}

}

TEST(GpifBars, MissingBarsAndVoicesLeaveEmptySlots)
{
    GpifScoreText score;
    // An id of -1 stands for a bar that is not there. It must still give a measure, or the second
    // bar would move to index 0 and lose its match with header 1.
    score.masterBars = "<MasterBar><Bars>-1</Bars></MasterBar><MasterBar><Bars>0</Bars></MasterBar>";
    score.bars = "<Bar id=\"0\"><Clef>F4</Clef><Voices>0 -1 -1 -1</Voices></Bar>";
    const Json track = score.import()["song"]["tracks"][0];
    ASSERT_EQ(track["measures"].size(), 2u);
    EXPECT_EQ(track["measures"][0]["headerIndex"], 0);
    EXPECT_EQ(track["measures"][1]["headerIndex"], 1);
    // Even the absent bar has a first voice to index, only without beats, and so does a voice
    // given as -1 in the second bar.
    EXPECT_TRUE(track["measures"][0]["voices"][0]["beats"].empty());
    EXPECT_EQ(track["measures"][1]["voices"][0]["beats"].size(), 1u);
    EXPECT_TRUE(track["measures"][1]["voices"][1]["beats"].empty());
    // Only the first bar's clef counts.
    EXPECT_EQ(track["clefTranspose"], 0);

    GpifScoreText bass;
    bass.bars = "<Bar id=\"0\"><Clef>F4</Clef><Voices>0</Voices></Bar>";
    EXPECT_EQ(bass.import()["song"]["tracks"][0]["clefTransposeSecondary"], 12);
}

TEST(GpifBars, GraceBeatsAttachOnlyToTheNextBeatInTheirBar)
{
    GpifScoreText score;
    score.rhythms = "<Rhythm id=\"0\"><NoteValue>Quarter</NoteValue></Rhythm>";
    score.beats = "<Beat id=\"0\"><Rhythm ref=\"0\"/><Notes>0</Notes></Beat>"
                  "<Beat id=\"1\"><GraceNotes>BeforeBeat</GraceNotes><Rhythm ref=\"0\"/><Notes>1</Notes></Beat>"
                  "<Beat id=\"2\"><GraceNotes>OnBeat</GraceNotes><Rhythm ref=\"0\"/><Notes>2</Notes></Beat>";
    // Added to the default notes, not put in their place, because beat 0 still refers to note 0.
    score.notes += "<Note id=\"1\"><Properties><Property name=\"String\"><String>0</String></Property>"
                   "<Property name=\"Fret\"><Fret>1</Fret></Property></Properties></Note>"
                   "<Note id=\"2\"><Properties><Property name=\"String\"><String>0</String></Property>"
                   "<Property name=\"Fret\"><Fret>2</Fret></Property><Property name=\"Muted\"><Enable/></Property></Properties></Note>";
    // Two grace beats precede beat 0. Neither becomes a beat of its own, so index 0 is beat 0, and
    // the grace nearest to it wins: fret 2, muted and on the beat.
    score.voices = "<Voice id=\"0\"><Beats>1 2 0</Beats></Voice>";
    const Json grace = score.import()["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"][0]["effect"]["grace"];
    EXPECT_EQ(grace["fret"], 2);
    EXPECT_EQ(grace["isDead"], true);
    EXPECT_EQ(grace["isOnBeat"], true);

    // With the order turned round, no beat follows the grace in its bar, and the whole import is
    // refused.
    score.voices = "<Voice id=\"0\"><Beats>0 1</Beats></Voice>";
    EXPECT_EQ(score.error(), "Grace notes lead into no note in track 1 (\"Guitar\"), bar\u00A01; this program writes a grace "
                             "note only before the note it leads into.");
}

TEST(GpifBars, AGraceNoteWrittenSlidingLeadsIntoItsNoteWithASlide)
{
    // A grace note before a quarter note on the same string, its "Slide" flags as below: a shift or legato slide
    // goes on into the note the grace leads into, a slide out of it or none leaves the grace note struck alone.
    struct Case {
        const char* name;
        const char* slide;
        int transition;
    };
    const Case cases[] = {
        {"shift slide", "<Property name=\"Slide\"><Flags>1</Flags></Property>", 1},
        {"legato slide", "<Property name=\"Slide\"><Flags>2</Flags></Property>", 1},
        {"slide out downwards", "<Property name=\"Slide\"><Flags>4</Flags></Property>", 0},
        {"no slide", "", 0},
    };
    for (const Case& c : cases) {
        GpifScoreText score;
        score.rhythms = "<Rhythm id=\"0\"><NoteValue>Quarter</NoteValue></Rhythm>";
        score.beats = "<Beat id=\"0\"><Rhythm ref=\"0\"/><Notes>0</Notes></Beat>"
                      "<Beat id=\"1\"><GraceNotes>BeforeBeat</GraceNotes><Rhythm ref=\"0\"/><Notes>1</Notes></Beat>";
        score.notes += QStringLiteral("<Note id=\"1\"><Properties><Property name=\"String\"><String>0</String></Property>"
                                      "<Property name=\"Fret\"><Fret>2</Fret></Property>%1</Properties></Note>")
                           .arg(QString::fromUtf8(c.slide));
        score.voices = "<Voice id=\"0\"><Beats>1 0</Beats></Voice>";
        const Json grace = score.import()["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"][0]["effect"]["grace"];
        // Fret 2 comes from the grace note, so this shows that it was attached at all, also in the
        // rows that expect transition 0.
        EXPECT_EQ(grace["fret"], 2) << c.name;
        EXPECT_EQ(grace["transition"]["value"], c.transition) << c.name;
    }
}

// Each bar holds a dotted half note and a quarter rest: beats start at ticks 960 and 3840, then 4800 and 7680. A
// change of sound is heard from the next note struck, so one inside a note or a rest comes with the next beat.
TEST(GpifBars, InstrumentChangesStartTheTrackOrComeWithTheirBeat)
{
    struct Change {
        int bar;
        int beat;
        int program;
        // Comparing the two vectors of changes below needs this operator.
        bool operator==(const Change&) const = default;
    };
    const std::string moved = "Instrument changes of track 1 (\"Guitar\") that fell between beats now come with the "
                              "next beat";
    // Traced through the ticks: 0.5 in bar 2 is 4800 + 1920 = 6720, inside the dotted half, so the
    // change moves to the rest at 7680. 0.875 in bar 1 is 960 + 3360 = 4320, inside the rest, so
    // it moves to bar 2 at 4800. 0.875 in bar 2 is 8160, with no beat after it. A start of
    // -0.03125 is 120 ticks before the first beat and sets the track's own instrument.
    struct Case {
        const char* name;
        QString automations;
        int instrument;
        int bank;
        std::vector<Change> changes;
        std::vector<std::string> notices;
    } cases[] = {
        {"at the very start", soundAutomation("0", "0", "P;Clean;R"), 27, 3, {}, {}},
        {"a thirty-second before the first beat", soundAutomation("0", "-0.03125", "P;Dist;R"), 30, 0, {}, {}},
        {"on the rest of bar 2, an unknown sound ignored",
         soundAutomation("1", "0.75", " P;Dist;R ") + soundAutomation("1", "0.5", "none"), 27, 3, {{1, 1, 30}}, {}},
        {"inside the dotted half of bar 2", soundAutomation("1", "0.5", "P;Dist;R"), 27, 3, {{1, 1, 30}},
         {moved + " (bar\u00A02)."}},
        {"inside the rest of bar 1", soundAutomation("0", "0.875", "P;Dist;R"), 27, 3, {{1, 0, 30}},
         {moved + " (bar\u00A01)."}},
        {"inside the last rest", soundAutomation("1", "0.875", "P;Dist;R"), 27, 3, {},
         {"Instrument changes of track 1 (\"Guitar\") with no note after them were left out (bar\u00A02)."}},
    };
    for (const Case& c : cases) {
        const Json document = withAutomations(c.automations).import();
        const Json& track = document["song"]["tracks"][0];
        EXPECT_EQ(track["channel"]["instrument"], c.instrument) << c.name;
        EXPECT_EQ(track["channel"]["bank"], c.bank) << c.name;
        std::vector<Change> changes;
        for (std::size_t bar = 0; bar < track["measures"].size(); ++bar) {
            const Json& beats = track["measures"][bar]["voices"][0]["beats"];
            for (std::size_t beat = 0; beat < beats.size(); ++beat) {
                const Json& change = beats[beat]["effect"]["mixTableChange"];
                // A beat without a change holds null here, not an object.
                if (change.is_object())
                    changes.push_back({int(bar), int(beat), change["instrument"]["value"].get<int>()});
            }
        }
        EXPECT_TRUE(changes == c.changes) << c.name;
        // The key may be absent when there is nothing to report; the empty array given as default
        // then equals the empty list of expected notices.
        EXPECT_EQ(document.value("importNotices", Json::array()), Json(c.notices)) << c.name;
    }
    // The score has bars 0 and 1, so bar 2 is out of range. That refuses the import, whereas an
    // unknown sound name is just passed over.
    EXPECT_EQ(withAutomations(soundAutomation("2", "0", "P;Dist;R")).error(), "Invalid GPIF instrument event");
}

// A change of sound in a bar whose first voice rests comes with a beat of the second voice at its tick.
TEST(GpifBars, InstrumentChangeLandsOnTheSecondVoice)
{
    // Half of the bar is tick 960 + 1920 = 2880. In the first voice that lies inside the dotted
    // half, but the second voice, made of two halves, has a beat starting exactly there.
    GpifScoreText score = withAutomations(soundAutomation("0", "0.5", "P;Dist;R"));
    score.masterBars = "<MasterBar><Bars>0</Bars></MasterBar>";
    score.bars = "<Bar id=\"0\"><Voices>0 1</Voices></Bar>";
    score.voices = "<Voice id=\"0\"><Beats>0 1</Beats></Voice><Voice id=\"1\"><Beats>2 2</Beats></Voice>";
    // Beat and rhythm 2 are added to those of withAutomations(), which the first voice still uses.
    score.beats += "<Beat id=\"2\"><Rhythm ref=\"2\"/><Notes>0</Notes></Beat>";
    score.rhythms += "<Rhythm id=\"2\"><NoteValue>Half</NoteValue></Rhythm>";
    const Json document = score.import();
    const Json& voices = document["song"]["tracks"][0]["measures"][0]["voices"];
    EXPECT_TRUE(voices[0]["beats"][0]["effect"]["mixTableChange"].is_null());
    EXPECT_EQ(voices[1]["beats"][1]["effect"]["mixTableChange"]["instrument"]["value"], 30);
    // The change met a beat at its own tick and was not moved, so there is nothing to report.
    EXPECT_FALSE(document.contains("importNotices"));
}

TEST(GpifBars, TempoEventAfterAnOnBeatGraceLandsWithoutOffset)
{
    GpifScoreText score;
    // A position of 0.03125 is 1/32 of the bar, 120 of 3840 ticks, which is exactly the length of
    // the 32nd grace beat. The tempo must land on the whole note that follows the grace, with no
    // _gpifOffset left over.
    score.masterTrack = "<Tracks>0</Tracks><Automations><Automation><Type>Tempo</Type><Bar>0</Bar>"
                        "<Position>0.03125</Position><Value>100</Value></Automation></Automations>";
    score.rhythms = "<Rhythm id=\"0\"><NoteValue>Whole</NoteValue></Rhythm><Rhythm id=\"1\"><NoteValue>32nd</NoteValue></Rhythm>";
    score.beats = "<Beat id=\"0\"><Rhythm ref=\"0\"/><Notes>0</Notes></Beat>"
                  "<Beat id=\"1\"><GraceNotes>OnBeat</GraceNotes><Rhythm ref=\"1\"/><Notes>0</Notes></Beat>";
    score.voices = "<Voice id=\"0\"><Beats>1 0</Beats></Voice>";
    const Json change = score.import()["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["effect"]["mixTableChange"];
    EXPECT_EQ(change["tempo"]["value"], 100);
    EXPECT_FALSE(change.contains("_gpifOffset"));
}

TEST(GpifBars, RepeatedBeatIdsStopAtTheScoresLimits)
{
    GpifScoreText longVoice;
    longVoice.rhythms = "<Rhythm id=\"0\"><NoteValue>128th</NoteValue></Rhythm>";
    // One beat id may be listed many times, so the limit has to count references and not distinct
    // beats. The expected message is the one about the count, although 4097 beats of 30 ticks also
    // far outrun the bar.
    longVoice.voices = "<Voice id=\"0\"><Beats>" + QString("0 ").repeated(4097) + "</Beats></Voice>";
    EXPECT_EQ(longVoice.error(), "Too many beats in bar");

    GpifScoreText crowdedBeat;
    // The same holds for notes: 17 references to a single note are too many.
    crowdedBeat.beats = "<Beat id=\"0\"><Rhythm ref=\"0\"/><Notes>" + QString("0 ").repeated(17) + "</Notes></Beat>";
    EXPECT_EQ(crowdedBeat.error(), "Too many notes in beat");
}
