// A score whose first track "Tempo" holds only rests and changes the tempo inside the beats of three guitar tracks
// that no cut keeps as they play (palm-muted, staccato, dead, graced or strummed whole notes, swung eighths): Track
// ▸ Remove Track on "Tempo" keeps every change at its time inside those beats, beside a tempo or a level the guitar's
// beat sets itself, without a question. The .gp5 save then asks where they go, saying beforehand what each answer
// leaves out and how much longer or shorter the song plays, and with either answer writes a file that reads back
// with every note, as python3-mido reads the exports; a save that writes nothing leaves the score and its undo
// history as they were.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editing/off_beat_changes.h"
#include "formats/gp/read_score.h"
#include "model/score.h"
#include "tests/common/exported_midi.h"
#include "tests/common/mido_reader.h"
#include "tests/model/score_builder.h"
#include "tests/window/event_settling.h"
#include "tests/window/quiet_window.h"
#include "view/score_page.h"
#include "window/main_window.h"

namespace {

using namespace tesk::testing;
using tesk::Json;

// Per file: its notes [tick, ticks, key, channel], its tempos [tick, bpm], its volume controllers [channel, tick,
// value], all in time order (events of one tick in the file's order), and how long it plays in seconds.
constexpr const char* midoHeard = R"(
import sys, json, mido
heard = {}
for path in sys.argv[1:]:
    midi = mido.MidiFile(path)
    notes, tempos, volumes = [], [], []
    for track in midi.tracks:
        tick, sounding = 0, {}
        for message in track:
            tick += message.time
            if message.type == 'set_tempo':
                tempos.append([tick, round(mido.tempo2bpm(message.tempo), 2)])
            elif message.type == 'control_change' and message.control == 7:
                volumes.append([message.channel, tick, message.value])
            elif message.type == 'note_on' and message.velocity > 0:
                sounding.setdefault((message.channel, message.note), []).append(tick)
            elif message.type in ('note_on', 'note_off') and sounding.get((message.channel, message.note)):
                on = sounding[(message.channel, message.note)].pop(0)
                notes.append([on, tick - on, message.note, message.channel])
    # Of two events at one tick the later in the file stands: sorted by tick alone, they keep their order.
    heard[path] = {'ticks': midi.ticks_per_beat, 'notes': sorted(notes), 'tempos': sorted(tempos, key=lambda t: t[0]),
                   'volumes': sorted(volumes, key=lambda v: (v[0], v[1])), 'seconds': midi.length}
print(json.dumps(heard))
)";

Json enumOf(const char* name, int value)
{
    return Json{{"$enum", name}, {"value", value}};
}

Json volumeItem(int value, bool allTracks)
{
    Json item = kind("MixTableItem");
    item["value"] = value;
    item["allTracks"] = allTracks;
    return item;
}

// The beats of one guitar bar, the first carrying what the case gives it.
struct GuitarBar {
    const char* name;
    std::function<std::vector<Json>()> beats;
    bool swung = false;
};

Json wholeNote(const std::function<void(Json& beat)>& effect)
{
    Json whole = beat(duration(1), {note(2, 5)});
    effect(whole);
    return whole;
}

std::vector<GuitarBar> guitarBars()
{
    const auto noteEffect = [](const char* key, Json value) {
        return [key, value] { return std::vector<Json>{wholeNote([&](Json& b) { b["notes"][0]["effect"][key] = value; })}; };
    };
    Json grace = kind("GraceEffect");
    grace["fret"] = 3;
    grace["duration"] = 16;
    return {
        {"palm-muted whole notes", noteEffect("palmMute", true)},
        {"staccato whole notes", noteEffect("staccato", true)},
        {"dead whole notes", [] { return std::vector<Json>{wholeNote([](Json& b) { b["notes"][0]["type"]["value"] = 3; })}; }},
        {"graced whole notes", noteEffect("grace", grace)},
        {"strummed whole chords",
         [] {
             return std::vector<Json>{wholeNote([](Json& b) {
                 b["notes"].push_back(note(3, 4));
                 b["effect"]["stroke"] =
                     Json{{"$type", "BeatStroke"}, {"direction", enumOf("BeatStrokeDirection", 2)}, {"value", 16}};
             })};
         }},
        {"swung eighths", [] { return std::vector<Json>(8, beat(duration(8), {note(2, 5)})); }, true},
    };
}

// What the first guitar's beat on every beat 1 sets itself.
struct OwnChange {
    const char* name;
    Json change;
};

