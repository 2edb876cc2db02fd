#include "formats/midi/midi_export.h"

#include "tests/common/mido_reader.h"
#include "tests/common/rendered_sound.h"
#include "tests/formats/midi/export_fixture.h"
#include "tests/formats/midi/exported_notes.h"
#include "tests/model/score_builder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <map>
#include <tuple>

namespace {

using tesk::Json;
using tesk::midiExport::TrackOptions;
using tesk::testing::ExportFixture;
using tesk::testing::midoMessages;

tesk::midiExport::ExportChoices defaultChoices(std::size_t tracks)
{
    tesk::midiExport::ExportChoices choices;
    choices.trackOptions.assign(tracks, TrackOptions{});
    choices.includedTracks.assign(tracks, true);
    return choices;
}

tesk::midiExport::DrumMap shippedMap(const char* fileName)
{
    return tesk::midiExport::readDrumMap(QCoreApplication::applicationDirPath() + QStringLiteral("/assets/drums/") +
                                         QLatin1String(fileName));
}

// (tick, key) of every note-on with a velocity in a track read by mido.
std::vector<std::pair<std::int64_t, int>> noteOnsOf(const Json& track)
{
    std::vector<std::pair<std::int64_t, int>> ons;
    for (const Json& message : midoMessages(track, "note_on"))
        if (message.at("velocity").get<int>() > 0)
            ons.emplace_back(message.at("tick").get<std::int64_t>(), message.at("note").get<int>());
    return ons;
}

// Every note-on is followed by its note-off on the same channel and key.
void expectNoHangingNote(const Json& track, const std::string& name)
{
    std::map<std::pair<int, int>, int> sounding;
    for (const Json& message : track.at("messages")) {
        const std::string type = message.at("type");
        if (type != "note_on" && type != "note_off")
            continue;
        const std::pair<int, int> key{message.at("channel"), message.at("note")};
        if (type == "note_on" && message.at("velocity").get<int>() > 0)
            ++sounding[key];
        else
            --sounding[key];
    }
    for (const auto& [key, count] : sounding)
        EXPECT_EQ(count, 0) << name << " channel " << key.first << " key " << key.second;
}

}

