/*
 * Imports small scores with altered track, bar and master bar text and compares the resulting song
 * Json, or the refusal message, with expected values. Single-track cases go through importTrack or
 * trackError; cases about several tracks, chords or lyrics fill a GpifScoreText themselves. Those
 * have to keep the track list, the track definitions and the bar references in step, unless a
 * mismatch is the point. A bar or voice reference of -1 refers to nothing, which keeps music out
 * of cases about tracks alone.
 */
#include "formats/gp/gpif_test_score.h"

#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::gp::test;

namespace {

// One track built from the given inner elements, with an empty bar.
Json importTrack(const QString& inner)
{
    // The default track goes away along with its tuning, so an inner text without a Tuning
    // property really gives a track without one. The default voice, beat and note stay in the
    // document, but the bar does not refer to them.
    GpifScoreText score;
    score.tracks = "<Track id=\"0\">" + inner + "</Track>";
    score.bars = "<Bar id=\"0\"><Voices>-1</Voices></Bar>";
    return score.import()["song"]["tracks"][0];
}

std::string trackError(const QString& inner)
{
    GpifScoreText score;
    score.tracks = "<Track id=\"0\">" + inner + "</Track>";
    score.bars = "<Bar id=\"0\"><Voices>-1</Voices></Bar>";
    return score.error();
}

std::vector<int> tuningOf(const Json& track)
{
    std::vector<int> tuning;
    for (const Json& string : track["strings"])
        tuning.push_back(string["value"].get<int>());
    return tuning;
}

QString tracksOf(int count)
{
    QString tracks;
    for (int i = 0; i < count; ++i)
        tracks += guitarTrack(QString::number(i));
    return tracks;
}

}

TEST(GpifTracks, MidiSettingsAreClampedAndDefaulted)
{
    // The volume is the thirteenth number of Parameters: 0.8 gives 96, 2.5 stops at 128 and -1 at
    // 0. A thirteenth entry that does not parse also gives 96, while a list of only twelve leaves
    // 104. Ports are held to 1 through 4, so 7 becomes 4 and -2 becomes 1.
    struct Case {
        const char* name;
        QString inner;
        const char* key;
        // Null when the value sits directly on the track, as port and offset do; otherwise the
        // member inside the object that key names, such as volume inside channel.
        const char* member;
        int expected;
    } cases[] = {
        {"port clamped high", "<MidiConnection><Port>7</Port></MidiConnection>", "port", nullptr, 4},
        {"port clamped low", "<MidiConnection><Port>-2</Port></MidiConnection>", "port", nullptr, 1},
        {"port missing", "", "port", nullptr, 1},
        {"guitar default program", "", "channel", "instrument", 24},
        {"sound program clamped", "<Sounds><Sound><MIDI><Program>200</Program></MIDI></Sound></Sounds>", "channel", "instrument", 127},
        {"connection program", "<MidiConnection><Program>33</Program></MidiConnection>", "channel", "instrument", 33},
        {"effect channel from the primary", "<MidiConnection><PrimaryChannel>4</PrimaryChannel></MidiConnection>", "channel", "effectChannel", 4},
        {"volume 0.8", "<RSE><ChannelStrip><Parameters>0 0 0 0 0 0 0 0 0 0 0 0 0.8</Parameters></ChannelStrip></RSE>", "channel", "volume", 96},
        {"volume 2.5", "<RSE><ChannelStrip><Parameters>0 0 0 0 0 0 0 0 0 0 0 0 2.5</Parameters></ChannelStrip></RSE>", "channel", "volume", 128},
        {"volume -1", "<RSE><ChannelStrip><Parameters>0 0 0 0 0 0 0 0 0 0 0 0 -1</Parameters></ChannelStrip></RSE>", "channel", "volume", 0},
        {"volume not a number", "<RSE><ChannelStrip><Parameters>0 0 0 0 0 0 0 0 0 0 0 0 x</Parameters></ChannelStrip></RSE>", "channel", "volume", 96},
        {"twelve parameters keep the volume", "<RSE><ChannelStrip><Parameters>0 0 0 0 0 0 0 0 0 0 0 0</Parameters></ChannelStrip></RSE>", "channel", "volume", 104},
        {"capo clamped", "<Properties><Property name=\"CapoFret\"><Fret>40</Fret></Property></Properties>", "offset", nullptr, 36},
    };
    for (const Case& c : cases) {
        const Json track = importTrack(c.inner);
        const Json& value = c.member ? track[c.key][c.member] : track[c.key];
        EXPECT_EQ(value, c.expected) << c.name;
    }
}