// Three guitars over `bars` bars, after a first track "Tempo" of sixteenth rests that changes the tempo on beat 1,
// a sixteenth after it and a sixteenth after beats 2, 3 and 4, the one after beat 3 with every track's volume: all
// but the first inside the guitars' beats. Each track plays on a channel of its own.
Json tempoTrackOver(const GuitarBar& guitar, const Json& own, int bars)
{
    ScoreBuilder builder;
    builder.track().track().track();
    for (int bar = 0; bar < bars; ++bar) {
        builder.bar();
        if (guitar.swung)
            builder.lastHeader()["tripletFeel"]["value"] = 1;
        builder.onTrack(0);
        for (int sixteenth = 0; sixteenth < 16; ++sixteenth) {
            Json each = rest(duration(16));
            if (sixteenth == 0 || sixteenth % 4 == 1) {
                Json change = tempoChange(80 + 20 * bar + sixteenth);
                if (sixteenth == 9)
                    change["volume"] = volumeItem(12 + bar, true);
                each["effect"]["mixTableChange"] = change;
            }
            builder.beat(each);
        }
        for (int track = 1; track <= 3; ++track) {
            builder.onTrack(std::size_t(track));
            std::vector<Json> beats = guitar.beats();
            if (track == 1 && !own.is_null())
                beats.front()["effect"]["mixTableChange"] = own;
            for (Json& each : beats)
                builder.beat(std::move(each));
        }
    }
    Json document = builder.take();
    Json& tracks = document["song"]["tracks"];
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        tracks[t]["name"] = t == 0 ? std::string("Tempo") : "Guitar " + std::to_string(t);
        tracks[t]["number"] = int(t) + 1;
        tracks[t]["channel"]["channel"] = int(t);
        tracks[t]["channel"]["effectChannel"] = int(t);
    }
    return document;
}

// The value each list of [.., tick, value] rows holds just before the tick, rows of one channel only where one is
// given.
double valueBefore(const Json& rows, long long tick, int channel = -1)
{
    double value = -1;
    for (const Json& row : rows) {
        const std::size_t at = row.size() - 2;
        if (channel >= 0 && row[0] != channel)
            continue;
        if (row[at].get<long long>() < tick)
            value = row[at + 1].get<double>();
    }
    return value;
}

struct OffBeatSave : ::testing::Test {
    QTemporaryDir folder;
    QStringList messages;
    std::unique_ptr<MainWindow> window;

    void SetUp() override { window = quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), messages); }

    void install(const Json& document)
    {
        window->commitDocument(QStringLiteral("Score"), document, tesk::editing::Selection{0, 0, 0, 0, 1});
        ASSERT_EQ(window->score->document["song"]["tracks"].size(), document["song"]["tracks"].size());
    }

    // Track ▸ Remove Track on the first track, which asks nothing.
    void removeTempoTrack()
    {
        QStringList asked;
        window->modalRunner.setScript([&](QDialog& dialog) {
            asked << dialog.objectName();
            dialog.reject();
        });
        window->scorePage->currentTrack = 0;
        window->dispatch(QStringLiteral("Track_Remove"), QStringLiteral("Track_Remove"));
        window->modalRunner.setScript({});
        EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char(' ')).toStdString();
    }

    // Saves to the path, answering the question with the named button; the question's text.
    QString save(const QString& path, const char* answer)
    {
        QString question;
        window->modalRunner.setScript([&](QDialog& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->objectName(), QStringLiteral("OffBeatChangesQuestion"));
            question = box->text();
            for (QAbstractButton* button : box->buttons())
                if (button->text() == QLatin1String(answer))
                    button->click();
        });
        window->saveTo(path);
        EXPECT_TRUE(pumpEventsUntil([&] { return !window->saving; }));
        window->modalRunner.setScript({});
        return question;
    }

    // The song without the version its last save wrote: what an edit changes.
    Json song() const
    {
        Json kept = window->score->document["song"];
        kept.erase("versionTuple");
        return kept;
    }
};

constexpr const char* answers[] = {"Give Each a Beat", "Move to Beat Starts"};

// Seconds as the question says by how much the song's length changes: "4.2 seconds shorter" as -4.2.
double claimedChange(const QString& question)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("the song plays ([0-9.]+) seconds (shorter|longer)")).match(question);
    if (!match.hasMatch())
        return 0.0;
    return match.captured(1).toDouble() * (match.captured(2) == QLatin1String("shorter") ? -1 : 1);
}

