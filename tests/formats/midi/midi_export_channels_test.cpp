// Tracks that share a MIDI channel in an exported file, read by python3-mido: a track that glides on a channel
// another track keeps for its effects must leave that track's notes their own sound, and take its own for its notes;
// and where a track is exported clean, with no program or controller change after the start, its notes and the other
// tracks' must keep their sound all the same.
#include "formats/gp/read_score.h"
#include "tests/common/child_program.h"
#include "tests/formats/midi/exported_notes.h"
#include "tests/common/rendered_sound.h"
#include "tests/playback/channel_hungry_band.h"
#include "tests/playback/visited_channel.h"

#include <gtest/gtest.h>

#include <QDirIterator>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using tesk::Json;
using tesk::testing::TestScore;

// Every channel message of a file read by mido as (tick, chunk index, position in the chunk, port, message), in time
// order over all track chunks, chunk by chunk at one tick, as a sequencer plays them. The scripts below start with it.
constexpr const char* midoTimedMessages = R"(
import sys, json, mido
def timed_messages(midi):
    timed = []
    for index, track in enumerate(midi.tracks):
        tick, port = 0, 0
        for position, message in enumerate(track):
            tick += message.time
            if message.type == "midi_port":
                port = message.port
            elif hasattr(message, "channel"):
                timed.append((tick, index, position, port, message))
    timed.sort(key=lambda entry: entry[:3])
    return timed
)";

QString midoScript(const char* body)
{
    return QString::fromUtf8(midoTimedMessages) + QString::fromUtf8(body);
}

// For each file: the note-ons that sound with a bank, program, volume or pan other than the one their own track last
// sent, or bent by another track. What another track left on a channel counts only where it differs from the note's
// own; two tracks that both play a channel as their own (both reset it) share it by design and are not judged.
constexpr const char* midoForeignSound = R"(
results = []
for path in sys.argv[1:]:
    midi = mido.MidiFile(path)
    timed = timed_messages(midi)
    owners = {}
    for tick, index, position, port, message in timed:
        if message.type == "control_change" and message.control == 121:
            owners.setdefault((port, message.channel), set()).add(index)
    state, own, foreign, examples = {}, {}, 0, []
    for tick, index, position, port, message in timed:
        channel = (port, message.channel)
        key = None
        if message.type == "program_change":
            key, value = "program", message.program
        elif message.type == "control_change" and message.control in (0, 7, 10):
            key, value = message.control, message.value
        elif message.type == "pitchwheel":
            key, value = "bend", message.pitch
        if key is not None:
            state[(channel, key)] = (index, value)
            if key != "bend":
                own[(index, key)] = value
            continue
        if message.type != "note_on" or message.velocity == 0:
            continue
        sharers = owners.get(channel, set())
        if index in sharers and len(sharers) > 1:
            continue
        for key in ("program", 0, 7, 10, "bend"):
            setter = state.get((channel, key))
            expected = 0 if key == "bend" else own.get((index, key))
            if expected is None or (setter is not None and setter[0] == index):
                continue
            held = setter[1] if setter is not None else (0 if key == "bend" else None)
            if held != expected:
                foreign += 1
                if len(examples) < 3:
                    examples.append({"tick": tick, "channel": message.channel, "what": str(key), "held": held,
                                     "own": expected})
    results.append({"foreign": foreign, "examples": examples})
print(json.dumps(results))
)";

}

