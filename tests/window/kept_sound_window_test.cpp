// Saving gp/beat-tempo-change.gp as .gp5, answered "Give Each a Beat": the tempo of bar 2, which the file places
// 11/20 of a quarter after beat 3, inside the quarter note on fret 1 there, gets a beat of its own only where the
// note cut into tied pieces plays as it did with the effect it carries; otherwise the question says beforehand that
// no beat can start there, and it moves to the start of the note's beat. Either way the file read back plays every note as the score did, as
// python3-mido reads both exports.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>

#include "editing/document_access.h"
#include "editing/rhythmic_parts.h"
#include "formats/gp/read_score.h"
#include "formats/midi/midi_export.h"
#include "model/defaults.h"
#include "model/score.h"
#include "model/timeline.h"
#include "tests/common/corpus_folder.h"
#include "tests/common/mido_reader.h"
#include "tests/model/score_builder.h"
#include "tests/window/event_settling.h"
#include "tests/window/quiet_window.h"
#include "window/main_window.h"

namespace {

using namespace tesk::testing;
using tesk::Json;

// The notes of every track of an exported file as mido reads it: onset, length, key and velocity, in time order.
constexpr const char* midoNotes = R"(
import sys, json, mido
midi = mido.MidiFile(sys.argv[1])
notes = []
tempos = []
for track in midi.tracks:
    tick = 0
    sounding = {}
    for message in track:
        tick += message.time
        if message.type == 'set_tempo':
            tempos.append([tick, round(mido.tempo2bpm(message.tempo))])
        elif message.type == 'note_on' and message.velocity > 0:
            sounding.setdefault((message.channel, message.note), []).append((tick, message.velocity))
        elif message.type in ('note_on', 'note_off') and sounding.get((message.channel, message.note)):
            on, velocity = sounding[(message.channel, message.note)].pop(0)
            notes.append([on, tick - on, message.note, velocity])
print(json.dumps({'ticks': midi.ticks_per_beat, 'notes': sorted(notes), 'tempos': sorted(tempos)}))
)";

Json played(const tesk::Score& score, const QString& path)
{
    tesk::midiExport::ExportChoices choices;
    choices.trackOptions.resize(score.tracks.size());
    choices.includedTracks.assign(score.tracks.size(), true);
    tesk::midiExport::exportMidiFile(score, choices, path);
    return runMidoScript(QString::fromUtf8(midoNotes), path);
}

Json enumOf(const char* name, int value)
{
    return Json{{"$enum", name}, {"value", value}};
}

struct SavedEffect {
    const char* name;
    std::function<void(Json& note)> write;
    bool ownBeat;  // the tempo gets a beat of its own at its time; else it moves to the beat's start
};