TEST(MidiExport, TheFixturePlaysAsWrittenInAnIndependentReader)
{
    QTemporaryDir folder;
    const tesk::Score score = ExportFixture::score().build();
    auto choices = defaultChoices(2);
    choices.drumMap = shippedMap("Basic Kit.txt");
    const QString path = folder.filePath(QStringLiteral("fixture.mid"));
    tesk::midiExport::exportMidiFile(score, choices, path);

    const Json mido = tesk::testing::readWithMido(path);
    EXPECT_EQ(mido["type"], 1);
    EXPECT_EQ(mido["ticks_per_beat"], 960);
    ASSERT_EQ(mido["tracks"].size(), 3u);
    const Json& conductor = mido["tracks"][0];
    const Json& lead = mido["tracks"][1];
    const Json& drums = mido["tracks"][2];
    EXPECT_EQ(conductor["name"], "Tempo");
    EXPECT_EQ(lead["name"], "Lead");
    EXPECT_EQ(drums["name"], "Drums");

    const auto signatures = midoMessages(conductor, "time_signature");
    ASSERT_EQ(signatures.size(), 2u);
    EXPECT_EQ(signatures[0]["tick"], ExportFixture::bar1);
    EXPECT_EQ(signatures[0]["numerator"], 4);
    EXPECT_EQ(signatures[1]["tick"], ExportFixture::bar4);
    EXPECT_EQ(signatures[1]["numerator"], 3);
    EXPECT_EQ(signatures[1]["denominator"], 4);
    const auto markers = midoMessages(conductor, "marker");
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0]["tick"], ExportFixture::bar1);
    EXPECT_EQ(markers[0]["text"], "Intro");
    const auto tempos = midoMessages(conductor, "set_tempo");
    ASSERT_EQ(tempos.size(), 21u) << "120 bpm, then one step per bpm of the ramp to 140";
    EXPECT_EQ(tempos.front()["tick"], 0);
    EXPECT_EQ(tempos.front()["tempo"], 500000);
    EXPECT_EQ(tempos[1]["tick"], ExportFixture::bar4 + 96);
    EXPECT_EQ(tempos.back()["tick"], ExportFixture::bar4 + 1920);
    EXPECT_EQ(tempos.back()["tempo"], 60000000 / 140);

    using Bar = ExportFixture;
    std::vector<std::pair<std::int64_t, int>> expectedLead{{Bar::bar1, 66}, {Bar::bar1 + Bar::graceTicks, 64}};
    for (const std::int64_t bar : {Bar::bar2, Bar::bar2Again})
        for (std::int64_t pair = 0; pair < 4; ++pair) {
            expectedLead.emplace_back(bar + 960 * pair, 59);
            expectedLead.emplace_back(bar + 960 * pair + 640, 59);
        }
    std::sort(expectedLead.begin(), expectedLead.end());
    expectedLead.insert(expectedLead.begin() + 10, {Bar::bar3, 69});
    expectedLead.emplace_back(Bar::bar4, 67);
    expectedLead.emplace_back(Bar::bar5, 71);
    EXPECT_EQ(noteOnsOf(lead), expectedLead) << "grace, first beat, swung eighths twice around the first ending, "
                                                "the bend, the second ending";
    for (const Json& note : midoMessages(lead, "note_on"))
        EXPECT_EQ(note["channel"], 0);

    const auto bends = midoMessages(lead, "pitchwheel");
    ASSERT_FALSE(bends.empty());
    EXPECT_EQ(bends.front()["tick"], Bar::bar3);
    EXPECT_EQ(std::max_element(bends.begin(), bends.end(),
                               [](const Json& a, const Json& b) { return a["pitch"] < b["pitch"]; })->at("pitch"),
              1365)
        << "a whole tone at a range of 12";
    EXPECT_EQ(bends.back()["pitch"], 0);
    EXPECT_EQ(bends.back()["tick"], Bar::bar3 + 960) << "back to centre where the bent note ends";

    std::vector<std::pair<std::int64_t, int>> expectedDrums{{Bar::bar1, 36}};
    for (const std::int64_t bar : {Bar::bar2, Bar::bar2Again})
        for (std::int64_t beat = 0; beat < 4; ++beat)
            expectedDrums.emplace_back(bar + 960 * beat, 38);
    for (std::int64_t beat = 0; beat < 3; ++beat)
        expectedDrums.emplace_back(Bar::bar4 + 960 * beat, 38);
    EXPECT_EQ(noteOnsOf(drums), expectedDrums) << "35 and 40 folded onto 36 and 38";
    for (const Json& note : midoMessages(drums, "note_on"))
        EXPECT_EQ(note["channel"], 9);

    expectNoHangingNote(lead, "Lead");
    expectNoHangingNote(drums, "Drums");
    for (const Json& track : mido["tracks"])
        EXPECT_LE(track["messages"].back()["tick"].get<std::int64_t>(), ExportFixture::end);

    const QString wav = folder.filePath(QStringLiteral("fixture.wav"));
    ASSERT_TRUE(tesk::testing::renderWithFluidSynth(path, wav));
    const auto loudness = tesk::testing::wavLoudness(wav);
    ASSERT_TRUE(loudness.has_value());
    EXPECT_GT(*loudness, 0.005) << "the synthesizer plays the file";
}