TEST(MidiExportChannels, EveryNoteOfACorpusExportSoundsWithItsOwnTracksSound)
{
    // The band scores that give all sixteen channels to tracks (gpx/full-song.gpx, gp5/full-song-2.gp5,
    // gp5/nightwish.gp5) glide their legato slides on channels other tracks keep for their effects.
    const QString root = corpusFolder();
    ASSERT_TRUE(QDir(root).exists()) << "corpus folder " << root.toStdString() << " not found; set TESK_CORPUS";
    QTemporaryDir folder;
    std::vector<std::string> names;
    QStringList paths;
    QDirIterator found(root, {"*.gp3", "*.gp4", "*.gp5", "*.gpx", "*.gp"}, QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext()) {
        const QString path = found.next();
        try {
            const tesk::Score score(tesk::gp::readFile(path));
            paths << tesk::testing::exported(score, folder, QString::number(names.size()));
        } catch (const std::exception&) {
            continue; // refused on opening or export, which the corpus export test covers
        }
        names.push_back(QDir(root).relativeFilePath(path).toStdString());
    }
    ASSERT_GT(names.size(), 100u);
    for (const char* band : {"gpx/full-song.gpx", "gp5/full-song-2.gp5", "gp5/nightwish.gp5"})
        EXPECT_NE(std::find(names.begin(), names.end(), band), names.end()) << band << " exported";

    const tesk::testing::ChildRun python = tesk::testing::runChildProgram(
        QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), midoScript(midoForeignSound)} + paths, 600000);
    ASSERT_TRUE(python.inTime) << "mido took too long";
    ASSERT_TRUE(python.succeeded()) << python.error.toStdString();
    const Json results = Json::parse(python.out.toStdString());
    ASSERT_EQ(results.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(results[i].at("foreign"), 0) << names[i] << ": notes sounding with another track's sound, e.g. "
                                               << results[i].at("examples").dump();
}

namespace {

// What a file read by mido sounds: every note-on with its track's name, its channel and the bank, program, volume
// and pan its channel holds then; and for each query [track name, tick] the keys that track sounds at the tick, each
// bent by its channel's pitch wheel at the bend range registered parameter 0 last set (2 semitones before any).
constexpr const char* midoSounding = R"(
midi = mido.MidiFile(sys.argv[1])
queries = sorted(enumerate(json.loads(sys.argv[2])), key=lambda entry: entry[1][1])
timed = timed_messages(midi)
names = [track.name for track in midi.tracks]
state, sounding, notes, answers = {}, {}, [], [None] * len(queries)
def answer(upto):
    while queries and queries[0][1][1] < upto:
        number, (name, tick) = queries.pop(0)
        keys = []
        for (port, channel, key), index in sounding.items():
            if names[index] == name:
                held = state[(port, channel)]
                keys.append(key + held["bend"] * held["range"] / 8192.0)
        answers[number] = sorted(keys)
for tick, index, position, port, message in timed:
    answer(tick)
    held = state.setdefault((port, message.channel), {"bank": None, "program": None, "volume": None, "pan": None,
                                                      "range": 2, "bend": 0, "msb": 127, "lsb": 127})
    if message.type == "program_change":
        held["program"] = message.program
    elif message.type == "pitchwheel":
        held["bend"] = message.pitch
    elif message.type == "control_change":
        control, value = message.control, message.value
        if control in (0, 7, 10):
            held[{0: "bank", 7: "volume", 10: "pan"}[control]] = value
        elif control == 101:
            held["msb"] = value
        elif control == 100:
            held["lsb"] = value
        elif control == 6 and held["msb"] == 0 and held["lsb"] == 0:
            held["range"] = value
    elif message.type == "note_on" and message.velocity > 0:
        sounding[(port, message.channel, message.note)] = index
        notes.append({"track": names[index], "tick": tick, "channel": message.channel, "bank": held["bank"],
                      "program": held["program"], "volume": held["volume"], "pan": held["pan"]})
    elif message.type in ("note_on", "note_off"):
        sounding.pop((port, message.channel, message.note), None)
answer(float("inf"))
print(json.dumps({"notes": notes, "keys": answers}))
)";

Json heardWithMido(const QString& path, const Json& queries = Json::array())
{
    return tesk::testing::runMidoScript(midoScript(midoSounding), path, {QString::fromStdString(queries.dump())});
}

// A track's sound as the mixer shows it.
struct Sound {
    const char* track;
    int bank, program, volume, pan;
};

// The keys a track sounds at a tick, its legato slide bent by the pitch wheel or struck anew.
struct Sounding {
    const char* track;
    std::int64_t tick;
    std::vector<double> keys;
};

// Gives a track its main and effect channels and the sound its mixer row shows.
void setSound(TestScore& score, int track, int channel, int effectChannel, const Sound& sound)
{
    Json& mix = score.channel(track);
    mix["channel"] = channel;
    mix["effectChannel"] = effectChannel;
    mix["bank"] = sound.bank;
    mix["instrument"] = sound.program;
    mix["volume"] = sound.volume;
    mix["balance"] = sound.pan;
}