TEST(KeptSoundWindow, BeatTempoChangeSavesItsTempoOnABeatOfItsOwnOnlyWhereTheNoteSoundsAsItDid)
{
    const auto effect = [](const char* key, Json value) {
        return [key, value](Json& note) { note["effect"][key] = value; };
    };
    const auto slide = [](int type) { return Json::array({enumOf("SlideType", type)}); };
    const SavedEffect cases[] = {
        {"legato slide", effect("slides", slide(2)), true},
        {"shift slide", effect("slides", slide(1)), true},
        {"slide out downwards", effect("slides", slide(3)), true},
        {"hammer-on", effect("hammer", true), true},
        {"grace note, which needs more room than the first piece of 48 ticks gives it",
         effect("grace", tesk::editing::defaults().at("GraceEffect")), false},
        {"trill", effect("trill",
                         [] {
                             Json trill = tesk::editing::defaults().at("TrillEffect");
                             trill["fret"] = 3;
                             trill["duration"]["value"] = 16;
                             return trill;
                         }()),
         true},
        {"tremolo picking", effect("tremoloPicking",
                                   [] {
                                       Json picking = tesk::editing::defaults().at("TremoloPickingEffect");
                                       picking["duration"]["value"] = 16;
                                       return picking;
                                   }()),
         true},
        {"vibrato", effect("vibrato", true), true},
        {"let ring", effect("letRing", true), true},
        {"staccato", effect("staccato", true), false},
        {"palm mute", effect("palmMute", true), false},
        {"dead note", [](Json& note) { note["type"]["value"] = 3; }, false},
        {"sound duration 80%", [](Json& note) { note["durationPercent"] = 0.8; }, false},
    };
    QTemporaryDir folder;
    QStringList messages;
    const std::unique_ptr<MainWindow> window =
        quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), messages);
    for (const SavedEffect& c : cases) {
        SCOPED_TRACE(c.name);
        const QString copy = folder.filePath(QStringLiteral("beat-tempo-change.gp"));
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(corpusFolder() + QStringLiteral("/gp/beat-tempo-change.gp"), copy));
        window->load(copy, false);
        ASSERT_TRUE(pumpEventsUntil([&] { return !window->loading; }));
        ASSERT_NE(window->score, nullptr);

        // Bar 2, beat 3: the quarter note on fret 1 whose change is heard 528 ticks after its start, at 90.
        Json document = window->score->document;
        Json& beat = document["song"]["tracks"][0]["measures"][1]["voices"][0]["beats"][2];
        ASSERT_EQ(beat["start"], 6720);
        ASSERT_EQ(beat["effect"]["mixTableChange"]["_gpifOffset"], 528);
        c.write(beat["notes"][0]);
        window->commitDocument(QStringLiteral("Effect"), document, tesk::editing::Selection{0, 1, 0, 2, 1});
        const Json before = played(*window->score, folder.filePath(QStringLiteral("before.mid")));
        const long long perQuarter = before["ticks"].get<long long>();
        const auto midiTick = [&](long long scoreTick) { return (scoreTick - 960) * perQuarter / 960; };

        QString question;
        window->modalRunner.setScript([&](QDialog& dialog) {
            question = static_cast<QMessageBox&>(dialog).text();
            for (QAbstractButton* button : static_cast<QMessageBox&>(dialog).buttons())
                if (button->text() == QStringLiteral("Give Each a Beat"))
                    button->click();
        });
        const QString saved = folder.filePath(QStringLiteral("saved.gp5"));
        window->saveTo(saved);
        ASSERT_TRUE(pumpEventsUntil([&] { return !window->saving; }));
        window->modalRunner.setScript({});
        EXPECT_EQ(question.contains(QStringLiteral("No beat a .gp5 file can write starts there without changing how a "
                                                   "note sounds.")),
                  !c.ownBeat)
            << question.toStdString();

        const Json after = played(tesk::Score(tesk::gp::readFile(saved)), folder.filePath(QStringLiteral("after.mid")));
        EXPECT_EQ(after["notes"], before["notes"]);
        Json tempos = before["tempos"];
        for (Json& tempo : tempos)
            if (tempo[0] == midiTick(6720 + 528) && !c.ownBeat)
                tempo[0] = midiTick(6720);
        EXPECT_EQ(after["tempos"], tempos);
        EXPECT_TRUE(std::any_of(before["tempos"].begin(), before["tempos"].end(),
                                [&](const Json& tempo) { return tempo[0] == midiTick(6720 + 528); }));
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
}

