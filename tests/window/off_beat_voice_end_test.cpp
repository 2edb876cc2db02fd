// A bar left unfinished, as a version 6-8 file keeps a change heard where no beat starts: track "Vocals 1", bar 2,
// holds a half note whose Mix Table change (tempo 150 named "Faster" and shown, volume 6) is heard a half note later,
// at the end of what the voice writes, and then one empty beat, bare or changing the reverb itself. The .gp5 save
// asks where the change goes; either answer writes a file in which the change is heard on beat 3 of bar 2, whole.
// The same change inside a whole note, moved to beat starts, keeps its tempo's name and display where the tempo goes.
// python3-mido, reading an export of the file read back, hears the tempo and the volume where the answer puts them,
// and every note as the score played it.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "formats/gp/read_score.h"
#include "model/score.h"
#include "tests/common/exported_midi.h"
#include "tests/common/mido_reader.h"
#include "tests/model/score_builder.h"
#include "tests/window/off_beat_answers.h"
#include "tests/window/quiet_window.h"
#include "window/main_window.h"

namespace {

using namespace tesk::testing;
using tesk::Json;

// "Vocals 1" over `others` further tracks of quarter notes, two bars of 4/4. Bar 1 of "Vocals 1" is a whole note;
// bar 2 holds the change heard 1920 ticks after the start of its first beat: a half note followed by the empty beat,
// carrying what `emptyBeatChange` gives it (null for nothing), or else a whole note. Each track plays on a channel of
// its own.
Json unfinishedBar(int others, bool halfNote, const Json& emptyBeatChange)
{
    ScoreBuilder builder;
    for (int each = 0; each < others; ++each)
        builder.track();
    for (int bar = 0; bar < 2; ++bar) {
        builder.bar().onTrack(0);
        if (bar == 0) {
            builder.beat(beat(duration(1), {note(1, 3)}));
        } else {
            Json change = tempoChange(150);
            change["tempoName"] = "Faster";
            change["volume"] = mixItem(6);
            change["_gpifOffset"] = 1920;
            Json first = beat(duration(halfNote ? 2 : 1), {note(1, 5)});
            first["effect"]["mixTableChange"] = change;
            builder.beat(first);
            if (halfNote) {
                Json empty = emptyBeat();
                empty["effect"]["mixTableChange"] = emptyBeatChange;
                builder.beat(empty);
            }
        }
        for (int each = 1; each <= others; ++each)
            builder.onTrack(std::size_t(each)).beats(4, beat(duration(4), {note(2, 2 + bar)}));
    }
    Json document = builder.take();
    Json& tracks = document["song"]["tracks"];
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        tracks[t]["name"] = t == 0 ? std::string("Vocals 1") : "Guitar " + std::to_string(t);
        tracks[t]["number"] = int(t) + 1;
        tracks[t]["channel"]["channel"] = int(t);
        tracks[t]["channel"]["effectChannel"] = int(t);
    }
    return document;
}

// Where an answer puts the change, by the beat of bar 2 it is heard on: the tempo, with the track whose beat holds it,
// and the volume of "Vocals 1".
struct ChangePlace {
    int tempoBeat = 3;
    int tempoTrack = 0;
    int volumeBeat = 3;
};

struct UnfinishedBarSave : ::testing::Test {
    QTemporaryDir folder;
    QStringList messages;
    std::unique_ptr<MainWindow> window = quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), messages);

    void expectSaved(const QString& stem, const char* answer, const char* told, const ChangePlace& expected,
                     bool reverb);
};

// The change of the track's beat starting on `beat` of bar 2: bar 2 starts at tick 4800, and a beat is a quarter,
// 960 ticks.
const Json* changeOnBeat(const tesk::Score& score, int track, int beat)
{
    const Json* found = nullptr;
    for (const Json& voice : score.document["song"]["tracks"][std::size_t(track)]["measures"][1]["voices"])
        for (const Json& each : voice["beats"])
            if (each["start"] == 4800 + 960 * (beat - 1) && each["effect"]["mixTableChange"].is_object())
                found = &each["effect"]["mixTableChange"];
    return found;
}