Json soundingQueries(const std::vector<Sounding>& sounding)
{
    Json queries = Json::array();
    for (const Sounding& s : sounding)
        queries.push_back({s.track, s.tick});
    return queries;
}

// Expects every note of the track, in what heardWithMido found, to sound with the track's bank, program, volume and
// pan; returns how many notes the track has.
int expectOwnSound(const Json& heard, const Sound& sound)
{
    int notes = 0;
    for (const Json& note : heard.at("notes")) {
        if (note.at("track") != sound.track)
            continue;
        ++notes;
        const std::string at = std::string(sound.track) + "'s note at tick " + note.at("tick").dump() + " on channel " +
                               note.at("channel").dump();
        EXPECT_EQ(note.at("program"), sound.program) << at;
        EXPECT_EQ(note.at("bank"), sound.bank) << at;
        EXPECT_EQ(note.at("volume"), sound.volume) << at;
        EXPECT_EQ(note.at("pan"), sound.pan) << at;
    }
    return notes;
}

// Expects the keys heardWithMido found for the queries of soundingQueries(sounding), bent within 0.02 semitone.
void expectKeys(const Json& heard, const std::vector<Sounding>& sounding)
{
    for (std::size_t q = 0; q < sounding.size(); ++q) {
        const Sounding& expected = sounding[q];
        const Json& keys = heard.at("keys").at(q);
        const std::string at =
            std::string(expected.track) + " at tick " + std::to_string(expected.tick) + ": " + keys.dump();
        ASSERT_EQ(keys.size(), expected.keys.size()) << at;
        for (std::size_t k = 0; k < keys.size(); ++k)
            EXPECT_NEAR(keys[k].get<double>(), expected.keys[k], 0.02) << at;
    }
}

// Three bars of the band, its first bar played second: track 1 slides over a held note in bar 2 while track 2 holds
// its channel 1. With both its channels taken the slide can only borrow channel 2, which track 3 keeps for its
// effects, and that after the start.
TestScore bandSlidingInBar2()
{
    TestScore score = tesk::testing::channelHungryBand(3);
    for (int track : {0, 1}) {
        Json& bars = score.song()["tracks"][track]["measures"];
        std::swap(bars[0]["voices"], bars[1]["voices"]);
    }
    return score;
}

// And track 3 bends E4 up a whole tone over the first quarter of bar 3, over a whole B3, on its effect channel 2.
TestScore bandBendingInBar3()
{
    TestScore score = bandSlidingInBar2();
    score.beat(2, 2, 0, 4)["notes"][0]["effect"]["bend"] = TestScore::bend({{0, 0}, {12, 4}});
    score.beat(2, 2, 1, 1)["notes"][0]["string"] = 2;
    return score;
}

// Two tracks that keep no channel for their effects: each slides over a held note, track 2 in bar 1 and track 1
// in bar 2, so both glide on the first channel no track names.
TestScore twoTracksGlidingOnOneSpareChannel()
{
    TestScore score(2, 2);
    setSound(score, 0, 0, 0, {"Rivare", 0, 25, 90, 30});
    setSound(score, 1, 2, 2, {"Track 2", 0, 40, 50, 100});
    tesk::testing::legatoSlideOverAHeldNote(score, 0, 1);
    tesk::testing::legatoSlideOverAHeldNote(score, 1, 0);
    return score;
}

}