TEST(GpifTracks, ChannelNineMakesAPercussionTrackWithSixZeroStrings)
{
    // A primary channel of 9 is enough to make a kit, without an InstrumentSet. It also overrides
    // the secondary channel 10 and the two-string tuning given here.
    const Json track = importTrack("<Name> Kit </Name><MidiConnection><PrimaryChannel>9</PrimaryChannel>"
                                   "<SecondaryChannel>10</SecondaryChannel></MidiConnection>"
                                   "<Properties><Property name=\"Tuning\"><Pitches>40 45</Pitches></Property></Properties>"
                                   "<Color>300 x 7 1</Color><PlaybackState>Solo</PlaybackState>");
    EXPECT_EQ(track["name"], "Kit");
    EXPECT_EQ(track["isPercussionTrack"], true);
    EXPECT_EQ(track["channel"]["channel"], 9);
    EXPECT_EQ(track["channel"]["effectChannel"], 9);
    EXPECT_EQ(track["channel"]["instrument"], 0);
    EXPECT_EQ(tuningOf(track), std::vector<int>(6, 0));
    EXPECT_EQ(track["settings"]["tablature"], true);
    // Of the colour text 300 x 7 1, 300 is held to 255, x does not parse and counts as 0, 7 is
    // kept and the fourth number is ignored.
    EXPECT_EQ(track["color"]["r"], 255);
    EXPECT_EQ(track["color"]["g"], 0);
    EXPECT_EQ(track["color"]["b"], 7);
    EXPECT_EQ(track["isSolo"], true);
    EXPECT_EQ(track["isMute"], false);
}

// A track whose file names no MIDI channel takes the lowest channel no track names, the drum channel aside, so
// that tracks of different instruments do not play on one channel; channels the file names stay as they are.
TEST(GpifTracks, TracksWithoutAChannelTakeFreeChannels)
{
    const auto connection = [](const char* primary, const char* secondary) {
        // An empty argument leaves its element out, so connection("", "0") names an effect channel
        // but no primary one.
        QString inner;
        if (*primary)
            inner += QStringLiteral("<PrimaryChannel>%1</PrimaryChannel>").arg(primary);
        if (*secondary)
            inner += QStringLiteral("<SecondaryChannel>%1</SecondaryChannel>").arg(secondary);
        return "<MidiConnection>" + inner + "</MidiConnection>";
    };
    const QString kit = QStringLiteral("<InstrumentSet><Type>drumKit</Type></InstrumentSet>");
    struct Case {
        const char* name;
        std::vector<QString> tracks;
        std::vector<std::pair<int, int>> channels; // channel and effect channel of each track
    };
    // Named channels are gathered from all tracks before any is given out: in the second case the
    // second track gets 4, not 2, because the third track names 2 and 3. In the effect channel
    // case the first track gets 1, as 0 is named later, and the second gets 2 for its missing
    // primary. With 0 to 8 and 10 to 15 all named, the last track shares channel 0.
    const Case cases[] = {
        {"three tracks without channels", {"", "", ""}, {{0, 0}, {1, 1}, {2, 2}}},
        {"named channels are kept and skipped",
         {connection("0", "1"), "", connection("2", "3"), ""},
         {{0, 1}, {4, 4}, {2, 3}, {5, 5}}},
        {"the drum channel is never given",
         {connection("0", "1"), connection("2", "3"), connection("4", "5"), connection("6", "7"), connection("8", "8"), ""},
         {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 8}, {10, 10}}},
        {"a named effect channel stays and is skipped", {"", connection("", "0")}, {{1, 1}, {2, 0}}},
        {"a drum kit without a channel stays on the drum channel", {kit, ""}, {{9, 9}, {0, 0}}},
        {"with every channel named the track stays on the first",
         {connection("0", "1"), connection("2", "3"), connection("4", "5"), connection("6", "7"),
          connection("8", "10"), connection("11", "12"), connection("13", "14"), connection("15", "15"), ""},
         {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 10}, {11, 12}, {13, 14}, {15, 15}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GpifScoreText score;
        QString ids;
        QString bars;
        score.tracks.clear();
        for (std::size_t i = 0; i < c.tracks.size(); ++i) {
            score.tracks += guitarTrack(QString::number(i), c.tracks[i]);
            ids += QString::number(i) + " ";
            // Each track needs its own bar reference in the master bar, even an empty one, or the
            // import fails because staves and bars do not match.
            bars += "-1 ";
        }
        score.masterTrack = "<Tracks>" + ids + "</Tracks>";
        score.masterBars = "<MasterBar><Bars>" + bars + "</Bars></MasterBar>";
        const Json tracks = score.import()["song"]["tracks"];
        ASSERT_EQ(tracks.size(), c.channels.size());
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            EXPECT_EQ(tracks[i]["channel"]["channel"], c.channels[i].first) << "track " << i;
            EXPECT_EQ(tracks[i]["channel"]["effectChannel"], c.channels[i].second) << "track " << i;
        }
    }
}