// Saves the score with the answer, the question telling what the answers do as `told` says, then reads the file
// back: the tempo with its name and display, the volume, and the reverb the empty beat set on beat 3 (where it sets
// one) each on the beat the answer puts it on, heard there by mido with every note as before. Undoes the save.
void UnfinishedBarSave::expectSaved(const QString& stem, const char* answer, const char* told,
                                    const ChangePlace& expected, bool reverb)
{
    exportEveryTrack(*window->score, stem + QStringLiteral(" before.mid"));
    const QString question = saveAnswering(*window, stem + QStringLiteral(".gp5"), answer);
    EXPECT_TRUE(question.contains(QStringLiteral("\n- tempo 150 and volume 6 at bar 2, beat 3, in the beat of track 1 "
                                                 "(Vocals 1) that starts on beat 1\n")))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("\n\n") + QString::fromUtf8(told) + QLatin1Char('\n')))
        << question.toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    messages.clear();
    ASSERT_TRUE(QFile::exists(stem + QStringLiteral(".gp5")));
    window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Undo"));
    const tesk::Score reread(tesk::gp::readFile(stem + QStringLiteral(".gp5")));
    exportEveryTrack(reread, stem + QStringLiteral(" after.mid"));

    const Json* tempo = changeOnBeat(reread, expected.tempoTrack, expected.tempoBeat);
    const Json* volume = changeOnBeat(reread, 0, expected.volumeBeat);
    ASSERT_TRUE(tempo != nullptr && volume != nullptr)
        << reread.document["song"]["tracks"][std::size_t(expected.tempoTrack)]["measures"][1].dump();
    EXPECT_EQ((*tempo)["tempo"]["value"], 150);
    EXPECT_EQ((*tempo)["tempoName"], "Faster");
    EXPECT_EQ((*tempo)["hideTempo"], false);
    EXPECT_EQ((*volume)["volume"]["value"], 6);
    const Json* onBeat3 = changeOnBeat(reread, 0, 3);
    EXPECT_EQ(onBeat3 != nullptr && (*onBeat3)["reverb"].is_object(), reverb);

    const QString before = stem + QStringLiteral(" before.mid");
    const QString after = stem + QStringLiteral(" after.mid");
    const Json files = runMidoScript(QString::fromUtf8(midoMixHeard), before, {after});
    const Json& heard = files.at(after.toStdString());
    EXPECT_EQ(heard["notes"], files.at(before.toStdString())["notes"]);
    // Bar 2 starts on the file's fifth quarter. Volume 6 is 48 on the controller, on the channel of "Vocals 1".
    const long long perQuarter = heard["ticks"].get<long long>();
    EXPECT_EQ(heard["tempos"], (Json{{0, 120}, {(3 + expected.tempoBeat) * perQuarter, 150}}));
    long long volumeFrom = -1;
    for (const Json& volume : heard["volumes"])
        if (volume[0] == 0 && volume[2] == 48 && volumeFrom < 0)
            volumeFrom = volume[1].get<long long>();
    EXPECT_EQ(volumeFrom, (3 + expected.volumeBeat) * perQuarter) << heard["volumes"].dump();
}

// A change heard at the end of what the voice writes comes on the empty beat there, which starts where the change is
// heard; one heard inside a whole note moves, with Move to Beat Starts, to the last beat start before it that takes
// each of its settings: the guitar's beat 3 for the tempo, the note's own start for the volume of "Vocals 1".
TEST_F(UnfinishedBarSave, AChangeHeardAtTheVoicesEndIsSavedWholeWhereEachAnswerPutsIt)
{
    Json reverb = kind("MixTableChange");
    reverb["reverb"] = mixItem(3);
    const char* keepsItsTime = "Either way, it keeps its time.";
    const struct {
        const char* name;
        int others;
        bool halfNote;
        Json emptyBeatChange;
        const char* told;
        ChangePlace ownBeats;
        ChangePlace ontoBeats;
    } cases[] = {
        {"alone, a half note and a bare empty beat", 0, true, Json(), keepsItsTime, {}, {}},
        {"over a guitar striking beat 3, a half note and a bare empty beat", 1, true, Json(), keepsItsTime, {}, {}},
        {"over a guitar striking beat 3, a half note and an empty beat changing the reverb", 1, true, reverb,
         keepsItsTime, {}, {}},
        {"over a guitar striking beat 3, a whole note", 1, false, Json(),
         "Move to Beat Starts: it moves to an earlier beat start:\n"
         "- bar 2 plays volume 6 in track 1 (Vocals 1) from beat 1",
         {}, {3, 1, 1}},
    };
    for (const auto& c : cases)
        for (const char* answer : {"Give Each a Beat", "Move to Beat Starts"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + answer);
            window->commitDocument(QStringLiteral("Score"), unfinishedBar(c.others, c.halfNote, c.emptyBeatChange),
                                   tesk::editing::Selection{0, 0, 0, 0, 1});
            const bool own = std::string(answer) == "Give Each a Beat";
            expectSaved(folder.filePath(QString::fromUtf8(c.name) + QLatin1Char(' ') + answer), answer, c.told,
                        own ? c.ownBeats : c.ontoBeats, c.emptyBeatChange.is_object());
        }
}

}