TEST(MidiExport, RivareTracksGetGuitarVelocitiesAndAreRaisedAnOctave)
{
    tesk::testing::TestScore fixture(2, 1);
    fixture.percussion(1);
    Json& beat = fixture.beat(0, 0, 0, 4);
    Json muted = tesk::testing::TestScore::note(2, 0);
    muted["effect"]["palmMute"] = true;
    Json pinch = tesk::testing::TestScore::note(3, 0);
    pinch["effect"]["harmonic"] = Json{{"type", 4}};
    Json ghost = tesk::testing::TestScore::note(4, 0);
    ghost["effect"]["ghostNote"] = true;
    ghost["velocity"] = 30;
    beat["notes"].push_back(muted);
    beat["notes"].push_back(pinch);
    beat["notes"].push_back(ghost);
    Json& tie = fixture.beat(0, 0, 0, 4)["notes"][0];
    tie["type"]["value"] = 2;
    fixture.beat(1, 0, 0, 4)["notes"][0]["value"] = 36;
    const tesk::Score score = fixture.build();

    QTemporaryDir folder;
    auto choices = defaultChoices(2);
    choices.trackOptions = {{true, false, false}, {true, false, false}};
    const QString path = folder.filePath(QStringLiteral("rivare.mid"));
    tesk::midiExport::exportMidiFile(score, choices, path);
    const Json mido = tesk::testing::readWithMido(path);
    std::map<int, int> velocityOf;
    for (const Json& note : midoMessages(mido["tracks"][1], "note_on"))
        velocityOf[note["note"]] = note["velocity"];
    EXPECT_EQ(velocityOf, (std::map<int, int>{{76, 110}, {71, 40}, {67, 127}, {62, 110}}))
        << "normal 110, palm mute 40, the pinch harmonic 127 at the written pitch, no ghost; all an octave up";
    const auto drumNotes = midoMessages(mido["tracks"][2], "note_on");
    ASSERT_EQ(drumNotes.size(), 1u);
    EXPECT_EQ(drumNotes[0]["note"], 36) << "a guitar flag on a drum track changes nothing";
    EXPECT_EQ(drumNotes[0]["velocity"], 95);
    EXPECT_EQ(score.tracks[0].measures[0].beats[0].notes[2].harmonicType, 4) << "the score keeps its harmonic";
}

namespace {

// Notes for the tie fixture below: a note or tie on a string, with the effects a case gives it.
Json noteWith(int string, int fret, bool tie, std::initializer_list<std::pair<const char*, Json>> effects = {})
{
    Json note = tesk::testing::note(string, fret);
    if (tie)
        note["type"]["value"] = 2;
    for (const auto& [key, value] : effects)
        note["effect"][key] = value;
    return note;
}

}

