/*
 * Imports scores put together from XML fragments and checks what belongs to the song as a whole:
 * its texts, tempo and import notices. GpifScoreText starts as a complete score; a test replaces
 * the parts it needs and then calls import() or error(). Most tests follow a tempo change from its
 * bar and position in the master track to the song's own tempo or to the mixTableChange of a beat,
 * with a tick offset where it falls inside that beat. Changes that cannot be kept in place must
 * appear among the notices.
 */
#include "formats/gp/gpif_test_score.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tesk;
using namespace tesk::gp::test;

namespace {

// This replaces the whole master track, so the track list has to be written again beside the
// automations.
GpifScoreText withTempo(const QString& automations)
{
    GpifScoreText score;
    score.masterTrack = "<Tracks>0</Tracks><Automations>" + automations + "</Automations>";
    return score;
}

// Numbers are passed as text so that a test can also write an unreadable one such as "x". The
// position is a fraction of the bar, 0.5 being its middle.
QString tempo(const QString& bar, const QString& position, const QString& value, const QString& extra = {})
{
    return QStringLiteral("<Automation><Type>Tempo</Type><Bar>%1</Bar><Position>%2</Position><Value>%3</Value>%4</Automation>")
        .arg(bar, position, value, extra);
}

}

TEST(GpifSong, TextsVersionAndFixedFields)
{
    // A blank title becomes "Untitled", while a missing album stays empty. Spaces around a text
    // are removed. The version tuple is 5, 1, 0 although the file says 7.6.0, which is kept only
    // in sourceVersion.
    GpifScoreText score;
    score.score = "<Title>  </Title><Artist> Band </Artist><Tabber>me</Tabber><Instructions>slow</Instructions>";
    score.version = "7.6.0";
    const Json document = score.import();
    const Json& song = document["song"];
    EXPECT_EQ(song["title"], "Untitled");
    EXPECT_EQ(song["artist"], "Band");
    EXPECT_EQ(song["tab"], "me");
    EXPECT_EQ(song["instructions"], "slow");
    EXPECT_EQ(song["album"], "");
    EXPECT_EQ(song["versionTuple"], Json::array({5, 1, 0}));
    EXPECT_EQ(song["pageSetup"]["headerAndFooter"], 511);
    EXPECT_EQ(song["masterEffect"]["volume"], 100);
    EXPECT_EQ(document["sourceVersion"], "Rivare Pro 7.6.0");
}

TEST(GpifSong, TempoUnitsScaleTheSongTempo)
{
    // The second number is the unit of the beat and scales the first: unit 1 halves it, 3 takes it
    // one and a half times, 5 three times. Units outside the range go to the nearest end, so 0
    // acts as 1 (120 gives 60) and 9 as 5 (120 gives 360). Without a unit the tempo stands as
    // written, an unreadable tempo becomes 120, and 1000.4 rounds to 1000.
    struct Case {
        QString value;
        int tempo;
    } cases[] = {{"120 2", 120}, {"90 1", 45}, {"60 3", 90}, {"100 5", 300}, {"120 0", 60},
                 {"120 9", 360}, {"120", 120}, {"x 2", 120}, {"1000.4 2", 1000}};
    for (const Case& c : cases)
        EXPECT_EQ(withTempo(tempo("0", "0", c.value)).import()["song"]["tempo"], c.tempo) << c.value.toStdString();
}

