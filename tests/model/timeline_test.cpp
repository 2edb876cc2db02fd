/*
 * Checks how a score document gets its tick positions: beat starts inside one bar, bar numbers and
 * starts across the song, restamping from a given bar, and the question whether stamps still hold.
 * The song-wide tests build a document with ScoreBuilder, whose document() call already stamps it,
 * and read it back through measureOf and startsOf. A quarter note counts 960 ticks and the first
 * bar starts at 960, not 0, so expected values carry that base. The tests of partial stamping
 * begin with a stamped document and then change one bar or one start.
 */
#include "model/timeline.h"

#include "model/score_builder.h"
#include "model/ticks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using tesk::Json;
using tesk::testing::beat;
using tesk::testing::duration;
using tesk::testing::emptyBeat;
using tesk::testing::ScoreBuilder;

// The measure must already be stamped: indexing a const Json does not create a missing voice, beat
// list or start, so each has to exist before this is called.
std::vector<long long> startsOf(const Json& measure, std::size_t voice)
{
    std::vector<long long> starts;
    for (const Json& each : measure["voices"][voice]["beats"])
        starts.push_back(each["start"].get<long long>());
    return starts;
}

// Returns a reference into the document, which therefore has to outlive the result.
const Json& measureOf(const Json& document, std::size_t track, std::size_t bar)
{
    return document["song"]["tracks"][track]["measures"][bar];
}

TEST(StampBeatStarts, VoicesRunFromTheBarStartWithoutGaps)
{
    // The offsets are relative to the bar start, so the same case would hold for a bar placed
    // anywhere.
    struct Case {
        const char* name;
        std::vector<Json> beats;
        std::vector<long long> offsets;
    };
    // A dotted half lasts 1920 + 960 = 2880 ticks, which is where the quarter after it starts. A
    // triplet eighth lasts 480 × 2 / 3 = 320, so three of them fill exactly one quarter and the
    // half starts at 960. The empty beat shares its start with the beat after it, while a rest
    // moves the next beat on like a note.
    const Case cases[] = {
        {"dotted half then quarter", {beat(duration(2, true)), beat(duration(4))}, {0, 2880}},
        {"empty beat takes no time", {emptyBeat(), beat(duration(4)), beat(duration(4))}, {0, 0, 960}},
        {"triplet eighths then half",
            {beat(duration(8, false, 3, 2)), beat(duration(8, false, 3, 2)), beat(duration(8, false, 3, 2)),
                beat(duration(2))},
            {0, 320, 640, 960}},
        {"rests take time", {tesk::testing::rest(duration(2)), beat(duration(2))}, {0, 1920}},
    };
    for (const auto& c : cases) {
        Json measure = tesk::editing::defaults().at("Measure");
        for (const Json& each : c.beats)
            measure["voices"][1]["beats"].push_back(each);
        // The other voice gets one whole note, to show that each voice counts from the bar start
        // by itself: neither voice's durations push the other's beats along.
        measure["voices"][0]["beats"].push_back(beat(duration(1)));
        tesk::editing::stampBeatStarts(measure, 4800);
        std::vector<long long> expected;
        for (long long offset : c.offsets)
            expected.push_back(4800 + offset);
        EXPECT_EQ(startsOf(measure, 1), expected) << c.name;
        EXPECT_EQ(startsOf(measure, 0), std::vector<long long>{4800}) << c.name;
    }
}

TEST(StampBeatStarts, SkipsMeasuresWithoutVoicesOrBeats)
{
    // A missing member is passed over and not filled in: comparing the whole value also catches an
    // empty voices or beats list added along the way.
    Json noVoices = Json::object();
    tesk::editing::stampBeatStarts(noVoices, 960);
    EXPECT_EQ(noVoices, Json::object());
    Json noBeats = {{"voices", Json::array({Json::object()})}};
    tesk::editing::stampBeatStarts(noBeats, 960);
    EXPECT_EQ(noBeats, (Json{{"voices", Json::array({Json::object()})}}));
}