// gp/triplet-feel.gp with a first track "Tempo" of rests that changes to 93 a 32nd after beat 1 of bar 2, inside
// the first of a pair of sixteenths that triplet feel swings, whose beat already changes the tempo to 122. Removing
// that track asks nothing: the 93 keeps its time inside the sixteenth, beside the 122, and every note plays where
// it did. The .gp5 save, which can cut neither the swung sixteenth nor put two tempos on its start, says beforehand
// that the 93 then comes on the sixteenth's start in place of the 122, and writes it so with either answer.
TEST(KeptSoundWindow, ATempoHandedOnInsideASwungSixteenthWithATempoOfItsOwnKeepsItsTimeAndTheSaveKeepsTheLater)
{
    QTemporaryDir folder;
    QStringList messages;
    const std::unique_ptr<MainWindow> window =
        quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), messages);
    const QString copy = folder.filePath(QStringLiteral("triplet-feel.gp"));
    ASSERT_TRUE(QFile::copy(corpusFolder() + QStringLiteral("/gp/triplet-feel.gp"), copy));
    window->load(copy, false);
    ASSERT_TRUE(pumpEventsUntil([&] { return !window->loading; }));
    ASSERT_NE(window->score, nullptr);

    Json document = window->score->document;
    Json& song = document["song"];
    const std::size_t trackCount = song["tracks"].size();
    Json tempoTrack = song["tracks"][0];
    tempoTrack["name"] = "Tempo";
    tempoTrack["channel"]["channel"] = 14;
    tempoTrack["channel"]["effectChannel"] = 14;
    for (std::size_t bar = 0; bar < song["measureHeaders"].size(); ++bar) {
        Json& voices = tempoTrack["measures"][bar]["voices"];
        voices[1]["beats"] = Json::array();
        Json& rests = voices[0]["beats"] = Json::array();
        if (bar == 1) {
            // 2/4: a 32nd, the 32nd that changes to 93, a sixteenth, an eighth and a quarter.
            for (const int value : {32, 32, 16, 8, 4})
                rests.push_back(rest(duration(value)));
            rests[1]["effect"]["mixTableChange"] = tempoChange(93);
            continue;
        }
        std::vector<Json> parts;
        ASSERT_TRUE(tesk::editing::rhythmicParts(int(tesk::editing::headerTicks(song["measureHeaders"][bar])), parts));
        for (const Json& part : parts)
            rests.push_back(rest(part));
    }
    song["tracks"].insert(song["tracks"].begin(), tempoTrack);
    for (std::size_t t = 0; t < song["tracks"].size(); ++t)
        song["tracks"][t]["number"] = int(t) + 1;
    tesk::editing::stampTimeline(document);
    window->commitDocument(QStringLiteral("Tempo track"), document, tesk::editing::Selection{0, 0, 0, 0, 1});
    const Json before = played(*window->score, folder.filePath(QStringLiteral("before.mid")));
    const long long perQuarter = before["ticks"].get<long long>();
    // Bar 2 starts at 2880: 122 there, 93 a 32nd later.
    ASSERT_TRUE(std::count(before["tempos"].begin(), before["tempos"].end(),
                           Json::array({(3000 - 960) * perQuarter / 960, 93})) == 1)
        << before["tempos"].dump();

    QStringList asked;
    window->modalRunner.setScript([&](QDialog& dialog) {
        asked << static_cast<QMessageBox&>(dialog).text();
        dialog.reject();
    });
    window->scorePage->currentTrack = 0;
    window->dispatch(QStringLiteral("Track_Remove"), QStringLiteral("Track_Remove"));
    window->modalRunner.setScript({});
    EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
    ASSERT_EQ(window->score->tracks.size(), trackCount);
    const Json after = played(*window->score, folder.filePath(QStringLiteral("after.mid")));
    EXPECT_EQ(after["notes"], before["notes"]);
    EXPECT_EQ(after["tempos"], before["tempos"]);
    const Json& change =
        window->score->document["song"]["tracks"][0]["measures"][1]["voices"][0]["beats"][0]["effect"]["mixTableChange"];
    EXPECT_EQ(change["tempo"]["value"], 122);
    ASSERT_EQ(change["_gpifLaterTempos"].size(), 1u);
    EXPECT_EQ(change["_gpifLaterTempos"][0]["_gpifOffset"], 120);
    EXPECT_EQ(change["_gpifLaterTempos"][0]["tempo"]["value"], 93);

    for (const char* answer : {"Give Each a Beat", "Move to Beat Starts"}) {
        SCOPED_TRACE(answer);
        QString question;
        window->modalRunner.setScript([&](QDialog& dialog) {
            question = static_cast<QMessageBox&>(dialog).text();
            for (QAbstractButton* button : static_cast<QMessageBox&>(dialog).buttons())
                if (button->text() == QLatin1String(answer))
                    button->click();
        });
        window->saveTo(folder.filePath(QStringLiteral("saved.gp5")));
        ASSERT_TRUE(pumpEventsUntil([&] { return !window->saving; }));
        window->modalRunner.setScript({});
        EXPECT_TRUE(question.contains(QStringLiteral(
            "- tempo 93 at bar 2, a 32nd after beat 1, in the beat of track 1 (Steel Guitar) that starts on beat 1\n"
            "No beat a .gp5 file can write starts there without changing how a note sounds.\n")))
            << question.toStdString();
        EXPECT_TRUE(question.contains(QStringLiteral("Either way, it moves to an earlier beat start:\n"
                                                     "- bar 2 plays tempo 93 from beat 1 instead of tempo 122\n"
                                                     "The song then plays ")))
            << question.toStdString();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        // The 93 comes on beat 1 of bar 2 in place of the 122, which the sixteenth's start cannot hold beside it.
        const Json saved = played(tesk::Score(tesk::gp::readFile(folder.filePath(QStringLiteral("saved.gp5")))),
                                  folder.filePath(QStringLiteral("saved.mid")));
        EXPECT_EQ(saved["notes"], before["notes"]);
        Json tempos = Json::array();
        for (const Json& tempo : before["tempos"])
            if (tempo != Json::array({(2880 - 960) * perQuarter / 960, 122}))
                tempos.push_back(tempo[0] == (3000 - 960) * perQuarter / 960
                                     ? Json::array({(2880 - 960) * perQuarter / 960, 93})
                                     : tempo);
        EXPECT_EQ(saved["tempos"], tempos);
        window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Undo"));
        EXPECT_EQ(played(*window->score, folder.filePath(QStringLiteral("undone.mid")))["tempos"], before["tempos"]);
    }

}

}