TEST(GpifSong, TempoRefusalsAndHiddenNames)
{
    // The range applies to the rounded tempo: 0.4 becomes 0 and 1000.5 becomes 1001, both just
    // outside, while 1000.4 passes in the test above. The value 1e300 does not fit an integer, so
    // it has to be refused before it is converted.
    EXPECT_EQ(withTempo(tempo("0", "0", "0.4 2")).error(), "GPIF tempo exceeds supported range");
    EXPECT_EQ(withTempo(tempo("0", "0", "1000.5 2")).error(), "GPIF tempo exceeds supported range");
    EXPECT_EQ(withTempo(tempo("0", "0", "1e300 2")).error(), "GPIF tempo exceeds supported range");
    EXPECT_EQ(withTempo(tempo("-1", "0", "120")).error(), "GPIF tempo change refers to an invalid bar");
    // Bars count from 0 and this score has one, so 1 is already past the end.
    EXPECT_EQ(withTempo(tempo("1", "0", "120")).error(), "GPIF tempo change refers to an invalid bar");

    // The unreadable bar "x" counts as bar 0, so the second change falls on the place of the first
    // and replaces its tempo, name and visibility together. The third has its type in lower case
    // and is ignored, or the tempo would be 50.
    const Json song = withTempo(tempo("0", "0", "100", "<Text> Fast </Text><Visible>false</Visible>")
                                + tempo("x", "0", "110", "<Text>Later</Text>")
                                + "<Automation><Type>tempo</Type><Bar>0</Bar><Value>50</Value></Automation>")
                          .import()["song"];
    EXPECT_EQ(song["tempo"], 110);
    EXPECT_EQ(song["tempoName"], "Later");
    EXPECT_EQ(song["hideTempo"], false);
}

TEST(GpifSong, TempoEventsLandOnBeatsOfTheFirstTrack)
{
    // The middle of a 4/4 bar is 1920 ticks in, exactly where the second half note starts. The
    // change therefore sits on that beat and needs no offset.
    GpifScoreText score = withTempo(tempo("0", "0.5", "150"));
    score.rhythms = "<Rhythm id=\"0\"><NoteValue>Half</NoteValue></Rhythm>";
    score.voices = "<Voice id=\"0\"><Beats>0 0</Beats></Voice>";
    const Json beats = score.import()["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"];
    EXPECT_TRUE(beats[0]["effect"]["mixTableChange"].is_null());
    EXPECT_EQ(beats[1]["effect"]["mixTableChange"]["tempo"]["value"], 150);
    EXPECT_FALSE(beats[1]["effect"]["mixTableChange"].contains("_gpifOffset"));
}

