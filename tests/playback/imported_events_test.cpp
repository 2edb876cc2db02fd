// Version 7 files that hold what the score must place or keep with care: a sound set before a grace note ahead of
// beat 1, a sound changed inside a rest, a tempo changed in a bar where no track has a beat, a ukulele's high fourth
// string and a track whose last-listed string is not its lowest. Each opens with the tuning, events and notice the
// file asks for, plays them, and saves as ".gp5" with the same notes and events.
#include "formats/gp/gp5_save.h"
#include "formats/gp/gpif_test_score.h"
#include "formats/gp/read_score.h"
#include "model/score.h"
#include "playback/midi_message.h"
#include "playback/sequence_assembly.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <tuple>
#include <vector>

using namespace tesk;
using namespace tesk::gp::test;

namespace {

QString fretted(int id, int gpifString, int fret)
{
    return QStringLiteral("<Note id=\"%1\"><Properties><Property name=\"String\"><String>%2</String></Property>"
                          "<Property name=\"Fret\"><Fret>%3</Fret></Property></Properties></Note>")
        .arg(id)
        .arg(gpifString)
        .arg(fret);
}

const QString sounds = "<Sounds><Sound><Path>P</Path><Name>Clean</Name><Role>R</Role><MIDI><Program>27</Program>"
                       "</MIDI></Sound><Sound><Path>P</Path><Name>Dist</Name><Role>R</Role><MIDI><Program>30</Program>"
                       "</MIDI></Sound></Sounds>";

QString soundChange(const QString& bar, const QString& position)
{
    return "<Automations><Automation><Type>Sound</Type><Bar>" + bar + "</Bar><Position>" + position +
           "</Position><Value>P;Dist;R</Value></Automation></Automations>";
}

// Rhythms 0 whole, 1 half, 2 quarter, 3 thirty-second.
const QString rhythms = "<Rhythm id=\"0\"><NoteValue>Whole</NoteValue></Rhythm><Rhythm id=\"1\"><NoteValue>Half</NoteValue>"
                        "</Rhythm><Rhythm id=\"2\"><NoteValue>Quarter</NoteValue></Rhythm><Rhythm id=\"3\">"
                        "<NoteValue>32nd</NoteValue></Rhythm>";

// One track whose voice holds the given beats, in order, each of the given rhythms striking the given notes.
GpifScoreText withBeats(const QString& tracks, const QString& beatIds, const QString& beats, const QString& notes)
{
    GpifScoreText text;
    text.tracks = tracks;
    text.rhythms = rhythms;
    text.voices = "<Voice id=\"0\"><Beats>" + beatIds + "</Beats></Voice>";
    text.beats = beats;
    text.notes = notes;
    return text;
}

// Two half notes striking notes 0 and 1.
const QString twoHalves = "<Beat id=\"0\"><Rhythm ref=\"1\"/><Notes>0</Notes></Beat><Beat id=\"1\"><Rhythm ref=\"1\"/>"
                          "<Notes>1</Notes></Beat>";

// What is heard: each struck key at its played tick, with the program its channel plays then.
struct Heard {
    std::int64_t tick;
    int key;
    int program;
    bool operator==(const Heard&) const = default;
};

std::vector<Heard> heard(const Score& score)
{
    const PlaybackSequence sequence = buildPlaybackSequence(score, 0);
    int programs[16] = {};
    std::vector<Heard> result;
    for (const PlaybackEvent& event : sequence.events) {
        const int status = midiMessage::status(event.message);
        if ((status & 0xF0) == 0xC0)
            programs[status & 0x0F] = midiMessage::data1(event.message);
        if ((status & 0xF0) == 0x90 && midiMessage::data2(event.message) > 0)
            result.push_back({event.tick, midiMessage::data1(event.message), programs[status & 0x0F]});
    }
    return result;
}

std::vector<std::pair<std::int64_t, int>> tempos(const Score& score)
{
    std::vector<std::pair<std::int64_t, int>> result;
    for (const PlaybackTempo& tempo : buildPlaybackSequence(score, 0).tempos)
        result.emplace_back(tempo.tick, tempo.bpm);
    return result;
}

// Every note as the page holds it: track, bar, start tick, string, fret.
std::vector<std::tuple<int, int, int, int, int>> notesOf(const Score& score)
{
    std::vector<std::tuple<int, int, int, int, int>> notes;
    for (std::size_t t = 0; t < score.tracks.size(); ++t)
        for (std::size_t bar = 0; bar < score.tracks[t].measures.size(); ++bar)
            for (const Beat& beat : score.tracks[t].measures[bar].beats)
                for (const Note& note : beat.notes)
                    notes.emplace_back(int(t), int(bar), beat.start, note.string, note.fret);
    return notes;
}

struct Fixture {
    const char* name;
    GpifScoreText text;
    std::vector<int> tuning;  // string 1 first
    int startingProgram;
    std::vector<Heard> heard;
    std::vector<std::pair<std::int64_t, int>> tempos;
    std::vector<std::string> notices;
};

std::vector<Fixture> fixtures()
{
    std::vector<Fixture> all;
    const std::vector<int> guitar = {64, 59, 55, 50, 45, 40};
    {
        // A grace A (fret 5 of the low E) before the B of beat 1 (fret 7); the distorted sound is set where the grace
        // sits, a thirty-second ahead of the bar: it is the sound the track starts with, and both notes play it.
        const GpifScoreText text = withBeats(
            guitarTrack("0", sounds + soundChange("0", "-0.03125")), "0 1 2",
            "<Beat id=\"0\"><GraceNotes>BeforeBeat</GraceNotes><Rhythm ref=\"3\"/><Notes>0</Notes></Beat>"
            "<Beat id=\"1\"><Rhythm ref=\"1\"/><Notes>1</Notes></Beat><Beat id=\"2\"><Rhythm ref=\"1\"/></Beat>",
            fretted(0, 0, 5) + fretted(1, 0, 7));
        all.push_back({"starting sound before a grace note", text, guitar, 30, {{0, 45, 30}, {120, 47, 30}},
                       {{0, 120}}, {}});
    }
    {
        // A quarter G, a quarter rest, a half A; the distorted sound comes in the middle of the rest and is heard
        // from the A on.
        const GpifScoreText text = withBeats(
            guitarTrack("0", sounds + soundChange("0", "0.375")), "0 1 2",
            "<Beat id=\"0\"><Rhythm ref=\"2\"/><Notes>0</Notes></Beat><Beat id=\"1\"><Rhythm ref=\"2\"/></Beat>"
            "<Beat id=\"2\"><Rhythm ref=\"1\"/><Notes>1</Notes></Beat>",
            fretted(0, 0, 3) + fretted(1, 0, 5));
        all.push_back({"sound change inside a rest", text, guitar, 27, {{0, 43, 27}, {1920, 45, 30}}, {{0, 120}},
                       {"Instrument changes of track 1 (\"Guitar\") that fell between beats now come with the next "
                        "beat (bar\u00A01)."}});
    }
    {
        // A whole G in bar 1, an empty bar 2 whose middle slows to 60, a whole A in bar 3: the slower tempo is heard
        // from bar 3.
        GpifScoreText text = withBeats(guitarTrack(), "0", "<Beat id=\"0\"><Rhythm ref=\"0\"/><Notes>0</Notes></Beat>"
                                       "<Beat id=\"1\"><Rhythm ref=\"0\"/><Notes>1</Notes></Beat>",
                                       fretted(0, 0, 3) + fretted(1, 0, 5));
        text.masterTrack = "<Tracks>0</Tracks><Automations><Automation><Type>Tempo</Type><Bar>1</Bar>"
                           "<Position>0.5</Position><Value>60</Value></Automation></Automations>";
        text.masterBars = "<MasterBar><Bars>0</Bars></MasterBar><MasterBar><Bars>1</Bars></MasterBar>"
                          "<MasterBar><Bars>2</Bars></MasterBar>";
        text.bars = "<Bar id=\"0\"><Voices>0</Voices></Bar><Bar id=\"1\"><Voices>-1</Voices></Bar>"
                    "<Bar id=\"2\"><Voices>1</Voices></Bar>";
        text.voices += "<Voice id=\"1\"><Beats>1</Beats></Voice>";
        all.push_back({"tempo change in a bar without a beat", text, guitar, 24, {{0, 43, 24}, {7680, 45, 24}},
                       {{0, 120}, {7680, 60}},
                       {"Tempo changes where no track has a beat now come with the next beat (bar\u00A02)."}});
    }
    // G4 C4 E4 A4, the fourth string above the third: G sharp 4 at fret 1 of the fourth string, C sharp 4 at fret 1
    // of the third.
    all.push_back({"ukulele with a high fourth string",
                   withBeats("<Track id=\"0\"><Name>Ukulele</Name><Properties><Property name=\"Tuning\"><Pitches>67 60 "
                             "64 69</Pitches></Property></Properties></Track>",
                             "0 1", twoHalves, fretted(0, 0, 1) + fretted(1, 1, 1)),
                   {69, 64, 60, 67}, 24, {{0, 68, 24}, {1920, 61, 24}}, {{0, 120}}, {}});
    // Listed B2 B1 E2: string 1 E2, string 2 B1, string 3 B2. String 3 is not the lowest and no note uses it: the A2
    // at fret 5 of string 1 and the C sharp 2 at fret 2 of string 2 stay where they are.
    all.push_back({"track whose last-listed string is unused",
                   withBeats("<Track id=\"0\"><Name>Brass</Name><Properties><Property name=\"Tuning\"><Pitches>47 35 40"
                             "</Pitches></Property></Properties></Track>",
                             "0 1", twoHalves, fretted(0, 2, 5) + fretted(1, 1, 2)),
                   {40, 35, 47}, 24, {{0, 45, 24}, {1920, 37, 24}}, {{0, 120}}, {}});
    return all;
}

}

TEST(ImportedEvents, EachFixtureOpensPlaysAndSavesAsTheFileAsks)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Fixture& fixture : fixtures()) {
        SCOPED_TRACE(fixture.name);
        const Json document = fixture.text.import();
        const Score score{Json(document)};
        ASSERT_EQ(score.tracks.size(), 1u);
        EXPECT_EQ(score.tracks[0].tuning, fixture.tuning);
        EXPECT_EQ(score.tracks[0].instrument, fixture.startingProgram);
        EXPECT_EQ(heard(score), fixture.heard);
        EXPECT_EQ(tempos(score), fixture.tempos);
        EXPECT_EQ(document.value("importNotices", Json::array()), Json(fixture.notices));

        const QString saved = folder.filePath(QStringLiteral("placed.gp5"));
        gp::saveFile(document, saved, QString(), nullptr);
        const Score reread = gp::readScore(saved);
        EXPECT_EQ(reread.tracks[0].tuning, fixture.tuning);
        EXPECT_EQ(notesOf(reread), notesOf(score));
        EXPECT_EQ(heard(reread), fixture.heard);
        EXPECT_EQ(tempos(reread), fixture.tempos);
    }
}