TEST(MidiExport, ATieIsVoicedForRivareAsTheNoteItHoldsInEveryMode)
{
    using namespace tesk::testing;
    // "Guitar" in standard tuning, four bars of 4/4 from tick 0. B3 string 2 at fret 14 is C#5 (73), its pinch
    // harmonic C#6 (85); G3 string 3 at fret 5 is C4 (60).
    // Bar 1: the pinch harmonic, a half note tied to a half note that carries the same harmonic: one attack.
    // Bar 2: the plain C#5, tied to a half with a pinch harmonic of its own: the harmonic is picked anew.
    // Bar 3 (the program changes to 28): the pinch harmonic for a quarter, tied to a quarter without a harmonic
    // (the harmonic rings on), a quarter rest, then a tie with the pinch harmonic that holds nothing: picked anew.
    // Bar 4: palm-muted C4 tied to a palm-muted quarter, a rest, then a ghost-note tie that holds nothing.
    // "Keys" plays an E2 whole note in every bar.
    const Json pinch = Json{{"type", 4}};
    const Json palmMute = true;
    ScoreBuilder builder;
    builder.track();
    builder.song()["tracks"][0]["name"] = "Guitar";
    builder.song()["tracks"][1]["name"] = "Keys";
    builder.song()["tracks"][1]["channel"]["channel"] = 2;
    builder.song()["tracks"][1]["channel"]["effectChannel"] = 3;
    builder.bar().onTrack(0);
    builder.beat(beat(duration(2), {noteWith(2, 14, false, {{"harmonic", pinch}})}));
    builder.beat(beat(duration(2), {noteWith(2, 14, true, {{"harmonic", pinch}})}));
    builder.bar().onTrack(0);
    builder.beat(beat(duration(2), {noteWith(2, 14, false)}));
    builder.beat(beat(duration(2), {noteWith(2, 14, true, {{"harmonic", pinch}})}));
    builder.bar().onTrack(0);
    Json changed = beat(duration(4), {noteWith(2, 14, false, {{"harmonic", pinch}})});
    Json program = kind("MixTableChange");
    program["instrument"] = kind("MixTableItem");
    program["instrument"]["value"] = 27;
    changed["effect"]["mixTableChange"] = program;
    builder.beat(changed);
    builder.beat(beat(duration(4), {noteWith(2, 14, true)}));
    builder.beat(rest(duration(4)));
    builder.beat(beat(duration(4), {noteWith(2, 14, true, {{"harmonic", pinch}})}));
    builder.bar().onTrack(0);
    builder.beat(beat(duration(4), {noteWith(3, 5, false, {{"palmMute", palmMute}})}));
    builder.beat(beat(duration(4), {noteWith(3, 5, true, {{"palmMute", palmMute}})}));
    builder.beat(rest(duration(4)));
    builder.beat(beat(duration(4), {noteWith(3, 5, true, {{"ghostNote", true}})}));
    for (int bar = 0; bar < 4; ++bar)
        builder.song()["tracks"][1]["measures"][bar]["voices"][0]["beats"].push_back(beat(duration(1), {note(6, 0)}));

    using Attack = std::tuple<std::int64_t, int, int>; // tick, key, velocity
    // As written, at the velocity of the score (a ghost note at 63 %).
    const std::vector<Attack> plain{{0, 85, 95},     {3840, 73, 95},  {5760, 85, 95}, {7680, 85, 95},
                                    {10560, 85, 95}, {11520, 60, 95}, {14400, 60, 59}};
    // Voiced for a sample library, every key an octave up: the pinch harmonics at 127 from their written C#5, the
    // other notes at 110, palm-muted ones at 40, no ghost note; the same attacks.
    const std::vector<Attack> voiced{{0, 85, 127},     {3840, 85, 110},  {5760, 85, 127}, {7680, 85, 127},
                                     {10560, 85, 127}, {11520, 72, 40}, {14400, 72, 110}};
    struct Mode {
        const char* name;
        TrackOptions guitar;
        bool sharedChannel;
        const std::vector<Attack>* expected;
    };
    const Mode modes[] = {
        {"plain export", {false, false, false}, false, &plain},
        {"Rivare", {true, false, false}, false, &voiced},
        {"Rivare and Clean", {true, false, true}, false, &voiced},
        {"Rivare and Split", {true, true, false}, false, &voiced},
        {"Rivare on the channel of Keys", {true, false, false}, true, &voiced},
        {"Rivare, Split and Clean on the channel of Keys", {true, true, true}, true, &voiced},
    };
    QTemporaryDir folder;
    for (const Mode& mode : modes) {
        Json document = builder.document();
        if (mode.sharedChannel)
            document["song"]["tracks"][1]["channel"] = document["song"]["tracks"][0]["channel"];
        const tesk::Score score(std::move(document));
        auto choices = defaultChoices(2);
        choices.trackOptions[0] = mode.guitar;
        const QString path = folder.filePath(QString::fromUtf8(mode.name) + QStringLiteral(".mid"));
        tesk::midiExport::exportMidiFile(score, choices, path);
        const Json mido = tesk::testing::readWithMido(path);

        std::vector<Attack> guitar;
        std::vector<Attack> keys;
        std::size_t guitarTracks = 0;
        for (const Json& track : mido.at("tracks")) {
            if (!track.at("name").is_string())
                continue;
            const std::string name = track.at("name");
            const bool isGuitar = name.rfind("Guitar", 0) == 0;
            guitarTracks += isGuitar ? 1 : 0;
            for (const Json& message : midoMessages(track, "note_on"))
                if (message.at("velocity").get<int>() > 0)
                    (isGuitar ? guitar : keys)
                        .emplace_back(message.at("tick").get<std::int64_t>(), message.at("note").get<int>(),
                                      message.at("velocity").get<int>());
            expectNoHangingNote(track, std::string(mode.name) + ", " + name);
        }
        std::sort(guitar.begin(), guitar.end());
        EXPECT_EQ(guitar, *mode.expected) << mode.name;
        EXPECT_EQ(keys, (std::vector<Attack>{{0, 40, 95}, {3840, 40, 95}, {7680, 40, 95}, {11520, 40, 95}}))
            << mode.name;
        EXPECT_EQ(guitarTracks, mode.guitar.split ? 2u : 1u) << mode.name << ": the program change splits the track";

        // The held pinch harmonic of bar 1 sounds the whole bar.
        const Json notes = tesk::testing::readNotesWithMido(path);
        const Json* first = tesk::testing::trackNamed(notes, "Guitar");
        ASSERT_NE(first, nullptr) << mode.name;
        ASSERT_FALSE(first->at("notes").empty()) << mode.name;
        EXPECT_EQ(first->at("notes")[0].at("tick"), 0) << mode.name;
        EXPECT_EQ(first->at("notes")[0].at("ticks"), 3840) << mode.name;
    }
}