TEST_F(OffBeatSave, EveryScoreKeepingChangesInsideBeatsAfterARemovalSavesWithEitherAnswerAndReadsBackWithEveryNote)
{
    const OwnChange owns[] = {{"a tempo of its own", tempoChange(150)},
                              {"a volume of its own", [] {
                                   Json change = kind("MixTableChange");
                                   change["volume"] = volumeItem(10, false);
                                   return change;
                               }()}};
    struct Saved {
        std::string name;
        QString question;
        QString before;  // the score as the removal left it, exported
        QString after;   // the saved file read back, exported
        int bars = 2;
    };
    std::vector<Saved> saved;
    for (const GuitarBar& guitar : guitarBars())
        for (const OwnChange& own : owns)
            for (const char* answer : answers) {
                const std::string name = std::string(guitar.name) + ", " + own.name + ", " + answer;
                SCOPED_TRACE(name);
                install(tempoTrackOver(guitar, own.change, 2));
                removeTempoTrack();
                ASSERT_EQ(window->score->tracks.size(), 3u);
                ASSERT_FALSE(tesk::editing::offBeatChanges(window->score->document).empty())
                    << "the removal keeps changes inside beats";
                const QString stem = folder.filePath(QString::number(saved.size()));
                exportEveryTrack(*window->score, stem + QStringLiteral("-before.mid"));
                const Json removed = song();
                const int index = window->undoStack.index;
                const std::size_t steps = window->undoStack.entries.size();

                const QString question = save(stem + QStringLiteral(".gp5"), answer);
                EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
                messages.clear();
                ASSERT_TRUE(QFile::exists(stem + QStringLiteral(".gp5"))) << question.toStdString();
                EXPECT_TRUE(question.contains(QStringLiteral("left out"))) << question.toStdString();
                EXPECT_TRUE(tesk::editing::offBeatChanges(window->score->document).empty());
                EXPECT_EQ(window->undoStack.index, index + 1) << "placing the changes is one undo step";
                EXPECT_EQ(window->undoStack.entries.size(), steps + 1);
                EXPECT_EQ(window->undoStack.cleanIndex, window->undoStack.index);
                exportEveryTrack(tesk::Score(tesk::gp::readFile(stem + QStringLiteral(".gp5"))),
                                 stem + QStringLiteral("-after.mid"));
                window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Undo"));
                EXPECT_EQ(song()["tracks"], removed["tracks"]);
                saved.push_back({name, question, stem + QStringLiteral("-before.mid"),
                                 stem + QStringLiteral("-after.mid")});
            }

    QStringList files;
    for (const Saved& each : saved)
        files << each.before << each.after;
    const Json heard = runMidoScript(QString::fromUtf8(midoHeard), files.first(), files.mid(1));
    for (const Saved& each : saved) {
        SCOPED_TRACE(each.name);
        const Json& before = heard.at(each.before.toStdString());
        const Json& after = heard.at(each.after.toStdString());
        EXPECT_EQ(after["notes"], before["notes"]) << "every note, struck and held as before";
        ASSERT_FALSE(before["notes"].empty());
        // Where a beat start keeps the later of two changes, what sounds after each beat is as before: at every bar
        // line the tempo and each guitar's volume are those the score had there.
        const long long perBar = 4 * before["ticks"].get<long long>();
        for (long long barLine = perBar; barLine <= each.bars * perBar; barLine += perBar) {
            SCOPED_TRACE("bar line at " + std::to_string(barLine));
            EXPECT_EQ(valueBefore(after["tempos"], barLine), valueBefore(before["tempos"], barLine));
            for (int channel = 1; channel <= 3; ++channel)
                EXPECT_EQ(valueBefore(after["volumes"], barLine, channel),
                          valueBefore(before["volumes"], barLine, channel))
                    << "channel " << channel;
        }
        // The question said beforehand how much longer or shorter the song plays.
        EXPECT_NEAR(after["seconds"].get<double>() - before["seconds"].get<double>(), claimedChange(each.question),
                    0.06)
            << each.question.toStdString();
    }
}