TEST(MidiExportChannels, ACleanTrackSoundsWithItsOwnInstrumentAndItsSlidesReachTheirNote)
{
    // A clean track sends no program or controller change after the start, nor does any track's change reach a
    // clean one: every note must sound with its own track's sound, and every slide reach its note, on channels
    // set up once at the start. At 120 bpm, 960 ticks a quarter; B3 is 59, E4 64, F#4 66.
    const Sound guitar{"Rivare", 2, 25, 90, 30};   // the band's track 1
    const Sound organ{"Track 3", 0, 40, 50, 100};  // the band's track 3
    const Sound first{"Rivare", 0, 25, 90, 30};    // the two tracks' track 1
    const Sound second{"Track 2", 0, 40, 50, 100}; // the two tracks' track 2
    const std::vector<Sounding> slides{{"Rivare", 3840 + 480, {59, 64}}, {"Rivare", 3840 + 1440, {59, 66}}};
    std::vector<Sounding> slidesAndBend = slides;
    slidesAndBend.push_back({"Track 3", 7680 + 480, {59, 65}});
    struct Case {
        const char* name;
        TestScore score;
        std::vector<bool> clean;
        std::vector<Sound> sounds;
        std::vector<Sounding> sounding;
    };
    const std::vector<bool> everyTrack(14, true);
    const Case cases[] = {
        {"the band, every track clean: track 1's slide would borrow track 3's idle effect channel",
         bandSlidingInBar2(), everyTrack, {guitar}, slides},
        {"the band with only track 1 clean", bandSlidingInBar2(), {true}, {guitar}, slides},
        {"the band, every track clean, track 3 bending on its effect channel in bar 3", bandBendingInBar3(), everyTrack,
         {guitar, organ}, slidesAndBend},
        {"the band with only track 3 clean, bending on its effect channel in bar 3", bandBendingInBar3(),
         {false, false, true}, {guitar, organ}, slidesAndBend},
        {"two tracks gliding on one channel no track names, both clean", twoTracksGlidingOnOneSpareChannel(),
         {true, true}, {first, second},
         {{"Track 2", 480, {59, 64}}, {"Track 2", 1440, {59, 66}}, {"Rivare", 3840 + 480, {59, 64}},
          {"Rivare", 3840 + 1440, {59, 66}}}},
    };
    QTemporaryDir folder;
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = tesk::testing::exported(c.score.build(), folder, QString::number(index++), -1, c.clean);
        const Json heard = heardWithMido(path, soundingQueries(c.sounding));
        for (const Sound& sound : c.sounds)
            EXPECT_GT(expectOwnSound(heard, sound), 0) << sound.track << " sounds";
        expectKeys(heard, c.sounding);
    }
}

TEST(MidiExportChannels, EveryNoteOfACleanExportOfTheBandScoresSoundsWithItsTracksInstrument)
{
    // The band scores give all sixteen channels to tracks; the acoustic guitar's legato slides find both its
    // channels taken. Exported with every Clean box ticked, each track's notes keep the instrument of its track.
    ASSERT_TRUE(QDir(corpusFolder()).exists()) << "corpus folder not found; set TESK_CORPUS";
    const std::map<std::string, int> programs{
        {"Anette voice", 73}, {"Marco voice", 64}, {"Choirs", 52},           {"Emmpu(Acoustic)", 25},
        {"Emppu(Disto)", 30}, {"Tuomas", 0},       {"Marco", 34},            {"Strings ensemble", 49},
        {"Pipe", 72},         {"Timpani/Brass", 47}, {"Jukka", 0},
    };
    QTemporaryDir folder;
    int index = 0;
    for (const char* file : {"gpx/full-song.gpx", "gp5/full-song-2.gp5", "gp5/nightwish.gp5"}) {
        SCOPED_TRACE(file);
        const tesk::Score score(tesk::gp::readFile(tesk::testing::corpusFile(file)));
        const QString path = tesk::testing::exported(score, folder, QString::number(index++), -1,
                                                     std::vector<bool>(score.tracks.size(), true));
        const Json heard = heardWithMido(path);
        std::map<std::string, int> wrong;
        int notes = 0;
        for (const Json& note : heard.at("notes")) {
            const auto program = programs.find(note.at("track").get<std::string>());
            ASSERT_NE(program, programs.end()) << note.at("track");
            ++notes;
            if (note.at("program") != program->second || note.at("bank") != 0)
                ++wrong[program->first];
        }
        EXPECT_GT(notes, 1000);
        EXPECT_TRUE(wrong.empty()) << "notes sounding with another instrument: " << Json(wrong).dump();
    }
}