TEST(MidiExport, OnlyIncludedTracksAreWritten)
{
    QTemporaryDir folder;
    const tesk::Score score = ExportFixture::score().build();
    auto choices = defaultChoices(2);
    choices.includedTracks = {false, true};
    choices.options.includeMarkers = false;
    const QString path = folder.filePath(QStringLiteral("drums.mid"));
    tesk::midiExport::exportMidiFile(score, choices, path);
    const Json mido = tesk::testing::readWithMido(path);
    ASSERT_EQ(mido["tracks"].size(), 2u);
    EXPECT_EQ(mido["tracks"][1]["name"], "Drums");
    EXPECT_TRUE(midoMessages(mido["tracks"][0], "marker").empty());
    EXPECT_EQ(noteOnsOf(mido["tracks"][1]).front().second, 35) << "no drum map: General MIDI as written";
}

TEST(MidiExport, EveryWrittenStrikeOfAKeyOnOneChannelIsItsOwnNote)
{
    using namespace tesk::testing;
    // E4 throughout (open string 1 of "Lead", string 2 at fret 4 of "Rhythm"), both tracks on one channel. Bar 1:
    // a whole note in voice 1, a half in voice 2 on beat 2. Bar 2: a half on "Lead", a half on "Rhythm" on beat 2.
    // Bar 3: a quarter on both tracks together.
    ScoreBuilder builder;
    builder.track();
    builder.song()["tracks"][0]["name"] = "Lead";
    builder.song()["tracks"][1]["name"] = "Rhythm";
    builder.song()["tracks"][1]["channel"] = builder.song()["tracks"][0]["channel"];
    builder.bar().onTrack(0).beat(beat(duration(1), {note(1, 0)}));
    builder.voice(1).beat(rest(duration(4))).beat(beat(duration(2), {note(1, 0)})).beat(rest(duration(4)));
    builder.bar().onTrack(0).beat(beat(duration(2), {note(1, 0)})).beat(rest(duration(2)));
    builder.onTrack(1).beat(rest(duration(4))).beat(beat(duration(2), {note(2, 4)})).beat(rest(duration(4)));
    builder.bar().onTrack(0).beat(beat(duration(4), {note(1, 0)})).beat(rest(duration(2, true)));
    builder.onTrack(1).beat(beat(duration(4), {note(2, 4)})).beat(rest(duration(2, true)));
    const tesk::Score score(builder.document());

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("strikes.mid"));
    tesk::midiExport::exportMidiFile(score, defaultChoices(2), path);
    const Json mido = tesk::testing::readWithMido(path);

    using Edge = std::tuple<std::string, std::int64_t, int>; // "on" or "off", tick, key
    const std::map<std::string, std::vector<Edge>> expected = {
        // The half of voice 2 ends the whole note's sound to strike again; the key then holds to the whole note's end.
        // On bar 2's beat 2 "Lead" ends its half where "Rhythm" strikes; its written end does not cut the new note.
        // Bar 3's unison is one attack.
        {"Lead", {{"on", 0, 64}, {"off", 960, 64}, {"on", 960, 64}, {"off", 3840, 64},
                  {"on", 3840, 64}, {"off", 4800, 64}, {"on", 7680, 64}, {"off", 8640, 64}}},
        {"Rhythm", {{"on", 4800, 64}, {"off", 6720, 64}}},
    };
    std::map<std::string, std::vector<Edge>> heard;
    for (const Json& track : mido.at("tracks")) {
        if (!track.at("name").is_string())
            continue;
        for (const Json& message : track.at("messages")) {
            const std::string type = message.at("type");
            if (type != "note_on" && type != "note_off")
                continue;
            const bool on = type == "note_on" && message.at("velocity").get<int>() > 0;
            heard[track.at("name")].emplace_back(on ? "on" : "off", message.at("tick").get<std::int64_t>(),
                                                 message.at("note").get<int>());
        }
    }
    for (const auto& [name, edges] : expected)
        EXPECT_EQ(heard[name], edges) << name;
}