TEST(StampBeatStarts, ABeatPastTheTickLimitIsRefusedButAVoiceMayEndThere)
{
    // A beat is refused when its start is above maxTick. With a bar start of maxTick - 3840 the
    // second whole note starts exactly at maxTick and passes; one tick later it starts at maxTick
    // + 1 and throws. The last case shows that the end of the final beat is not checked here.
    struct Case {
        const char* name;
        long long barStart;
        int beats;
        bool refused;
    };
    // A whole note lasts 3840 ticks; only the start of each beat is checked here.
    const Case cases[] = {
        {"last beat starts at the limit", tesk::maxTick - 3840, 2, false},
        {"second beat one past the limit", tesk::maxTick - 3839, 2, true},
        {"bar start past the limit", tesk::maxTick + 1, 1, true},
        {"single beat ending past the limit", tesk::maxTick, 1, false},
    };
    for (const auto& c : cases) {
        Json measure = tesk::editing::defaults().at("Measure");
        for (int i = 0; i < c.beats; ++i)
            measure["voices"][0]["beats"].push_back(beat(duration(1)));
        if (c.refused) {
            // The message is compared as well as the type, which EXPECT_THROW alone would not do.
            // Reaching ADD_FAILURE means nothing was thrown, and the loop still goes on to the
            // next case.
            try {
                tesk::editing::stampBeatStarts(measure, c.barStart);
                ADD_FAILURE() << c.name << ": not refused";
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "Score timeline exceeds its supported length.") << c.name;
            }
        } else {
            EXPECT_NO_THROW(tesk::editing::stampBeatStarts(measure, c.barStart)) << c.name;
        }
    }
}

TEST(StampTimeline, NumbersBarsAndStartsThemWhereThePreviousEnds)
{
    ScoreBuilder builder;
    builder.track(4);
    builder.onTrack(0).bar(4, 4).beat(beat(duration(2, true))).beat(beat(duration(4)));
    // The half note lands in the second bar of the second track, because beats go to the latest
    // bar of the track chosen by onTrack. Each bar call adds a measure to both tracks.
    builder.bar(3, 4).onTrack(1).beat(beat(duration(2))).bar(7, 8);
    Json& headers = builder.song()["measureHeaders"];
    // Wrong numbers and starts are planted first, so the checks below can pass only if document()
    // overwrites them.
    for (Json& header : headers) {
        header["number"] = 99;
        header["start"] = 0;
    }
    const Json document = builder.document();
    const Json& stamped = document["song"]["measureHeaders"];
    // 960 + 3840 for the 4/4 bar gives 4800, and 2880 more for the 3/4 bar gives 7680. The bar
    // lengths come from the time signatures: the second track's first bar has no beats and its
    // next bar still starts at 4800.
    const long long starts[] = {960, 4800, 7680};
    for (std::size_t bar = 0; bar < 3; ++bar) {
        EXPECT_EQ(stamped[bar]["number"], bar + 1);
        EXPECT_EQ(stamped[bar]["start"], starts[bar]);
        for (std::size_t track = 0; track < 2; ++track)
            EXPECT_EQ(measureOf(document, track, bar)["headerIndex"], bar);
    }
    EXPECT_EQ(startsOf(measureOf(document, 0, 0), 0), (std::vector<long long>{960, 3840}));
    EXPECT_EQ(startsOf(measureOf(document, 1, 1), 0), (std::vector<long long>{4800}));
}

TEST(StampTimeline, InsertingABarAtTheFrontShiftsEverythingAsAFullRestampDoes)
{
    ScoreBuilder builder;
    builder.bar(4, 4).beat(beat(duration(4))).bar(3, 4).beat(beat(duration(2))).beat(beat(duration(4)));
    Json document = builder.document();

    Json& song = document["song"];
    // A header and a measure go in together, since measures are matched to headers by position and
    // a track with too few makes stamping throw.
    Json header = tesk::editing::defaults().at("MeasureHeader");
    header["timeSignature"]["numerator"] = 5;
    header["timeSignature"]["denominator"]["value"] = 8;
    song["measureHeaders"].insert(song["measureHeaders"].begin(), header);
    Json& measures = song["tracks"][0]["measures"];
    measures.insert(measures.begin(), tesk::editing::defaults().at("Measure"));
    tesk::editing::stampTimeline(document);

    // Building the same song from scratch gives the expected document, so the comparison covers
    // header indices and beat starts too, not just the two values checked afterwards.
    ScoreBuilder fresh;
    fresh.bar(5, 8).bar(4, 4).beat(beat(duration(4))).bar(3, 4).beat(beat(duration(2))).beat(beat(duration(4)));
    EXPECT_EQ(document, fresh.document());
    // The inserted 5/8 bar lasts 5 × 480 = 2400 ticks.
    EXPECT_EQ(song["measureHeaders"][1]["start"], 960 + 2400);
    EXPECT_EQ(song["measureHeaders"][2]["number"], 3);
}

TEST(StampTimeline, ASongWithoutHeadersIsNotChanged)
{
    Json document = ScoreBuilder().document();
    // A plain string stands where a measure object belongs, so an attempt to stamp it would throw
    // or show up as a difference.
    document["song"]["tracks"][0]["measures"].push_back("untouched");
    const Json before = document;
    tesk::editing::stampTimeline(document);
    EXPECT_EQ(document, before);
}

