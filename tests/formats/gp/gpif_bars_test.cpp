#include "formats/gp/gpif_test_score.h"

#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::gp::test;

namespace {

const QString soundsAndAutomations = "<Sounds><Sound><Path>P</Path><Name>Clean</Name><Role>R</Role>"
                                     "<MIDI><Program>27</Program><MSB>3</MSB></MIDI></Sound>"
                                     "<Sound><Path>P</Path><Name>Dist</Name><Role>R</Role><MIDI><Program>30</Program></MIDI></Sound>"
                                     "</Sounds>";

QString soundAutomation(const QString& bar, const QString& position, const QString& value)
{
    return QStringLiteral("<Automation><Type>Sound</Type><Bar>%1</Bar><Position>%2</Position><Value>%3</Value></Automation>")
        .arg(bar, position, value);
}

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
    score.masterBars = "<MasterBar><Bars>-1</Bars></MasterBar><MasterBar><Bars>0</Bars></MasterBar>";
    score.bars = "<Bar id=\"0\"><Clef>F4</Clef><Voices>0 -1 -1 -1</Voices></Bar>";
    const Json track = score.import()["song"]["tracks"][0];
    ASSERT_EQ(track["measures"].size(), 2u);
    EXPECT_EQ(track["measures"][0]["headerIndex"], 0);
    EXPECT_EQ(track["measures"][1]["headerIndex"], 1);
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
    score.notes += "<Note id=\"1\"><Properties><Property name=\"String\"><String>0</String></Property>"
                   "<Property name=\"Fret\"><Fret>1</Fret></Property></Properties></Note>"
                   "<Note id=\"2\"><Properties><Property name=\"String\"><String>0</String></Property>"
                   "<Property name=\"Fret\"><Fret>2</Fret></Property><Property name=\"Muted\"><Enable/></Property></Properties></Note>";
    score.voices = "<Voice id=\"0\"><Beats>1 2 0</Beats></Voice>";
    const Json grace = score.import()["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"][0]["effect"]["grace"];
    EXPECT_EQ(grace["fret"], 2);
    EXPECT_EQ(grace["isDead"], true);
    EXPECT_EQ(grace["isOnBeat"], true);

    score.voices = "<Voice id=\"0\"><Beats>0 1</Beats></Voice>";
    EXPECT_EQ(score.error(), "Unattached GPIF grace note");
}

TEST(GpifBars, InstrumentChangesAtTheStartOrOnABeat)
{
    const Json start = withAutomations(soundAutomation("0", "0", "P;Clean;R")).import()["song"]["tracks"][0];
    EXPECT_EQ(start["channel"]["instrument"], 27);
    EXPECT_EQ(start["channel"]["bank"], 3);
    EXPECT_TRUE(start["measures"][0]["voices"][0]["beats"][0]["effect"]["mixTableChange"].is_null());

    const Json onBeat = withAutomations(soundAutomation("1", "0.75", " P;Dist;R ") + soundAutomation("1", "0.5", "none"))
                            .import()["song"]["tracks"][0];
    const Json& change = onBeat["measures"][1]["voices"][0]["beats"][1]["effect"]["mixTableChange"];
    EXPECT_EQ(change["instrument"]["value"], 30);
    EXPECT_EQ(change["wah"]["value"], -1);

    EXPECT_EQ(withAutomations(soundAutomation("1", "0.5", "P;Dist;R")).error(),
              "A GPIF instrument change falls between beats and cannot yet be imported faithfully");
    EXPECT_EQ(withAutomations(soundAutomation("2", "0", "P;Dist;R")).error(), "Invalid GPIF instrument event");
}

TEST(GpifBars, TempoEventAfterAnOnBeatGraceLandsWithoutOffset)
{
    GpifScoreText score;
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
    longVoice.voices = "<Voice id=\"0\"><Beats>" + QString("0 ").repeated(4097) + "</Beats></Voice>";
    EXPECT_EQ(longVoice.error(), "Too many beats in bar");

    GpifScoreText crowdedBeat;
    crowdedBeat.beats = "<Beat id=\"0\"><Rhythm ref=\"0\"/><Notes>" + QString("0 ").repeated(17) + "</Notes></Beat>";
    EXPECT_EQ(crowdedBeat.error(), "Too many notes in beat");
}