TEST(MidiExportChannels, EveryNoteOfATrackVisitingAnothersChannelSoundsWithItsOwnTracksSound)
{
    // Track 1 bends and dives on track 2's channel 1 between track 2's notes (see visitedChannel); exported as it
    // plays, every note's channel holds its own track's bank, program, volume and pan when it starts, and each bend
    // reaches its pitch. At 120 bpm, 960 ticks a quarter; E4 is 64, B3 59, G3 55.
    struct Note {
        std::int64_t tick;
        const char* track;
        int channel;
        Sound sound;
    };
    const Sound guitar{"Rivare", 2, 25, 90, 30};
    const Sound organ{"Track 2", 0, 40, 50, 100};
    const Sound louderOrgan{"Track 2", 0, 40, 72, 100};
    const Note notes[] = {
        {0, "Rivare", 0, guitar},          {0, "Track 2", 1, organ},          {960, "Rivare", 1, guitar},
        {1920, "Track 2", 1, organ},       {3840, "Rivare", 0, guitar},       {3840, "Track 2", 1, organ},
        {4800, "Rivare", 1, guitar},       {5760, "Track 2", 1, louderOrgan}, {6720, "Track 2", 1, louderOrgan},
    };
    const std::vector<Sounding> sounding{{"Rivare", 1919, {59, 66}},
                                         {"Rivare", 5400, {40, 59}},
                                         {"Track 2", 5000, {}},
                                         {"Track 2", 7679, {57}}};
    QTemporaryDir folder;
    const QString path = tesk::testing::exported(tesk::testing::visitedChannel().build(), folder, QStringLiteral("visited"));
    const Json heard = heardWithMido(path, soundingQueries(sounding));
    ASSERT_EQ(heard.at("notes").size(), std::size(notes));
    for (std::size_t i = 0; i < std::size(notes); ++i) {
        const Json& note = heard.at("notes").at(i);
        const Note& expected = notes[i];
        const std::string at = std::string(expected.track) + "'s note at tick " + std::to_string(expected.tick);
        EXPECT_EQ(note.at("tick"), expected.tick) << at;
        EXPECT_EQ(note.at("track"), expected.track) << at;
        EXPECT_EQ(note.at("channel"), expected.channel) << at;
        EXPECT_EQ(note.at("bank"), expected.sound.bank) << at;
        EXPECT_EQ(note.at("program"), expected.sound.program) << at;
        EXPECT_EQ(note.at("volume"), expected.sound.volume) << at;
        EXPECT_EQ(note.at("pan"), expected.sound.pan) << at;
    }
    expectKeys(heard, sounding);
}

namespace {

// One track on channel 0 (program 80, a square wave, which holds its pitch and, having no even harmonics, is heard in
// no other octave), at 120 bpm: a half note E4 (64) bent up a whole tone by its end, then a half note E4 dived two
// octaves with the tremolo bar, down by its first eighth and held there; in bar 2 a quarter note E4 slid into from
// below (two semitones low, one from its first sixteenth, at pitch from its first eighth), then rests.
TestScore bentAndDived()
{
    TestScore score(1, 2);
    score.channel(0)["instrument"] = 80;
    score.beat(0, 0, 0, 2)["notes"][0]["effect"]["bend"] = TestScore::bend({{0, 0}, {12, 4}});
    score.beat(0, 0, 0, 2)["effect"]["tremoloBar"] = TestScore::bend({{0, 0}, {3, -48}, {12, -48}});
    score.beat(0, 1, 0, 4)["notes"][0]["effect"]["slides"] = Json::array({{{"$enum", "SlideType"}, {"value", -1}}});
    score.beats(0, 1, 0, 4, 3, 2);
    return score;
}

}