TEST(GpifTracks, TuningIsReadLastPitchFirstAndStaffCapoWins)
{
    const Json track = importTrack(
        "<Properties><Property name=\"CapoFret\"><Fret>2</Fret></Property></Properties>"
        "<Staves><Staff><Properties><Property name=\"Tuning\"><Pitches>38 45 50 55 59 64</Pitches></Property>"
        "<Property name=\"CapoFret\"><Fret>5</Fret></Property></Properties></Staff></Staves>");
    EXPECT_EQ(tuningOf(track), (std::vector<int>{64, 59, 55, 50, 45, 38}));
    // String numbers start at 1 on the pitch the file lists last, so 64 is string 1 and 38, listed
    // first, is string 6.
    EXPECT_EQ(track["strings"][0]["number"], 1);
    EXPECT_EQ(track["offset"], 5);
    EXPECT_EQ(track["settings"]["tablature"], true);
    // Without a tuning the track still gets six strings of value 0, as a kit does, but its
    // tablature setting is off where the kit's is on. The strings alone do not tell the two apart.
    EXPECT_EQ(tuningOf(importTrack("")), std::vector<int>(6, 0));
    EXPECT_EQ(importTrack("")["settings"]["tablature"], false);
}

TEST(GpifTracks, BadTuningsAndTrackListsAreRefused)
{
    // Seventeen pitches are one over the limit. The message counts tracks from 1, so the track
    // with id 0 is reported as track 1.
    EXPECT_EQ(trackError("<Name>Harp</Name><Properties><Property name=\"Tuning\"><Pitches>1 2 3 4 5 6 7 8 9 10 11 12 13 14 "
                         "15 16 17</Pitches></Property></Properties>"),
              "The file gives 17 strings to track 1 (\"Harp\"), and a track in this program has at most sixteen.");
    EXPECT_EQ(trackError("<Properties><Property name=\"Tuning\"><Pitches>40 128</Pitches></Property></Properties>"),
              "Invalid GPIF tuning pitch");

    GpifScoreText tooMany;
    // Entries in the list are counted, not distinct ids: naming track 0 257 times is over the
    // limit of 256.
    tooMany.masterTrack = QString("<Tracks>") + QString("0 ").repeated(257) + "</Tracks>";
    EXPECT_EQ(tooMany.error(), "Invalid GPIF track count");
    GpifScoreText unknown;
    unknown.masterTrack = "<Tracks>5</Tracks>";
    EXPECT_EQ(unknown.error(), "Broken GPIF Tracks reference: 5");
    GpifScoreText shortBars;
    shortBars.masterTrack = "<Tracks>0 1</Tracks>";
    shortBars.tracks = tracksOf(2);
    EXPECT_EQ(shortBars.error(), "GPIF staff/bar references do not match");
}

