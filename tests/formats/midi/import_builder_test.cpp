/*
 * Builds small MIDI files in memory, turns them into score documents through the default import
 * rows and buildScore, and compares the bars with short text. Times are in ticks, 960 to a quarter
 * note, and a MIDI file starts at tick 0 where a score starts at 960. Successful imports sit in a
 * table whose entries each build a document and check it, after which the document must also
 * survive saving and reopening. Refused imports are compared by their full error text, and the
 * mapping from velocity to dynamic is checked at its borders.
 */
#include "formats/midi/import_builder.h"

#include "formats/midi/import_rows.h"
#include "model/defaults.h"
#include "tests/common/error_text.h"
#include "tests/common/gp5_round_trip.h"

#include <gtest/gtest.h>

#include <functional>

using tesk::Json;
using tesk::midiImport::buildScore;
using tesk::midiImport::MidiFile;
using tesk::midiImport::MidiTrack;
using tesk::midiImport::Note;
using tesk::midiImport::TrackImport;

namespace {

// A note as a start and an end tick, not a start and a length: {1920, 5760, 40} lasts 3840 ticks,
// one 4/4 bar.
struct Played {
    int start;
    int end;
    int pitch;
    int velocity = 100;
};

MidiTrack importTrack(const char* name, int channel, const std::vector<Played>& played, int program = 25)
{
    MidiTrack track;
    track.name = QString::fromUtf8(name);
    track.channel = channel;
    track.program = program;
    // The last field is the note's own index in the track, since the size is read before the note
    // is added.
    for (const Played& note : played)
        track.notes.push_back({note.start, note.end, note.pitch, note.velocity, channel, int(track.notes.size())});
    return track;
}

// Leaves time signatures and tempos as MidiFile has them by default; the first case shows that
// such a file imports as 4/4 at 120.
MidiFile fileOf(std::vector<MidiTrack> tracks)
{
    MidiFile file;
    file.tracks = std::move(tracks);
    return file;
}

// Imports a file the way a user would who accepts the proposed rows, except for what `change`
// edits in them before the score is built. The default grids of 240 ticks round starts and lengths
// to sixteenths.
Json built(const MidiFile& file, int positionGrid = 240, int lengthGrid = 240,
           const std::function<void(std::vector<TrackImport>&)>& change = {})
{
    Json blank = tesk::editing::blankScore();
    std::vector<TrackImport> rows = tesk::midiImport::defaultTrackImports(file, blank);
    // An empty std::function tests false, so cases without edits pass nothing.
    if (change)
        change(rows);
    return buildScore(file, rows, positionGrid, lengthGrid, blank);
}

// Writes 960 ticks as "4", 2880 as "2." and 320 as "8t", an eighth under a 3-tuplet.
std::string valueText(const Json& duration)
{
    std::string text = std::to_string(duration.at("value").get<int>());
    if (duration.at("isDotted").get<bool>())
        text += ".";
    if (duration.at("tuplet").at("enters") == 3)
        text += "t";
    return text;
}

// A bar's beats as "value string:fret" lists: "4 2:1,3:0~" is a quarter with fret 1 on string 2 and a tie on
// string 3; "2. rest" a dotted half rest.
std::vector<std::string> barText(const Json& document, int track, int bar)
{
    std::vector<std::string> beats;
    const Json& measure = document.at("song").at("tracks").at(track).at("measures").at(bar);
    // An import writes voice 0 only, so each bar that is read also has its second voice checked
    // for being empty.
    EXPECT_TRUE(measure.at("voices").at(1).at("beats").empty());
    for (const Json& beat : measure.at("voices").at(0).at("beats")) {
        std::string text = valueText(beat.at("duration")) + " ";
        // Status 2 marks a rest, which must hold no notes; other beats must have status 1.
        if (beat.at("status").at("value") == 2) {
            EXPECT_TRUE(beat.at("notes").empty());
            beats.push_back(text + "rest");
            continue;
        }
        EXPECT_EQ(beat.at("status").at("value"), 1);
        std::string notes;
        for (const Json& note : beat.at("notes")) {
            if (!notes.empty())
                notes += ",";
            notes += std::to_string(note.at("string").get<int>()) + ":" + std::to_string(note.at("value").get<int>());
            // Note type 2 is a tie. It still carries string and fret, so the continued note can be
            // read from the text.
            if (note.at("type").at("value") == 2)
                notes += "~";
        }
        beats.push_back(text + notes);
    }
    return beats;
}

const Json& header(const Json& document, int bar)
{
    return document.at("song").at("measureHeaders").at(bar);
}

// The beat on the bar line, where a tempo change landing at the start of a bar is stored.
const Json& firstBeat(const Json& document, int track, int bar)
{
    return document.at("song").at("tracks").at(track).at("measures").at(bar).at("voices").at(0).at("beats").at(0);
}

// The build is a function and not a finished document, so it runs inside the loop's try block and
// an exception counts against its own case.
struct Built {
    const char* name;
    std::function<Json()> build;
    std::function<void(const Json&)> check;
};

}