TEST(MidiExportChannels, ACleanExportSetsABendRangeAtTheStartThatEveryDiveAndBendReaches)
{
    // Exported clean, the channel sends nothing after the start: its bend range must be set there, wide enough for
    // the dive after the bend, and every curve on it drawn at that range. Read by mido, the bend reaches F#4 (66),
    // the dive E2 (40) and the slide D4 (62), D#4 (63), E4; rendered by fluidsynth, the held dive (from 1.25 s)
    // sounds E2.
    QTemporaryDir folder;
    const QString path = tesk::testing::exported(bentAndDived().build(), folder, QStringLiteral("dive"), -1, {true});
    const std::pair<std::int64_t, double> expected[] = {{1919, 66}, {2880, 40}, {3800, 40},
                                                        {3840 + 100, 62}, {3840 + 300, 63}, {3840 + 600, 64}};
    Json queries = Json::array();
    for (const auto& [tick, key] : expected)
        queries.push_back({"Rivare", tick});
    const Json heard = heardWithMido(path, queries);
    for (std::size_t q = 0; q < std::size(expected); ++q) {
        const Json& keys = heard.at("keys").at(q);
        ASSERT_EQ(keys.size(), 1u) << "at tick " << expected[q].first;
        EXPECT_NEAR(keys[0].get<double>(), expected[q].second, 0.02) << "at tick " << expected[q].first;
    }

    const QString wav = folder.filePath(QStringLiteral("dive.wav"));
    ASSERT_TRUE(tesk::testing::renderWithFluidSynth(path, wav));
    const std::optional<tesk::testing::WavSound> sound = tesk::testing::wavSound(wav);
    ASSERT_TRUE(sound.has_value());
    const std::size_t second = std::size_t(sound->rate);
    const std::optional<double> dived = tesk::testing::soundKey(*sound, second * 3 / 2, second / 4);
    ASSERT_TRUE(dived.has_value()) << "no pitch heard in the dive";
    EXPECT_NEAR(*dived, 40.0, 0.3) << "the held dive sounds E2";
}

namespace {

// One bar at 120 bpm, 960 ticks a quarter. Track 1 (channel 0, program 25, bank 2, volume 90, pan 30) names track
// 2's own channel 1 for its effects; over beats 1-2 it plays A3 (57) twice in unison, on string 4 at fret 7 and with
// vibrato on string 3 at fret 2, then rests. Track 2 (channel 1, program 40, bank 0, volume 50, pan 100) rests over
// beats 1-2 and holds G3 (55) over beats 3-4, so that its channel is free while track 1's vibrato sounds.
TestScore unisonWithVibratoNamingAnotherTracksChannel()
{
    TestScore score(2, 1);
    setSound(score, 0, 0, 1, {"Rivare", 2, 25, 90, 30});
    setSound(score, 1, 1, 1, {"Track 2", 0, 40, 50, 100});
    Json& unison = score.beat(0, 0, 0, 2);
    unison["notes"][0]["string"] = 4;
    unison["notes"][0]["value"] = 7;
    Json vibrato = TestScore::note(3, 2);
    vibrato["effect"]["vibrato"] = true;
    unison["notes"].push_back(std::move(vibrato));
    score.beat(0, 0, 0, 2, 2);
    score.beat(1, 0, 0, 2, 2);
    score.beat(1, 0, 0, 2)["notes"][0]["string"] = 3;
    return score;
}

}

TEST(MidiExportChannels, ATrackThatMayNotShareItsEffectChannelKeepsEveryNoteAndItsVibrato)
{
    // Where either track is exported clean, track 1 may not bend on track 2's channel; its vibrato needs a channel
    // apart from the steady A3 all the same, or the two A3s become one note without vibrato. Plain vibrato swings a
    // quarter tone with a period of half a beat (480 ticks) and reaches its full depth after 480 ticks: at 600 it is at
    // its height, at 840 at its depth.
    const Sound guitar{"Rivare", 2, 25, 90, 30};
    const Sound organ{"Track 2", 0, 40, 50, 100};
    const std::vector<Sounding> unison{{"Rivare", 600, {57, 57.25}}, {"Rivare", 840, {56.75, 57}},
                                       {"Track 2", 2400, {55}}};
    const std::pair<const char*, std::vector<bool>> cases[] = {
        {"as it plays", {}},
        {"every track clean", {true, true}},
        {"track 1 clean", {true, false}},
        {"track 2 clean", {false, true}},
    };
    QTemporaryDir folder;
    int index = 0;
    for (const auto& [name, clean] : cases) {
        SCOPED_TRACE(name);
        const QString path = tesk::testing::exported(unisonWithVibratoNamingAnotherTracksChannel().build(), folder,
                                                     QString::number(index++), -1, clean);
        const Json heard = heardWithMido(path, soundingQueries(unison));
        EXPECT_EQ(expectOwnSound(heard, guitar), 2);
        EXPECT_EQ(expectOwnSound(heard, organ), 1);
        expectKeys(heard, unison);
    }
}