TEST(GpifTracks, TrackOrderFallsBackToTheCollectionAndIdsMayRepeat)
{
    GpifScoreText fromCollection;
    // Without a Tracks list in MasterTrack the order of the Tracks collection is used, so ids 0
    // and 1 become tracks 1 and 2. Both tracks refer to bar 0, which shows that a bar may be
    // shared.
    fromCollection.masterTrack = "";
    fromCollection.tracks = tracksOf(2);
    fromCollection.masterBars = "<MasterBar><Bars>0 0</Bars></MasterBar>";
    const Json tracks = fromCollection.import()["song"]["tracks"];
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[1]["number"], 2);

    GpifScoreText limit;
    limit.masterTrack = QString("<Tracks>") + QString("0 ").repeated(256) + "</Tracks>";
    limit.masterBars = "<MasterBar><Bars>" + QString("-1 ").repeated(256) + "</Bars></MasterBar>";
    EXPECT_EQ(limit.import()["song"]["tracks"].size(), 256u);
}

TEST(GpifTracks, WorkingTracksCountAgainstTheTrackLimit)
{
    GpifScoreText score;
    // The list has 255 + 1 = 256 entries and passes the track count, but track 1 has two staves
    // and each staff becomes a working track, making 257. The master bar names 257 bars, one per
    // staff, so the refusal comes from this limit and not from a bar mismatch.
    score.masterTrack = QString("<Tracks>") + QString("0 ").repeated(255) + "1</Tracks>";
    score.tracks = guitarTrack("0") + "<Track id=\"1\"><Name>Two staves</Name><Staves><Staff/><Staff/></Staves></Track>";
    score.masterBars = "<MasterBar><Bars>" + QString("-1 ").repeated(257) + "</Bars></MasterBar>";
    EXPECT_EQ(score.error(), "Too many imported tracks");
}

TEST(GpifTracks, ChordDiagramsAreReadWithLaterSourcesWinning)
{
    GpifScoreText score;
    // Id 1 is defined twice, first in the track's ChordCollection and then in the staff's
    // DiagramCollection. Item 2 also names a string 7, outside the six strings, and a fret x that
    // does not parse.
    score.tracks = "<Track id=\"0\"><Name>G</Name><Properties>"
                   "<Property name=\"Tuning\"><Pitches>40 45 50 55 59 64</Pitches></Property>"
                   "<Property name=\"ChordCollection\"><Items>"
                   "<Item id=\"1\" name=\"Track\"/>"
                   "<Item id=\"2\" name=\"E5\"><Diagram baseFret=\"4\"><Fret string=\"0\" fret=\"1\"/><Fret string=\"7\" fret=\"1\"/>"
                   "<Fret string=\"5\" fret=\"x\"/></Diagram></Item>"
                   "</Items></Property></Properties>"
                   "<Staves><Staff><Properties><Property name=\"DiagramCollection\"><Items>"
                   "<Item id=\"1\" name=\"Staff\"/></Items></Property></Properties></Staff></Staves></Track>";
    score.beats = "<Beat id=\"0\"><Rhythm ref=\"0\"/><Notes>0</Notes><Chord>2</Chord></Beat>"
                  "<Beat id=\"1\"><Rhythm ref=\"0\"/><Chord> 1 </Chord></Beat>";
    score.voices = "<Voice id=\"0\"><Beats>0 1</Beats></Voice>";
    // Two whole-note beats last eight quarters, so the bar is 8/4 to hold both.
    score.masterBars = "<MasterBar><Time>8/4</Time><Bars>0</Bars></MasterBar>";
    const Json beats = score.import()["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"];
    const Json& chord = beats[0]["effect"]["chord"];
    EXPECT_EQ(chord["name"], "E5");
    EXPECT_EQ(chord["firstFret"], 5);
    EXPECT_EQ(chord["show"], true);
    // Each fret is baseFret plus the given fret, and the file's string 0 is the last entry. String
    // 0 with fret 1 gives 4 + 1 = 5 at the end; string 5 with x counts as 0 and gives 4 at the
    // front. String 7 is ignored, and strings without a fret stay at -1.
    EXPECT_EQ(chord["strings"], Json::array({4, -1, -1, -1, -1, 5}));
    // The reference is written with spaces around the 1 and still resolves. An item without a
    // diagram gives the chord its name but leaves show off.
    EXPECT_EQ(beats[1]["effect"]["chord"]["name"], "Staff");
    EXPECT_EQ(beats[1]["effect"]["chord"]["show"], false);
}