// The score of the report: "Tempo" changes the tempo on every quarter (100, 103, 106 and on), over three guitars of
// palm-muted whole notes, 8 bars. Each bar then plays at the tempo of its last quarter, from its first beat: the three
// before it in the bar go, and the song plays as much shorter as that makes it.
TEST_F(OffBeatSave, AccelerandoOverPalmMutedWholeNotesSavesEachBarAtItsLastTempo)
{
    constexpr int barCount = 8;
    ScoreBuilder builder;
    builder.track().track().track();
    for (int bar = 0; bar < barCount; ++bar) {
        builder.bar().onTrack(0);
        for (int quarter = 0; quarter < 4; ++quarter) {
            Json each = rest(duration(4));
            each["effect"]["mixTableChange"] = tempoChange(100 + 3 * (4 * bar + quarter));
            builder.beat(each);
        }
        for (std::size_t track = 1; track <= 3; ++track)
            builder.onTrack(track).beat(wholeNote([](Json& b) { b["notes"][0]["effect"]["palmMute"] = true; }));
    }
    Json document = builder.take();
    for (std::size_t t = 0; t < 4; ++t) {
        document["song"]["tracks"][t]["name"] = t == 0 ? std::string("Tempo") : "Guitar " + std::to_string(t);
        document["song"]["tracks"][t]["number"] = int(t) + 1;
        document["song"]["tracks"][t]["channel"]["channel"] = int(t);
        document["song"]["tracks"][t]["channel"]["effectChannel"] = int(t);
    }
    install(document);
    removeTempoTrack();
    exportEveryTrack(*window->score, folder.filePath(QStringLiteral("removed.mid")));
    const Json removed = song();
    const int index = window->undoStack.index;
    const std::size_t steps = window->undoStack.entries.size();

    // As a musician counts it: 32 quarters at 100, 103, ... 193 before; after, 4 quarters a bar at 109, 121, ... 193.
    double before = 0;
    double after = 0;
    for (int quarter = 0; quarter < 4 * barCount; ++quarter) {
        before += 60.0 / (100 + 3 * quarter);
        after += 60.0 / (100 + 3 * (quarter / 4 * 4 + 3));
    }
    ASSERT_NEAR(before, 13.607, 0.001);
    ASSERT_NEAR(after, 13.163, 0.001);
    const QString length = QStringLiteral("the song plays 0.4 seconds shorter (00:13.1 instead of 00:13.6)");

    // A save that fails (its folder is missing) leaves the score and the undo history as they were.
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        const QString question = save(folder.filePath(QStringLiteral("missing/accelerando.gp5")), answer);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.takeFirst().startsWith(QStringLiteral("Save failed! Could not prepare GP5 save")));
        EXPECT_EQ(song(), removed);
        EXPECT_EQ(window->undoStack.index, index);
        EXPECT_EQ(window->undoStack.entries.size(), steps);
        EXPECT_NE(window->undoStack.cleanIndex, index);

        EXPECT_TRUE(question.startsWith(QStringLiteral(
            "This score holds 24 tempo changes between beats, and a .gp5 file holds a change only where a beat starts, "
            "one of each kind to a beat:\n- tempo 103 at bar 1, beat 2, in the beat of track ")))
            << question.toStdString();
        EXPECT_TRUE(question.contains(QStringLiteral("\n- tempo 109 at bar 1, beat 4, in the beat of track ")))
            << question.toStdString();
        EXPECT_TRUE(question.contains(QStringLiteral("\n- and 14 more\nNo beat a .gp5 file can write starts at any of "
                                                     "them without changing how a note sounds.\n")))
            << question.toStdString();
        EXPECT_TRUE(question.contains(QStringLiteral(
            "Either way, all 24 move; 24 changes are left out: tempo 100 (bar 1, beat 1), tempo 103 (bar 1, beat 2), "
            "tempo 106 (bar 1, beat 3), tempo 112 (bar 2, beat 1), tempo 115 (bar 2, beat 2) and 19 more; ")
                                      + length + QStringLiteral(".\n\nCancel does not save.")))
            << question.toStdString();
    }

    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        const QString path = folder.filePath(QStringLiteral("accelerando.gp5"));
        save(path, answer);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        const tesk::Score reread(tesk::gp::readFile(path));
        exportEveryTrack(reread, folder.filePath(QStringLiteral("reread.mid")));
        const Json files = runMidoScript(QString::fromUtf8(midoHeard), folder.filePath(QStringLiteral("reread.mid")),
                                         {folder.filePath(QStringLiteral("removed.mid"))});
        const Json& heard = files.at(folder.filePath(QStringLiteral("reread.mid")).toStdString());
        const Json& unsaved = files.at(folder.filePath(QStringLiteral("removed.mid")).toStdString());
        const long long perQuarter = heard["ticks"].get<long long>();
        Json tempos = Json::array();
        Json onsets = Json::array();
        for (int bar = 0; bar < barCount; ++bar) {
            tempos.push_back(Json::array({4 * perQuarter * bar, 100 + 3 * (4 * bar + 3)}));
            for (int channel = 1; channel <= 3; ++channel)
                onsets.push_back(Json::array({4 * perQuarter * bar, 65, channel}));
        }
        Json heardTempos = Json::array();
        for (const Json& tempo : heard["tempos"])
            if (heardTempos.empty() || heardTempos.back()[0] != tempo[0])
                heardTempos.push_back(tempo);
            else
                heardTempos.back() = tempo;
        EXPECT_EQ(heardTempos, tempos);
        Json heardOnsets = Json::array();
        for (const Json& each : heard["notes"])
            heardOnsets.push_back(Json::array({each[0], each[2], each[3]}));
        EXPECT_EQ(heardOnsets, onsets);
        EXPECT_NEAR(heard["seconds"].get<double>() - unsaved["seconds"].get<double>(), after - before, 0.05)
            << "the file plays as much shorter as the question said";

        EXPECT_EQ(window->undoStack.index, index + 1);
        window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Undo"));
        EXPECT_EQ(song()["tracks"], removed["tracks"]);
    }
}

}
