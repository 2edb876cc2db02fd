// Bars compiled while a file is read make the same score as compiling the whole document after reading, and
// a refused bar leaves the refusal to the whole walk, in its own order.
#include "formats/gp/read_score.h"
#include "formats/gp/song_codec.h"
#include "model/score.h"
#include "tests/common/corpus_folder.h"
#include "tests/formats/gp/codec_song_builder.h"

#include <gtest/gtest.h>

#include <QFile>

#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace {

using tesk::Json;
using tesk::Score;

// What building a score ends in: its message when it is refused, else "".
std::string refusalOf(const std::function<void()>& build)
{
    try {
        build();
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

TEST(CompiledWhileReading, EveryCorpusScoreIsTheScoreCompiledAfterReading)
{
    int compiledWhileRead = 0;
    int scores = 0;
    for (const std::string& relative : corpusScoreFiles()) {
        SCOPED_TRACE(relative);
        QFile file(corpusFolder() + "/" + QString::fromStdString(relative));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();

        std::optional<Score> afterReading;
        const std::string refusal = refusalOf([&] { afterReading.emplace(tesk::gp::decode(bytes)); });
        std::optional<Score> whileReading;
        EXPECT_EQ(refusalOf([&] { whileReading.emplace(tesk::gp::decodeScore(bytes)); }), refusal);
        if (!refusal.empty() || !whileReading)
            continue;
        ++scores;
        EXPECT_EQ(whileReading->document, afterReading->document);
        EXPECT_EQ(whileReading->title, afterReading->title);
        EXPECT_EQ(whileReading->tempo, afterReading->tempo);
        EXPECT_EQ(whileReading->barCount, afterReading->barCount);
        EXPECT_TRUE(whileReading->tracks == afterReading->tracks);

        // The bars themselves, as the reader compiled them: every track of a version 3-5 file has them all.
        tesk::CompiledBars bars;
        tesk::gp::decodeCompilingBars(bytes, bars);
        const bool classic = !relative.ends_with(".gpx") && !relative.ends_with(".gp");
        if (!classic) {
            EXPECT_TRUE(bars.tracks.empty());
            continue;
        }
        ASSERT_EQ(bars.tracks.size(), afterReading->tracks.size());
        for (std::size_t t = 0; t < bars.tracks.size(); ++t)
            EXPECT_TRUE(bars.tracks[t] == afterReading->tracks[t].measures) << "track " << t;
        ++compiledWhileRead;
    }
    EXPECT_GT(scores, 200) << "corpus at " << corpusFolder().toStdString();
    EXPECT_GT(compiledWhileRead, 80);
}

// Two tracks of two bars; the reader meets track 2's bar 1 before track 1's bar 2, the score the other way.
QByteArray songWithRefusals(bool firstTrackBarTwo, bool secondTrackBarOne)
{
    Json song = tesk::gp::testing::quarterNoteSong(16, 2);
    Json& tracks = song.at("tracks");
    if (firstTrackBarTwo)
        tracks.at(0).at("measures").at(1).at("voices").at(0).at("beats").at(0).at("notes").at(0)["durationPercent"] = 0.0;
    if (secondTrackBarOne)
        tracks.at(1).at("measures").at(0).at("voices").at(0).at("beats").at(0).at("notes").at(0)["velocity"] = 300;
    return tesk::gp::encodeSongBytes(song);
}

TEST(CompiledWhileReading, RefusedBarsAreRefusedAsTheWholeScoreRefusesThem)
{
    const struct {
        const char* name;
        bool firstTrackBarTwo;
        bool secondTrackBarOne;
        const char* refusal;
    } cases[] = {
        {"no refusal", false, false, ""},
        {"the first track's second bar", true, false, "Invalid note sound duration"},
        {"the second track's first bar", false, true, "Score value out of bounds"},
        {"both: the first track's comes first", true, true, "Invalid note sound duration"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = songWithRefusals(c.firstTrackBarTwo, c.secondTrackBarOne);
        EXPECT_EQ(refusalOf([&] { Score score(tesk::gp::decode(bytes)); }), c.refusal);
        EXPECT_EQ(refusalOf([&] { tesk::gp::decodeScore(bytes); }), c.refusal);
        tesk::CompiledBars bars;
        tesk::gp::decodeCompilingBars(bytes, bars);
        // A refused bar drops what was compiled; the bars read before it are compiled again with the rest.
        EXPECT_EQ(bars.tracks.empty(), c.firstTrackBarTwo || c.secondTrackBarOne);
    }
}

}