// The file gives how far each track's sound lies from its written notes (a version 7-8 file in octaves and
// semitones, a version 6 file in semitones alone); the document keeps how far the written notes stand above the
// sound. A file that says nothing leaves the guitar's octave.
TEST(GpifTracks, EveryTrackKeepsItsWrittenTransposition)
{
    const auto transpose = [](const char* octave, const char* chromatic) {
        return QStringLiteral("<Transpose><Chromatic>%1</Chromatic><Octave>%2</Octave></Transpose>").arg(chromatic, octave);
    };
    const auto partSounding = [](const char* key, const char* pitch) {
        return QStringLiteral("<PartSounding><NominalKey>%1</NominalKey><TranspositionPitch>%2</TranspositionPitch>"
                              "</PartSounding>")
            .arg(key, pitch);
    };
    struct Case {
        const char* name;
        QString inner;
        Json expected;  // null: no member
    };
    // The version 7-8 result is -(12 * octave + chromatic): octave -1 with chromatic -2 gives 14,
    // and octave 9 gives -108, held to -48. The version 6 result is the negated
    // TranspositionPitch, with nothing added for NominalKey: Bb with -2 gives 2. All rows run in a
    // version 7 score, so the elements present decide which form is read, not the version number.
    const Case cases[] = {
        {"a guitar, written an octave above its sound", transpose("-1", "0"), 12},
        {"a piano, written at its sound", transpose("0", "0"), 0},
        {"an instrument in D, written a major second below its sound", transpose("0", "2"), -2},
        {"a B-flat clarinet, written a major second above its sound", transpose("0", "-2"), 2},
        {"a B-flat tenor sax, a major ninth above", transpose("-1", "-2"), 14},
        {"a number that does not parse counts as none", transpose("x", "0"), 0},
        {"far beyond four octaves is held at four", transpose("9", "0"), -48},
        {"no transposition named", "", nullptr},
        {"a drum kit has no pitch to write", "<InstrumentSet><Type>drumKit</Type></InstrumentSet>" + transpose("0", "0"),
         nullptr},
        {"a version 6 guitar, an octave above its sound", partSounding("C", "-12"), 12},
        {"a version 6 voice, written at its sound", partSounding("C", "0"), 0},
        {"a version 6 B-flat soprano sax, a major second above its sound", partSounding("Bb", "-2"), 2},
        {"a version 6 part sounding an octave above its notes", partSounding("C", "12"), -12},
        {"a version 6 number that does not parse counts as none", partSounding("C", "x"), 0},
        {"a version 6 part far beyond four octaves is held at four", partSounding("C", "-60"), 48},
        {"a version 6 part without its number says nothing", "<PartSounding><NominalKey>C</NominalKey></PartSounding>",
         nullptr},
        {"named in both places, the version 7-8 one holds", transpose("0", "0") + partSounding("C", "-12"), 0},
        {"a version 6 drum kit has no pitch to write",
         "<InstrumentSet><Type>drumKit</Type></InstrumentSet>" + partSounding("C", "0"), nullptr},
    };
    for (const Case& c : cases) {
        const Json track = importTrack(c.inner);
        // An absent member and a 0 differ: the first says nothing about the notation, the second
        // says it is written at its sound.
        if (c.expected.is_null())
            EXPECT_FALSE(track.contains("writtenTranspose")) << c.name;
        else
            EXPECT_EQ(track.value("writtenTranspose", Json()), c.expected) << c.name;
    }
}