TEST(MidiExportChannels, ACleanExportOfTracksGivenAnotherTracksChannelForEffectsPlaysEveryNote)
{
    // fade-to-black.gp4 with the 12-string's Ch2 set to Guitare 3's Ch1 (11) and Guitare 1's Ch2 to Guitare 4's Ch1
    // (13): where either side of a channel is exported clean, neither track may bend there, and each needs a channel
    // of its own in its place, as their notes overlap. Bar 26 of the 12-string opens on A2, E3, A3 and B3, the A3 and
    // E3 with vibrato; its octave strings double the A2 as a second, steady A3. 116 bpm, 4/4 from the start, no repeat
    // before: bar 26 starts at played tick 25 × 3840 = 96000.
    const std::vector<Sounding> doubledA3{{"Guitare 12 cordes", 96000 + 600, {57, 57.25}},
                                          {"Guitare 12 cordes", 96000 + 840, {56.75, 57}}};
    struct Case {
        const char* name;
        bool takeOverSettings; // as the channel menu does: the track takes the sound of the channel's track
        int firstGuitarProgram;
        int twelveStringProgram;
        std::vector<bool> clean; // every track when empty
    };
    const Case cases[] = {
        {"as the channel menu leaves them", true, 30, 30, {}},
        {"each keeping its own instrument", false, 25, 25, {}},
        {"only Guitare 3 and Guitare 4 clean", true, 30, 30, {false, false, false, true, true}},
    };
    ASSERT_TRUE(QDir(corpusFolder()).exists()) << "corpus folder not found; set TESK_CORPUS";
    QTemporaryDir folder;
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json document = tesk::gp::readFile(tesk::testing::corpusFile("gp4/fade-to-black.gp4"));
        Json& tracks = document.at("song").at("tracks");
        for (const auto& [track, owner] : {std::pair{1, 3}, std::pair{0, 4}}) {
            Json& mix = tracks.at(track).at("channel");
            const Json& owners = tracks.at(owner).at("channel");
            if (c.takeOverSettings)
                for (const char* key :
                     {"instrument", "bank", "volume", "balance", "chorus", "reverb", "phaser", "tremolo"})
                    mix[key] = owners.at(key);
            mix["effectChannel"] = owners.at("channel");
        }
        const tesk::Score score(std::move(document));
        const QString plain = tesk::testing::exported(score, folder, QString::number(index++));
        const std::vector<bool> cleanTracks = c.clean.empty() ? std::vector<bool>(score.tracks.size(), true) : c.clean;
        const QString clean = tesk::testing::exported(score, folder, QString::number(index++), -1, cleanTracks);
        const std::map<std::string, int> programs{
            {"Guitare 1 ", c.firstGuitarProgram}, {"Guitare 12 cordes", c.twelveStringProgram},
            {"Guitare 2 ", 30}, {"Guitare 3 ", 30}, {"Guitare 4", 30}, {"Guitare 5 ", 30}, {"Guitare 6 ", 30},
            {"Basse", 33}, {"Intro", 48}, {"Batterie", 27},
        };
        const QString paths[] = {plain, clean};
        std::map<std::string, int> notesPerTrack[2];
        for (int e = 0; e < 2; ++e) {
            SCOPED_TRACE(e == 0 ? "plain export" : "clean export");
            Json heard = heardWithMido(paths[e], soundingQueries(doubledA3));
            std::map<std::string, int> wrong;
            for (const Json& note : heard.at("notes")) {
                const auto program = programs.find(note.at("track").get<std::string>());
                ASSERT_NE(program, programs.end()) << note.at("track");
                ++notesPerTrack[e][program->first];
                if (note.at("program") != program->second)
                    ++wrong[program->first];
            }
            EXPECT_TRUE(wrong.empty()) << "notes sounding with another instrument: " << Json(wrong).dump();
            // Of the keys the chord sounds then, those of the two A3s.
            for (Json& keys : heard.at("keys")) {
                Json a3 = Json::array();
                for (const Json& key : keys)
                    if (std::abs(key.get<double>() - 57.0) < 0.5)
                        a3.push_back(key);
                keys = std::move(a3);
            }
            expectKeys(heard, doubledA3);
        }
        EXPECT_EQ(Json(notesPerTrack[1]), Json(notesPerTrack[0])) << "notes per track, clean against plain";
    }
}