// The tempo holds for every track: where the first track's first voice has no beat yet, a beat of another track or
// voice keeps the change in place; where no track has one, the change comes with the next beat of any track, and
// with none after it, it is left out. Either is named with its bar.
TEST(GpifSong, TempoChangesWhereTheFirstVoiceHasNoBeat)
{
    // Bar 1 of each case: the first track's voices, then a second track's first voice; "-" is an empty voice, a
    // number a voice of whole notes (id 0) or of two half notes (id 1). Bar 2 holds a whole note in the first track.
    struct Place {
        // Where a change was found: indexes from 0, then the ticks from the start of the beat.
        int track;
        int bar;
        int voice;
        int beat;
        int offset;
        bool operator==(const Place&) const = default;
    };
    // Position 0.5 is tick 1920 of bar 1. In the first case the second half note of voice 1 starts
    // there, giving beat 1 with offset 0. In the second the whole note began at the bar line, so
    // the offset is 1920. In the third the change moves to the first beat of bar 2 and a notice
    // says so.
    struct Case {
        const char* name;
        QString firstTrackBar1;
        QString secondTrackBar1;
        QString position;
        std::vector<Place> places;
        std::vector<std::string> notices;
    } cases[] = {
        {"second voice of the first track at the tick", "-1 1", "-1", "0.5", {{0, 0, 1, 1, 0}}, {}},
        {"second track, inside its whole note", "-1", "0", "0.5", {{1, 0, 0, 0, 1920}}, {}},
        {"no beat in bar 1: the next bar's", "-1", "-1", "0.5", {{0, 1, 0, 0, 0}},
         {"Tempo changes where no track has a beat now come with the next beat (bar\u00A01)."}},
    };
    for (const Case& c : cases) {
        GpifScoreText score;
        score.masterTrack = "<Tracks>0 1</Tracks><Automations>" + tempo("0", c.position, "150") + "</Automations>";
        score.tracks = guitarTrack("0") + guitarTrack("1");
        // A master bar lists one bar for each track, in track order: bars 0 and 1 sound together,
        // then 2 and 3.
        score.masterBars = "<MasterBar><Bars>0 1</Bars></MasterBar><MasterBar><Bars>2 3</Bars></MasterBar>";
        score.bars = QStringLiteral("<Bar id=\"0\"><Voices>%1</Voices></Bar><Bar id=\"1\"><Voices>%2</Voices></Bar>"
                                    "<Bar id=\"2\"><Voices>0</Voices></Bar><Bar id=\"3\"><Voices>-1</Voices></Bar>")
                         .arg(c.firstTrackBar1, c.secondTrackBar1);
        score.voices = "<Voice id=\"0\"><Beats>0</Beats></Voice><Voice id=\"1\"><Beats>1 1</Beats></Voice>";
        score.beats = "<Beat id=\"0\"><Rhythm ref=\"0\"/><Notes>0</Notes></Beat><Beat id=\"1\"><Rhythm ref=\"1\"/>"
                      "<Notes>0</Notes></Beat>";
        score.rhythms = "<Rhythm id=\"0\"><NoteValue>Whole</NoteValue></Rhythm><Rhythm id=\"1\"><NoteValue>Half</NoteValue>"
                        "</Rhythm>";
        const Json document = score.import();
        std::vector<Place> places;
        const Json& tracks = document["song"]["tracks"];
        // Walks tracks, measures, voices and beats in order and collects each tempo found, so a
        // change written twice or left on a second track fails the comparison too. Two voices are
        // enough for these cases.
        for (std::size_t t = 0; t < tracks.size(); ++t)
            for (std::size_t m = 0; m < tracks[t]["measures"].size(); ++m)
                for (std::size_t v = 0; v < 2; ++v) {
                    const Json& beats = tracks[t]["measures"][m]["voices"][v]["beats"];
                    for (std::size_t b = 0; b < beats.size(); ++b) {
                        const Json& change = beats[b]["effect"]["mixTableChange"];
                        // A mix table change can exist without a tempo, so both levels are tested.
                        if (change.is_object() && change["tempo"].is_object()) {
                            EXPECT_EQ(change["tempo"]["value"], 150) << c.name;
                            places.push_back({int(t), int(m), int(v), int(b), change.value("_gpifOffset", 0)});
                        }
                    }
                }
        EXPECT_TRUE(places == c.places) << c.name;
        EXPECT_EQ(document.value("importNotices", Json::array()), Json(c.notices)) << c.name;
    }

    // No beat follows in any track, so there is nothing to carry the change. It does not fall back
    // on the song's tempo, which stays at 120.
    GpifScoreText silent = withTempo(tempo("0", "0.5", "150"));
    silent.bars = "<Bar id=\"0\"><Voices>-1</Voices></Bar>";
    const Json document = silent.import();
    EXPECT_EQ(document["importNotices"], Json::array({"Tempo changes with no note after them were left out (bar\u00A01)."}));
    EXPECT_EQ(document["song"]["tempo"], 120);
}