TEST(StampTimeline, BarsOf128WholesOverflowAfter4369Bars)
{
    struct Case {
        int bars;
        bool refused;
    };
    // 4,369 bars end at 960 + 4,369 × 491,520 = 2,147,451,840; a 4,370th would end past 2,147,483,647.
    for (const Case c : {Case{4369, false}, Case{4370, true}}) {
        ScoreBuilder builder;
        for (int i = 0; i < c.bars; ++i)
            builder.bar(128, 1);
        // These bars hold no beats, so the limit applies to the end of a bar itself. The 4,370th
        // bar would start at 2,147,451,840, still within range, and is refused for its end.
        if (c.refused) {
            EXPECT_THROW(builder.document(), std::runtime_error) << c.bars;
        } else {
            const Json document = builder.document();
            EXPECT_EQ(document["song"]["measureHeaders"].back()["start"], 960 + (c.bars - 1) * 491520LL);
        }
    }
}

TEST(StampTimeline, AMissingMeasureOrTimeSignatureIsALibraryError)
{
    ScoreBuilder builder;
    builder.bar().bar();
    // Two headers remain but only one measure, so the lookup for the second bar fails.
    builder.song()["tracks"][0]["measures"].erase(1);
    EXPECT_THROW(builder.document(), Json::out_of_range);

    ScoreBuilder unsigned_;
    unsigned_.bar();
    unsigned_.lastHeader().erase("timeSignature");
    EXPECT_THROW(unsigned_.document(), Json::out_of_range);
}

// Four 4/4 bars of two tracks: a quarter and a half on the first, a whole on the second.
Json fourStampedBars()
{
    ScoreBuilder builder;
    builder.track(4);
    // The bars start at 960, 4800, 8640 and 12480. The track is chosen anew in each round because
    // the previous round ended on the second one.
    for (int bar = 0; bar < 4; ++bar)
        builder.bar(4, 4).onTrack(0).beat(beat(duration(4))).beat(beat(duration(2))).onTrack(1).beat(beat(duration(1)));
    return builder.document();
}

// Bar 2 of four turned to 3/4 and restamped from there gives what stamping the whole document gives.
TEST(RestampFrom, GivesWhatAWholeStampGives)
{
    Json document = fourStampedBars();
    document["song"]["measureHeaders"][1]["timeSignature"]["numerator"] = 3;
    Json whole = document;
    tesk::editing::stampTimeline(whole);
    // The index is zero-based and names the changed bar itself. That bar's start stays at 4800;
    // its new length of 2880 moves the next bar from 8640 to 7680.
    tesk::editing::restampFrom(document, 1);
    EXPECT_EQ(document, whole);
    EXPECT_EQ(document["song"]["measureHeaders"][3]["start"], 960 + 3840 + 2880 + 3840);
    EXPECT_EQ(startsOf(measureOf(document, 0, 2), 0), (std::vector<long long>{7680, 8640}));
}

// Only bars from the first one named are looked at; a stray start there or after is seen.
TEST(StampedFrom, SeesAStrayStartFromTheFirstBarOn)
{
    struct Case {
        const char* name;
        std::function<void(Json&)> stray;
        bool stamped;
    };
    // The check starts at index 1, so damage in measure 0 goes unseen. The fraction case stores
    // the right value, 8640 + 960 = 9600, as a floating-point number: the stored type counts, not
    // just the amount. A missing start answers false and does not throw.
    const Case cases[] = {
        {"untouched", [](Json&) {}, true},
        {"a beat before the first bar", [](Json& song) { song["tracks"][0]["measures"][0]["voices"][0]["beats"][1]["start"] = 5; }, true},
        {"a later header's start", [](Json& song) { song["measureHeaders"][3]["start"] = 5; }, false},
        {"a beat of the first bar", [](Json& song) { song["tracks"][1]["measures"][1]["voices"][0]["beats"][0]["start"] = 5; }, false},
        {"a beat start stored as a fraction", [](Json& song) { song["tracks"][0]["measures"][2]["voices"][0]["beats"][1]["start"] = 9600.0; }, false},
        {"a beat without a start", [](Json& song) { song["tracks"][0]["measures"][3]["voices"][0]["beats"][0].erase("start"); }, false},
    };
    for (const Case& c : cases) {
        Json document = fourStampedBars();
        c.stray(document["song"]);
        EXPECT_EQ(tesk::editing::stampedFrom(document, 1), c.stamped) << c.name;
    }
}

}
