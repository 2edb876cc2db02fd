// gp5/Directions.gp5 is one track of whole notes, 19 bars of 4/4 at tempo 120 and volume 104, played through its
// jumps as bars 1-6, then (Da Capo) 1-8, then (Da Capo al Double Coda) 1-9, then (Da Capo al Fine) 1-5, each jump
// back to bar 1 bringing back the tempo and volume heard there. Its track 1 bar 2 is rebuilt here: a half note whose
// Mix Table change (tempo 150, volume 6) is heard at beat 3, where the half note ends, then the empty beat ending the
// voice there, with a change of its own: tempo 100, or volume 9. Playback applies the empty beat's change after the
// half note's, so the window plays the empty beat's own tempo (or volume) from beat 3 and the change's other setting.
// The .gp5 save asks where the change goes; either answer writes a file that plays the same, and the question says
// that the change's tempo (or volume) gives way to the beat's own, leaving it out. python3-mido hears the export of
// the file read back as it heard the export made before the save.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "formats/gp/read_score.h"
#include "model/score.h"
#include "model/timeline.h"
#include "tests/common/corpus_folder.h"
#include "tests/common/exported_midi.h"
#include "tests/common/mido_reader.h"
#include "tests/model/score_builder.h"
#include "tests/window/off_beat_answers.h"
#include "tests/window/quiet_window.h"
#include "window/main_window.h"

namespace {

using namespace tesk::testing;
using tesk::Json;

// Directions.gp5 with track 1 bar 2 holding the half note heard changing at beat 3 and the empty beat there carrying
// `emptyBeatChange`.
Json directionsWithBarTwo(const Json& emptyBeatChange)
{
    Json document = tesk::gp::readFile(corpusFolder() + QStringLiteral("/gp5/Directions.gp5"));
    Json change = tempoChange(150);
    change["volume"] = mixItem(6);
    change["_gpifOffset"] = 1920;
    Json half = beat(duration(2), {note(1, 5)});
    half["effect"]["mixTableChange"] = change;
    Json empty = emptyBeat();
    empty["effect"]["mixTableChange"] = emptyBeatChange;
    Json& beats = document["song"]["tracks"][0]["measures"][1]["voices"][0]["beats"];
    beats = Json::array({half, empty});
    tesk::editing::stampTimeline(document);
    return document;
}

struct OwnSettingSave : ::testing::Test {
    QTemporaryDir folder;
    QStringList messages;
    std::unique_ptr<MainWindow> window = quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), messages);
};

// Each answer, both kinds of setting on the empty beat: what the question tells, and what the file read back plays,
// in quarters from the song's start as the jumps play it (bar 2's beat 3 is the 7th quarter of each pass from bar 1,
// and the passes start on quarters 0, 24, 56 and 92), against the export before the save.
TEST_F(OwnSettingSave, AChangeHeardWhereABeatSetsTheSameItselfKeepsTheBeatsOwnWithEitherAnswer)
{
    Json tempo100 = tempoChange(100);
    Json volume9 = kind("MixTableChange");
    volume9["volume"] = mixItem(9);
    const struct {
        const char* name;
        Json emptyBeatChange;
        const char* told;
        const char* leftOut;
        int tempo;       // from beat 3 of bar 2
        int volume;      // the controller's value from there
        double seconds;  // 24 quarters at 120, the other 88 at that tempo
        const char* length;
    } cases[] = {
        {"the empty beat sets tempo 100", tempo100,
         "- bar 2 plays volume 6 in track 1 (Track 1) from beat 3; there the change's tempo 150 gives way to the "
         "beat's own tempo 100",
         "tempo 150", 100, 48, 12 + 52.8, "01:04"},
        {"the empty beat sets volume 9", volume9,
         "- bar 2 plays tempo 150 from beat 3; there the change's volume 6 in track 1 (Track 1) gives way to the "
         "beat's own volume 9 in track 1 (Track 1)",
         "volume 6", 150, 72, 12 + 35.2, "00:47"},
    };
    for (const auto& c : cases)
        for (const char* answer : {"Give Each a Beat", "Move to Beat Starts"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + answer);
            window->commitDocument(QStringLiteral("Score"), directionsWithBarTwo(c.emptyBeatChange),
                                   tesk::editing::Selection{0, 1, 0, 0, 1});
            const QString stem = folder.filePath(QString::fromUtf8(c.name) + QLatin1Char(' ') + answer);
            const QString before = stem + QStringLiteral(" before.mid");
            const QString after = stem + QStringLiteral(" after.mid");
            exportEveryTrack(*window->score, before);
            QString details;
            const QString question = saveAnswering(*window, stem + QStringLiteral(".gp5"), answer, &details);
            const QString told = QString::fromUtf8(c.told);
            EXPECT_TRUE(question.endsWith(QStringLiteral("\n\nEither way, it keeps its time:\n") + told
                                          + QStringLiteral("\nThe song then plays as long as before (%1).\n\n"
                                                           "Cancel does not save.")
                                                .arg(QString::fromUtf8(c.length))))
                << question.toStdString();
            EXPECT_TRUE(details.endsWith(QStringLiteral("\n\nEither way:\n") + told
                                         + QStringLiteral("\nLeft out:\n- %1 (bar 2, beat 3)")
                                               .arg(QString::fromUtf8(c.leftOut))))
                << details.toStdString();
            EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
            messages.clear();
            ASSERT_TRUE(QFile::exists(stem + QStringLiteral(".gp5")));
            exportEveryTrack(tesk::Score(tesk::gp::readFile(stem + QStringLiteral(".gp5"))), after);

            const Json files = runMidoScript(QString::fromUtf8(midoMixHeard), before, {after});
            const Json& heard = files.at(after.toStdString());
            const long long quarter = heard["ticks"].get<long long>();
            Json tempos = Json::array();
            Json volumes = Json::array();
            for (const int pass : {0, 24, 56, 92}) {
                tempos.push_back({pass * quarter, 120});
                tempos.push_back({(pass + 6) * quarter, c.tempo});
                volumes.push_back({0, pass * quarter, 104});
                volumes.push_back({0, (pass + 6) * quarter, c.volume});
            }
            EXPECT_NEAR(heard["seconds"].get<double>(), c.seconds, 0.001);
            EXPECT_EQ(heard["tempos"], tempos);
            EXPECT_EQ(heard["volumes"], volumes);
            EXPECT_EQ(heard["notes"], files.at(before.toStdString())["notes"]);
            EXPECT_EQ(files.at(before.toStdString())["tempos"], tempos) << "the window plays so";
            EXPECT_EQ(files.at(before.toStdString())["volumes"], volumes) << "the window plays so";
        }
}

}
