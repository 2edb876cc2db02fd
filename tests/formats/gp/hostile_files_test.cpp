// Hostile files made by our generators: each is refused with its message or opens into what a plain walk over
// the file would give. How fast each is refused or opened is measured by bench/formats/gp/hostile_files_bench.
#include "formats/gp/gpif_test_score.h"
#include "formats/gp/read_score.h"
#include "model/score.h"
#include "tests/common/flood_scores.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

using namespace tesk;
using namespace tesk::gp::test;

TEST(HostileFiles, FloodsBeyondTheLimitsAreRefusedWithTheirMessage)
{
    struct Case {
        const char* name;
        QByteArray file;
        const char* message;
    } cases[] = {
        {"200,000 attributes on the root", tesk::testing::attributeFloodScore(200000),
         "GPIF XML has an element with more than 64 attributes"},
        {"20,001 tempo changes", tesk::testing::tempoFloodScore(20001, 16),
         "A GPIF automation list holds more than 20,000 changes"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] { gp::decode(c.file); }), c.message) << c.name;
}

TEST(HostileFiles, TenThousandTempoChangesOnARepeatedBeatOpen)
{
    const Json document = gp::decode(tesk::testing::tempoFloodScore(10000, 4096));
    const Score score{Json(document)};
    const Json& beats = document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"];
    ASSERT_EQ(beats.size(), 4096u);
    std::size_t changed = 0;
    for (const Json& beat : beats)
        changed += beat["effect"]["mixTableChange"].is_object() ? 1 : 0;
    // The events are spread evenly over the voice, two or three to a beat.
    EXPECT_EQ(changed, 4096u);
}

namespace {

int roundedHalfAway(double value)
{
    return int(value >= 0 ? value + 0.5 : value - 0.5);
}

}

TEST(HostileFiles, EveryTempoEventLandsWhereAWalkOverTheBeatsPutsIt)
{
    // Sixty-four sixteenths from tick 960 and three hundred events over them and a little beyond, some on a
    // beat's start and most between two.
    constexpr int beatCount = 64;
    constexpr int events = 300;
    GpifScoreText score;
    score.rhythms = "<Rhythm id=\"0\"><NoteValue>16th</NoteValue></Rhythm>";
    score.voices = "<Voice id=\"0\"><Beats>" + QString("0 ").repeated(beatCount) + "</Beats></Voice>";
    QString automations;
    std::vector<int> ticks;
    for (int i = 1; i <= events; ++i) {
        const QString position = QString::number(i / 70.0, 'g', 17);
        ticks.push_back(960 + roundedHalfAway(position.toDouble() * 3840));
        automations += "<Automation><Type>Tempo</Type><Bar>0</Bar><Position>" + position + "</Position><Value>" +
                       QString::number(100 + i) + " 2</Value></Automation>";
    }
    score.masterTrack = "<Tracks>0</Tracks><Automations>" + automations + "</Automations>";
    const Json beats = score.import()["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"];
    ASSERT_EQ(beats.size(), std::size_t(beatCount));

    // What each beat should end with: every event placed on it, in order, each at its offset from the beat's
    // start (0 on the start itself); the change holds the first, "_gpifLaterTempos" the others.
    std::map<int, std::vector<std::pair<int, int>>> temposOf;
    for (int i = 0; i < events; ++i) {
        int target = -1;
        for (int b = 0; b < beatCount; ++b)
            if (960 + 240 * b <= ticks[i])
                target = b;
        ASSERT_GE(target, 0);
        temposOf[target].emplace_back(ticks[i] - (960 + 240 * target), 100 + i + 1);
    }
    for (int b = 0; b < beatCount; ++b) {
        const Json& change = beats[std::size_t(b)]["effect"]["mixTableChange"];
        SCOPED_TRACE(b);
        if (!temposOf.count(b)) {
            EXPECT_TRUE(change.is_null());
            continue;
        }
        std::vector<std::pair<int, int>> kept{{change.value("_gpifOffset", 0), change["tempo"]["value"].get<int>()}};
        for (const Json& later : change.value("_gpifLaterTempos", Json::array()))
            kept.emplace_back(later["_gpifOffset"].get<int>(), later["tempo"]["value"].get<int>());
        EXPECT_EQ(kept, temposOf[b]);
        if (temposOf[b].front().first == 0) {
            EXPECT_FALSE(change.contains("_gpifOffset"));
        }
    }
}