TEST(ImportBuilder, WritesBarsBeatsChordsRestsAndTies)
{
    const Built cases[] = {
        {"a quarter note in a 4/4 bar",
         [] { return built(fileOf({importTrack("One", 0, {{0, 960, 60}})}), 960, 960); },
         [](const Json& document) {
             ASSERT_EQ(document.at("song").at("measureHeaders").size(), 1u);
             EXPECT_EQ(barText(document, 0, 0), (std::vector<std::string>{"4 2:1", "2. rest"}));
             EXPECT_EQ(header(document, 0).at("timeSignature").at("numerator"), 4);
             // MIDI tick 0 becomes 960 in the score, so bar n of a 4/4 score starts at 960 + 3840
             // * n.
             EXPECT_EQ(header(document, 0).at("start"), 960);
             EXPECT_EQ(document.at("song").at("tempo"), 120);
         }},
        {"a note across the bar line is tied",
         [] { return built(fileOf({importTrack("One", 0, {{1920, 5760, 40}})})); },
         [](const Json& document) {
             // The note runs from 1920 to 5760 and the bar line is at 3840, so it is cut into two
             // halves of 1920 ticks, the second one tied.
             EXPECT_EQ(barText(document, 0, 0), (std::vector<std::string>{"2 rest", "2 6:0"}));
             EXPECT_EQ(barText(document, 0, 1), (std::vector<std::string>{"2 6:0~", "2 rest"}));
             EXPECT_EQ(header(document, 1).at("start"), 4800);
             EXPECT_EQ(firstBeat(document, 0, 1).at("start"), 4800);
         }},
        {"a note starting under a held one makes a chord with a tie",
         [] { return built(fileOf({importTrack("One", 0, {{0, 1920, 45}, {960, 1920, 52}})})); },
         [](const Json& document) {
             // The second note starts at 960 and cuts the held one there. Key 45 is struck as a
             // quarter on open string 5, then continues as a tie beside key 52 on string 4, fret
             // 2.
             EXPECT_EQ(barText(document, 0, 0), (std::vector<std::string>{"4 5:0", "4 4:2,5:0~", "2 rest"}));
         }},
        {"notes together are one chord, string 1 first",
         [] { return built(fileOf({importTrack("One", 0, {{0, 960, 59}, {0, 960, 64}})})); },
         [](const Json& document) {
             EXPECT_EQ(barText(document, 0, 0), (std::vector<std::string>{"4 1:0,2:0", "2. rest"}));
         }},
        {"triplet grids write single triplet beats",
         [] { return built(fileOf({importTrack("One", 0, {{0, 320, 60}})}), 320, 320); },
         [](const Json& document) {
             // The 320-tick note is followed by rests of 2880 and 640 ticks, which fill the bar to
             // 3840. No tuplet group is completed around the single triplet note.
             EXPECT_EQ(barText(document, 0, 0), (std::vector<std::string>{"8t 2:1", "2. rest", "4t rest"}));
         }},
        {"a 3/4 signature from the start",
         [] {
             MidiFile file = fileOf({importTrack("One", 0, {{0, 960, 60}, {2880, 3840, 60}})});
             file.timeSignatures = {{0, 3, 4}};
             return built(file);
         },
         [](const Json& document) {
             const Json blankHeader = tesk::editing::blankScore().at("song").at("measureHeaders").at(0);
             ASSERT_EQ(document.at("song").at("measureHeaders").size(), 2u);
             for (int bar = 0; bar < 2; ++bar) {
                 EXPECT_EQ(header(document, bar).at("timeSignature").at("numerator"), 3);
                 EXPECT_EQ(header(document, bar).at("timeSignature").at("denominator").at("value"), 4);
                 // Only the numbers of the signature change; the beam grouping is still the one
                 // from the blank score.
                 EXPECT_EQ(header(document, bar).at("timeSignature").at("beams"), blankHeader.at("timeSignature").at("beams"));
             }
             EXPECT_EQ(header(document, 1).at("start"), 960 + 2880);
             EXPECT_EQ(barText(document, 0, 0), (std::vector<std::string>{"4 2:1", "2 rest"}));
         }},
        {"a signature change on a bar line, and one quantized onto it",
         [] {
             MidiFile file = fileOf({importTrack("One", 0, {{0, 960, 60}, {6720, 7680, 60}})});
             // On the 240 grid, tick 3850 rounds to 3840, exactly the end of the first 4/4 bar, so
             // the change needs no shortened bar. The 3/4 bars then start at 3840 and 6720, and
             // the second note falls in the last of the three.
             file.timeSignatures = {{0, 4, 4}, {3850, 3, 4}};
             return built(file, 240, 240);
         },
         [](const Json& document) {
             ASSERT_EQ(document.at("song").at("measureHeaders").size(), 3u);
             EXPECT_EQ(header(document, 0).at("timeSignature").at("numerator"), 4);
             EXPECT_EQ(header(document, 1).at("timeSignature").at("numerator"), 3);
             EXPECT_EQ(header(document, 2).at("timeSignature").at("numerator"), 3);
         }},
        {"tempo changes go to the song and to the first track's beats",
         [] {
             MidiFile file = fileOf({importTrack("One", 0, {{0, 7680, 40}}), importTrack("Two", 1, {{0, 960, 64}})});
             // Two tempos share tick 0 and the later entry wins, so the song gets 100. The one at
             // 3840 is the start of bar 1.
             file.tempos = {{0, 90}, {0, 100}, {3840, 140}};
             return built(file);
         },
         [](const Json& document) {
             EXPECT_EQ(document.at("song").at("tempo"), 100);
             EXPECT_EQ(document.at("song").at("tempoName"), "");
             // A tempo change is written on a beat of the first track alone. The fields it leaves
             // unchanged are marked as such: -1 for wah and null for volume.
             const Json& change = firstBeat(document, 0, 1).at("effect").at("mixTableChange");
             ASSERT_TRUE(change.is_object());
             EXPECT_EQ(change.at("tempo").at("value"), 140);
             EXPECT_EQ(change.at("tempo").at("duration"), 0);
             EXPECT_EQ(change.at("hideTempo"), false);
             EXPECT_EQ(change.at("wah").at("value"), -1);
             EXPECT_TRUE(change.at("volume").is_null());
             EXPECT_TRUE(firstBeat(document, 0, 0).at("effect").at("mixTableChange").is_null());
             EXPECT_TRUE(firstBeat(document, 1, 1).at("effect").at("mixTableChange").is_null());
         }},
        {"a pickup beat before the first full bar is a bar of its own length",
         [] {
             MidiFile file = fileOf({importTrack("One", 0, {{0, 960, 60}, {960, 2400, 62}})});
             // The 6/8 signature arrives after 960 ticks, well before a 4/4 bar would end. The bar
             // is cut to what was played, 1/4, and the next one starts at 960 + 960.
             file.timeSignatures = {{0, 4, 4}, {960, 6, 8}};
             return built(file);
         },
         [](const Json& document) {
             ASSERT_EQ(document.at("song").at("measureHeaders").size(), 2u);
             EXPECT_EQ(header(document, 0).at("timeSignature").at("numerator"), 1);
             EXPECT_EQ(header(document, 0).at("timeSignature").at("denominator").at("value"), 4);
             EXPECT_EQ(header(document, 1).at("start"), 960 + 960);
             EXPECT_EQ(header(document, 1).at("timeSignature").at("numerator"), 6);
             EXPECT_EQ(header(document, 1).at("timeSignature").at("denominator").at("value"), 8);
             EXPECT_EQ(barText(document, 0, 0), (std::vector<std::string>{"4 2:1"}));
             // A 6/8 bar lasts 2880 ticks. The note takes 1440 of them, a dotted quarter, and a
             // rest of the same length fills the other half.
             EXPECT_EQ(barText(document, 0, 1), (std::vector<std::string>{"4. 2:3", "4. rest"}));
         }},
        {"a tempo repeated unchanged is written once",
         [] {
             MidiFile file = fileOf({importTrack("One", 0, {{0, 7680, 40}})});
             // The repeats at 1920 and 5760 fall in the middle of bars. Were they written, each
             // would split its whole note in two, so the undivided "1" beats below show that they
             // are dropped.
             file.tempos = {{0, 153}, {1920, 153}, {3840, 100}, {5760, 100}};
             return built(file);
         },
         [](const Json& document) {
             EXPECT_EQ(document.at("song").at("tempo"), 153);
             EXPECT_EQ(barText(document, 0, 0), (std::vector<std::string>{"1 6:0"}));
             EXPECT_EQ(barText(document, 0, 1), (std::vector<std::string>{"1 6:0~"}));
             EXPECT_EQ(firstBeat(document, 0, 1).at("effect").at("mixTableChange").at("tempo").at("value"), 100);
         }},
        {"a track's volume and pan come from its channel's controllers",
         [] {
             MidiTrack mixed = importTrack("Mixed", 0, {{0, 960, 60}});
             mixed.volume = 90;
             mixed.balance = 20;
             return built(fileOf({mixed, importTrack("Plain", 1, {{0, 960, 60}})}));
         },
         [](const Json& document) {
             const Json& tracks = document.at("song").at("tracks");
             // The nearest of the eighths a saved score keeps: 90 is 11.25 eighths, 20 is 2.5.
             EXPECT_EQ(tracks.at(0).at("channel").at("volume"), 88);
             // 2.5 eighths lies midway between 16 and 24 and goes up.
             EXPECT_EQ(tracks.at(0).at("channel").at("balance"), 24);
             const Json& template_ = tesk::editing::defaults().at("Track").at("channel");
             EXPECT_EQ(tracks.at(1).at("channel").at("volume"), template_.at("volume"));
             EXPECT_EQ(tracks.at(1).at("channel").at("balance"), template_.at("balance"));
         }},
        {"a tempo change splits the first track's rhythm where it lands",
         [] {
             MidiFile file = fileOf({importTrack("One", 0, {{0, 1920, 40}})});
             // Tick 1000 rounds to 960 on this grid, in the middle of the note. A change needs a
             // beat to sit on, so the half note becomes a quarter and a tied quarter. Nothing is
             // set at tick 0, so the song keeps 120 and the first beat has no change.
             file.tempos = {{1000, 80}};
             return built(file, 960, 960);
         },
         [](const Json& document) {
             EXPECT_EQ(barText(document, 0, 0), (std::vector<std::string>{"4 6:0", "4 6:0~", "2 rest"}));
             EXPECT_EQ(document.at("song").at("tempo"), 120);
             EXPECT_EQ(firstBeat(document, 0, 0).at("effect").at("mixTableChange"), nullptr);
         }},
        {"a drum track keeps its keys as frets on strings of pitch 0",
         [] { return built(fileOf({importTrack("Drums", 9, {{0, 240, 36}, {0, 240, 42}}, 0)})); },
         [](const Json& document) {
             const Json& track = document.at("song").at("tracks").at(0);
             EXPECT_EQ(track.at("isPercussionTrack"), true);
             for (const Json& string : track.at("strings"))
                 EXPECT_EQ(string.at("value"), 0);
             EXPECT_EQ(track.at("channel").at("channel"), 9);
             // 240 ticks make a sixteenth. Both keys sound together and take a string each, with
             // the key number itself as the fret.
             EXPECT_EQ(barText(document, 0, 0).at(0), "16 1:36,2:42");
         }},
        // A kick held past the hi-hat struck after it, and a crash ringing over the bar line: each hit fills its
        // own beat and what its length leaves is rest, as a drummer reads it.
        {"a drum hit is one note, never tied",
         [] { return built(fileOf({importTrack("Drums", 9, {{0, 1200, 36}, {240, 480, 42}, {3360, 4800, 49}}, 0)})); },
         [](const Json& document) {
             // The kick lasts until 1200 but is cut at 240, where the hi-hat starts. The hi-hat
             // ends at 480, and the rests run to 1200, the kick's own end, then to 3120 and 3360.
             // The crash keeps the 480 ticks left in the bar.
             EXPECT_EQ(barText(document, 0, 0),
                       (std::vector<std::string>{"16 1:36", "16 2:42", "8. rest", "2 rest", "16 rest", "8 1:49"}));
             // The crash's remaining 960 ticks are a rest here instead of a tie, and the empty
             // remainder of the bar follows as a rest of its own.
             EXPECT_EQ(barText(document, 0, 1), (std::vector<std::string>{"4 rest", "2. rest"}));
         }},
        {"velocities become the nearest dynamic",
         [] { return built(fileOf({importTrack("One", 0, {{0, 240, 40, 100}, {240, 480, 40, 64}, {480, 720, 40, 0}, {720, 960, 40, 127}})})); },
         [](const Json& document) {
             const Json& beats = document.at("song").at("tracks").at(0).at("measures").at(0).at("voices").at(0).at("beats");
             // The levels lie 16 apart, from 15 to 127: 100 is nearer to 95 than to 111, and
             // velocity 0 still gives the softest level.
             const int expected[] = {95, 63, 15, 127};
             for (int i = 0; i < 4; ++i)
                 EXPECT_EQ(beats.at(std::size_t(i)).at("notes").at(0).at("velocity"), expected[i]) << i;
         }},
        {"unticked rows are left out and numbers stay consecutive",
         [] {
             return built(fileOf({importTrack("A", 0, {{0, 960, 60}}), importTrack("B", 1, {{0, 960, 60}}),
                                  importTrack("C", 2, {{0, 960, 60}})}),
                          240, 240, [](std::vector<TrackImport>& rows) { rows[1].import = false; });
         },
         [](const Json& document) {
             const Json& tracks = document.at("song").at("tracks");
             ASSERT_EQ(tracks.size(), 2u);
             EXPECT_EQ(tracks[0].at("name"), "A");
             EXPECT_EQ(tracks[1].at("name"), "C");
             // Numbers count the imported tracks, so C moves up to 2, while its channel was fixed
             // when the rows were made and does not close the gap left by B.
             EXPECT_EQ(tracks[1].at("number"), 2);
             // Rows keep the outputs they were first given.
             EXPECT_EQ(tracks[1].at("channel").at("channel"), 2);
         }},
        {"a row's edited track keeps its name and colour",
         [] {
             return built(fileOf({importTrack("Bass", 0, {{0, 960, 40}}, 33)}), 240, 240, [](std::vector<TrackImport>& rows) {
                 rows[0].track["name"] = "My bass";
                 rows[0].track["color"]["b"] = 200;
                 // Port, channels and instrument are fields of the row beside its track object,
                 // and the finished track takes its values from them: instrument 34 here, although
                 // the MIDI track had program 33.
                 rows[0].port = 2;
                 rows[0].channel = 4;
                 rows[0].effectChannel = 5;
                 rows[0].instrument = 34;
             });
         },
         [](const Json& document) {
             const Json& track = document.at("song").at("tracks").at(0);
             EXPECT_EQ(track.at("name"), "My bass");
             EXPECT_EQ(track.at("color").at("b"), 200);
             EXPECT_EQ(track.at("clefTranspose"), 12);
             EXPECT_EQ(track.at("strings").size(), 4u);
             EXPECT_EQ(track.at("port"), 2);
             EXPECT_EQ(track.at("channel").at("channel"), 4);
             EXPECT_EQ(track.at("channel").at("effectChannel"), 5);
             EXPECT_EQ(track.at("channel").at("instrument"), 34);
         }},
        {"a row without a track object starts from the blank score's track",
         [] {
             return built(fileOf({importTrack("Bass", 0, {{0, 960, 40}})}), 240, 240, [](std::vector<TrackImport>& rows) {
                 // Without a track object the MIDI name "Bass" has no way into the score, so the
                 // blank score's track name is expected. The tuning is still read from the row,
                 // and these four bass strings bring the same clef transposition of 12 as in the
                 // case before.
                 rows[0].track = nullptr;
                 rows[0].tuning = {43, 38, 33, 28};
             });
         },
         [](const Json& document) {
             const Json& track = document.at("song").at("tracks").at(0);
             EXPECT_EQ(track.at("name"), tesk::editing::blankScore().at("song").at("tracks").at(0).at("name"));
             EXPECT_EQ(track.at("clefTranspose"), 12);
             EXPECT_EQ(track.at("color").at("r"), 255);
             EXPECT_EQ(track.at("color").at("g"), 255);
             EXPECT_EQ(track.at("color").at("b"), 0);
         }},
        {"names and titles a saved file cannot hold are reduced, its dashes kept",
         [] {
             Json blank = tesk::editing::blankScore();
             // buildScore is called directly here because `built` makes its own blank score and
             // gives no access to the title.
             blank["song"]["title"] = "\u6771\u4EAC " + std::string(300, 'x');
             const MidiFile file = fileOf({importTrack("Lead\tguitar \u2014 " "0123456789012345678901234567890123456789", 0,
                                                       {{0, 960, 60}})});
             return buildScore(file, tesk::midiImport::defaultTrackImports(file, blank), 240, 240, blank);
         },
         [](const Json& document) {
             // The tab turns into a question mark and the dash stays. The name is cut at 40
             // characters, counting the dash as one although it takes three bytes in UTF-8.
             EXPECT_EQ(document.at("song").at("tracks").at(0).at("name"), "Lead?guitar \u2014 01234567890123456789012345");
             const std::string title = document.at("song").at("title");
             EXPECT_EQ(title.rfind("?? xxx", 0), 0u);
             // The two characters that cannot be kept become one question mark each, and the title
             // ends at 255 bytes.
             EXPECT_EQ(title.size(), 255u);
         }},
    };
    // A failed ASSERT in a check only leaves that check's function, so the lyrics and the round
    // trip are still tested for that case, and the cases after it still run.
    for (const Built& test : cases) {
        SCOPED_TRACE(test.name);
        try {
            const Json document = test.build();
            test.check(document);
            EXPECT_TRUE(document.at("song").at("lyrics").at("lines").at(0).at("lyrics") == "");
            tesk::testing::expectSavesAndReopens(document, test.name);
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

TEST(ImportBuilder, RefusesWhatCannotBeImported)
{
    const auto oneTrack = [](std::vector<Played> notes) { return fileOf({importTrack("Lead", 0, std::move(notes))}); };
    // Open strings from 64 down to 40 with 24 frets reach keys 40 to 88. That is why key 30 and
    // key 89 are refused below, one for each end.
    const auto inStandardTuning = [](std::vector<TrackImport>& rows) { rows[0].tuning = {64, 59, 55, 50, 45, 40}; };
    struct Refusal {
        const char* name;
        std::function<Json()> build;
        std::string message;
    };
    // Each entry breaks one rule and expects the whole message. In the case with grids of 60 and
    // 160, the first note ends at 160 and the second starts at 180, which leaves a gap of 20 ticks
    // that no note value fills.
    const Refusal cases[] = {
        {"no rows",
         [] {
             Json blank = tesk::editing::blankScore();
             return buildScore(MidiFile{}, {}, 240, 240, blank);
         },
         "Select at least one track containing notes."},
        {"no ticked notes",
         [&] { return built(oneTrack({{0, 960, 60}}), 240, 240, [](auto& rows) { rows[0].import = false; }); },
         "Select at least one track containing notes."},
        {"a signature inside a bar where no bar length can end",
         [&] {
             MidiFile file = oneTrack({{0, 960, 60}});
             // A bar cut off at tick 160 would be 1/24 of a whole note, and no signature with a
             // power of two below the line can express that. The pickup of 960 ticks further up
             // works because it is 1/4.
             file.timeSignatures = {{160, 3, 4}};
             return built(file, 160, 160);
         },
         "A MIDI time-signature change occurs inside a bar. Adjust the MIDI time signatures to bar boundaries before "
         "importing."},
        {"one bar more than the most", [&] { return built(oneTrack({{20000 * 3840, 20000 * 3840 + 240, 60}})); },
         "MIDI import exceeds 20,000 bars."},
        {"bars past the last tick",
         [&] {
             MidiFile file = oneTrack({{2147480000, 2147480240, 60}});
             // Bars of 255/1 last 979,200 ticks, so the note lies in bar 2194, far from the bar
             // limit. That bar would end at 2,148,364,800, past the largest 32-bit int,
             // 2,147,483,647.
             file.timeSignatures = {{0, 255, 1}};
             return built(file);
         },
         "Score timeline exceeds its supported length."},
        // The rows would start on a tuning that holds these notes; the user keeps standard tuning.
        {"notes the tuning cannot hold", [&] { return built(oneTrack({{0, 960, 30}}), 240, 240, inStandardTuning); },
         "Selected tuning cannot display every note of Lead. Change tuning or octave, or untick the track. F#1 lies "
         "below the lowest open string, E2. Change tuning or octave."},
        {"notes past the last fret", [&] { return built(oneTrack({{0, 960, 89}}), 240, 240, inStandardTuning); },
         "Selected tuning cannot display every note of Lead. Change tuning or octave, or untick the track. F6 lies "
         "above fret 24 of every string. Change tuning or octave."},
        {"a chord larger than the strings that reach it",
         [&] {
             std::vector<Played> cluster;
             for (int pitch = 40; pitch < 56; ++pitch)
                 cluster.push_back({0, 960, pitch});
             return built(oneTrack(cluster), 240, 240, [](auto& rows) {
                 // There are 16 notes and 16 strings, but the string tuned to 100 is too high for
                 // keys 40 to 55, which leaves 15. Each note could be played alone, so the message
                 // names no single note.
                 rows[0].tuning.assign(15, 36);
                 rows[0].tuning.push_back(100);
             });
         },
         "Selected tuning cannot display every note of Lead. Change tuning or octave, or untick the track."},
        {"grids that leave 20 ticks", [&] { return built(oneTrack({{0, 160, 60}, {180, 340, 60}}), 60, 160); },
         "The selected quantization grids create unsupported durations. Use matching straight or triplet grids."},
        {"more tracks than a score holds",
         [] {
             std::vector<MidiTrack> tracks(257, importTrack("T", 0, {{0, 960, 60}}));
             return built(fileOf(tracks));
         },
         "Score count limit exceeded"},
    };
    // Each build runs inside errorOf, which gives back the text of the error it raised.
    for (const Refusal& refusal : cases)
        EXPECT_EQ(errorOf([&] { refusal.build(); }), refusal.message) << refusal.name;

    // Exactly the most bars a MIDI import writes.
    const Json most = built(oneTrack({{19999 * 3840, 20000 * 3840, 60}}));
    // The note fills the last bar, from 19999 * 3840 to 20000 * 3840. Ending on the bar line does
    // not open another one.
    EXPECT_EQ(most.at("song").at("measureHeaders").size(), 20000u);
}

TEST(ImportBuilder, VelocitiesMapToTheNearestLevelLouderOnTies)
{
    // The pairs sit on either side of each midpoint. 22 is 7 from 15 and 9 from 31, so it goes
    // down; 23 is 8 from both and goes up to 31. The same happens at 39, 87, 103 and 119.
    const std::pair<int, int> cases[] = {{0, 15}, {22, 15}, {23, 31}, {38, 31}, {39, 47}, {64, 63},
                                         {86, 79}, {87, 95}, {100, 95}, {102, 95}, {103, 111}, {119, 127}, {127, 127}};
    for (const auto& [velocity, dynamic] : cases)
        EXPECT_EQ(tesk::midiImport::velocityDynamic(velocity), dynamic) << velocity;
}