TEST(GpifSong, EveryTempoInsideOneBeatIsKeptWhereTheFilePutsIt)
{
    // Two half notes from tick 960; the second, from 2880, gets 100 on its start, 70 then 72 a quarter in and 60
    // an eighth later, listed out of order. Only the 70, replaced at its own place, cannot be heard.
    GpifScoreText score = withTempo(tempo("0", "0.75", "70") + tempo("0", "0.875", "60",
                                                                     "<Text>Slower</Text><Visible>false</Visible>")
                                    + tempo("0", "0.5", "100") + tempo("0", "0.75", "72"));
    score.rhythms = "<Rhythm id=\"0\"><NoteValue>Half</NoteValue></Rhythm>";
    score.voices = "<Voice id=\"0\"><Beats>0 0</Beats></Voice>";
    const Json document = score.import();
    const Json& change = document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][1]["effect"]["mixTableChange"];
    // One change as it can be compared: its offset in ticks within the beat, tempo, name and
    // whether it is hidden.
    struct Tempo {
        int offset;
        int value;
        std::string name;
        bool hidden;
        bool operator==(const Tempo&) const = default;
    };
    // Serves both the beat's own change and the later ones, as they share the same keys. A missing
    // offset means the start of the beat.
    const auto tempoOf = [](const Json& each) {
        return Tempo{each.value("_gpifOffset", 0), each["tempo"]["value"].get<int>(),
                     each["tempoName"].get<std::string>(), each["hideTempo"].get<bool>()};
    };
    // The first tempo is the beat's change itself; those that follow inside the same beat hang
    // from it in a list, which is absent when there are none.
    std::vector<Tempo> kept{tempoOf(change)};
    for (const Json& later : change.value("_gpifLaterTempos", Json::array()))
        kept.push_back(tempoOf(later));
    // The beat starts 1920 ticks into the bar. Position 0.75 is tick 2880, so its offset is 960;
    // 0.875 is 3360 and gives 1440. The order is by time, not by the order in the file.
    const std::vector<Tempo> expected = {{0, 100, "", false}, {960, 72, "", false}, {1440, 60, "Slower", true}};
    EXPECT_TRUE(kept == expected) << change.dump();
    EXPECT_FALSE(change.contains("_gpifOffset"));
    EXPECT_EQ(document["importNotices"],
              Json::array({"Bar 1 changes the tempo twice at one place; the score keeps the later change to 72 and "
                           "leaves out the change to 70."}));
}

TEST(GpifSong, NoticesAreSortedAndUnique)
{
    // Two drum tracks each needing the same notice, and a five-string track whose low A string is lowered to E for
    // the low E of both its bars.
    GpifScoreText score;
    // Track 1 is listed twice, which makes two drum tracks out of one definition.
    score.masterTrack = "<Tracks>0 1 1</Tracks>";
    score.tracks = "<Track id=\"0\"><Name>Low</Name><Properties><Property name=\"Tuning\"><Pitches>45 50 55 59 64</Pitches>"
                   "</Property></Properties></Track>"
                   "<Track id=\"1\"><Name>Kit</Name><InstrumentSet><Type>drumKit</Type></InstrumentSet></Track>";
    score.masterBars = "<MasterBar><Bars>0 1 1</Bars></MasterBar><MasterBar><Bars>0 1 1</Bars></MasterBar>";
    score.bars = "<Bar id=\"0\"><Voices>0</Voices></Bar><Bar id=\"1\"><Voices>1</Voices></Bar>";
    score.voices = "<Voice id=\"0\"><Beats>0</Beats></Voice><Voice id=\"1\"><Beats>1</Beats></Voice>";
    // The second beat strikes the same drum seven times, one more than a beat may hold.
    score.beats = "<Beat id=\"0\"><Rhythm ref=\"0\"/><Notes>0</Notes></Beat><Beat id=\"1\"><Rhythm ref=\"0\"/><Notes>"
                  "1 1 1 1 1 1 1</Notes></Beat>";
    score.notes = "<Note id=\"0\"><Properties><Property name=\"Midi\"><Number>40</Number></Property></Properties></Note>"
                  "<Note id=\"1\"><Properties><Property name=\"Midi\"><Number>38</Number></Property></Properties></Note>";
    const Json document = score.import();
    // Both drum tracks cut a hit in each of two bars, yet the notice appears once. The lowered
    // string also gets a single notice, which gathers its bars.
    EXPECT_EQ(document["importNotices"],
              Json::array({"Simultaneous drum hits beyond six were reduced by removing the highest-numbered sounds.",
                           "String 5 of track 1 (\"Low\") was lowered from A2 to E2 for notes below the tuning the file "
                           "gives it (bars\u00A01, 2)."}));
    const Json& low = document["song"]["tracks"][0];
    // The fifth string now has the pitch of the note itself, 40 instead of 45, so the note is
    // played at fret 0 and not at -5.
    EXPECT_EQ(low["strings"][4]["value"], 40);
    EXPECT_EQ(low["measures"][0]["voices"][0]["beats"][0]["notes"][0]["value"], 0);
}