// Each diagram says whether its name and its diagram stand over the beats; a track draws what any of its diagrams
// asks for, and a track whose diagrams say nothing names its chords, as a new track does.
TEST(GpifTracks, DiagramsThatAskForTheirNameOrDiagramInTheScoreAreShownSo)
{
    const auto item = [](const char* id, const QString& flags) {
        return QStringLiteral("<Item id=\"%1\" name=\"C\"><Diagram baseFret=\"0\"><Fret string=\"1\" fret=\"3\"/>%2"
                              "</Diagram></Item>")
            .arg(id, flags);
    };
    const auto flag = [](const char* name, const char* value) {
        return QStringLiteral("<Property name=\"%1\" type=\"bool\" value=\"%2\" />").arg(name, value);
    };
    struct Case {
        const char* name;
        QString items;
        bool names;
        bool diagrams;
    };
    // With no item saying anything, names are on and diagrams off. Otherwise one item asking is
    // enough: ShowName false on item 0 and true on item 1 gives true, while a lone false gives
    // false.
    const Case cases[] = {
        {"no chords", "", true, false},
        {"diagrams that say nothing", item("0", ""), true, false},
        {"name and diagram asked for", item("0", flag("ShowName", "true") + flag("ShowDiagram", "true")), true, true},
        {"the name alone", item("0", flag("ShowName", "true") + flag("ShowDiagram", "false")), true, false},
        {"the diagram alone", item("0", flag("ShowName", "false") + flag("ShowDiagram", "true")), false, true},
        {"neither", item("0", flag("ShowName", "false") + flag("ShowDiagram", "false")), false, false},
        {"one diagram of two asks for its name",
         item("0", flag("ShowName", "false")) + item("1", flag("ShowName", "true")), true, false},
    };
    for (const Case& c : cases) {
        const Json track = importTrack("<Properties><Property name=\"Tuning\"><Pitches>40 45 50 55 59 64</Pitches>"
                                       "</Property><Property name=\"DiagramCollection\"><Items>"
                                       + c.items + "</Items></Property></Properties>");
        // The setting called diagramsAreBelow is the one that carries the switch for names.
        EXPECT_EQ(track["settings"]["diagramsAreBelow"], c.names) << c.name;
        EXPECT_EQ(track["settings"]["diagramsInScore"], c.diagrams) << c.name;
    }
}

TEST(GpifTracks, LyricsComeFromTheFirstTrackWithText)
{
    GpifScoreText score;
    score.masterTrack = "<Tracks>0 1</Tracks>";
    // Track 0 has only blank text and is passed over, so the second track is chosen, which
    // trackChoice counts from 1 as 2.
    score.tracks = guitarTrack("0", "<Lyrics><Line><Text> </Text></Line></Lyrics>")
        + guitarTrack("1", "<Lyrics><Line><Text>one</Text><Offset>4</Offset></Line><Line><Text></Text></Line>"
                           "<Other><Text>no</Text></Other><Line><Text>two</Text></Line></Lyrics>");
    score.masterBars = "<MasterBar><Bars>-1 -1</Bars></MasterBar>";
    const Json lyrics = score.import()["song"]["lyrics"];
    EXPECT_EQ(lyrics["trackChoice"], 2);
    EXPECT_EQ(lyrics["lines"][0]["lyrics"], "one");
    // Offset counts measures from 0, so 4 becomes measure 5; a line without an Offset starts at
    // measure 1.
    EXPECT_EQ(lyrics["lines"][0]["startingMeasure"], 5);
    // The empty Line takes no slot and the Text inside Other is not read as a lyric line, so "two"
    // comes second. The slot after it holds empty text.
    EXPECT_EQ(lyrics["lines"][1]["lyrics"], "two");
    EXPECT_EQ(lyrics["lines"][1]["startingMeasure"], 1);
    EXPECT_EQ(lyrics["lines"][2]["lyrics"], "");
}
