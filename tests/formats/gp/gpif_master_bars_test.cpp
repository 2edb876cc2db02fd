#include "formats/gp/gpif_test_score.h"

#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::gp::test;

namespace {

// A score of the given master bars; every bar points at the same empty bar.
GpifScoreText withMasterBars(const QString& masterBars)
{
    GpifScoreText score;
    score.masterBars = masterBars;
    score.bars = "<Bar id=\"0\"><Voices>-1</Voices></Bar>";
    return score;
}

QString repeated(const QString& bar, int count)
{
    QString bars;
    for (int i = 0; i < count; ++i)
        bars += bar;
    return bars;
}

}

TEST(GpifMasterBars, BadMetersKeysAndCountsAreRefused)
{
    struct Case {
        QString bars;
        const char* message;
    } cases[] = {
        {"", "GPIF has an invalid bar count"},
        {"<MasterBar><Time>4</Time><Bars>0</Bars></MasterBar>", "Invalid GPIF time signature"},
        {"<MasterBar><Time>4/4/4</Time><Bars>0</Bars></MasterBar>", "Invalid GPIF time signature"},
        {"<MasterBar><Time></Time><Bars>0</Bars></MasterBar>", "Invalid GPIF time signature"},
        {"<MasterBar><Time>3/6</Time><Bars>0</Bars></MasterBar>", "Invalid GPIF meter"},
        {"<MasterBar><Time>0/4</Time><Bars>0</Bars></MasterBar>", "Invalid GPIF meter"},
        {"<MasterBar><Time>129/4</Time><Bars>0</Bars></MasterBar>", "Invalid GPIF meter"},
        {"<MasterBar><Time>4/256</Time><Bars>0</Bars></MasterBar>", "Invalid GPIF meter"},
        {"<MasterBar><Time>x/4</Time><Bars>0</Bars></MasterBar>", "Invalid GPIF meter"},
        {"<MasterBar><Key><AccidentalCount>8</AccidentalCount></Key><Bars>0</Bars></MasterBar>", "Invalid GPIF key signature"},
        {repeated("<MasterBar><Time>128/1</Time><Bars>0</Bars></MasterBar>", 4370), "GPIF timeline exceeds limit"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withMasterBars(c.bars).error(), c.message) << c.bars.left(80).toStdString();
}

TEST(GpifMasterBars, HeadersCarryMeterKeyRepeatsEndingsDirectionsAndMarkers)
{
    const Json document = withMasterBars(
                              "<MasterBar><Time>6/8</Time><Key><AccidentalCount>-3</AccidentalCount><Mode>Minor</Mode></Key>"
                              "<Repeat start=\"true\" end=\"true\" count=\"3\"/><AlternateEndings>3 9 x</AlternateEndings>"
                              "<Directions><Target>Segno</Target><Jump>DaCapoAlFine</Jump><Jump>segno</Jump></Directions>"
                              "<TripletFeel>Triplet16th</TripletFeel><Section><Letter>A</Letter><Text> </Text></Section>"
                              "<DoubleBar/><Bars>0</Bars></MasterBar>"
                              "<MasterBar><Key><AccidentalCount>x</AccidentalCount><Mode>minor</Mode></Key>"
                              "<Repeat end=\"true\" count=\"1000\"/><TripletFeel>triplet8th</TripletFeel><Bars>0</Bars></MasterBar>"
                              "<MasterBar><Repeat end=\"true\"/><AlternateEndings>1 2</AlternateEndings><Bars>0</Bars></MasterBar>"
                              "<MasterBar><Repeat end=\"True\" count=\"1\"/><Bars>0</Bars></MasterBar>")
                              .import();
    const Json& headers = document["song"]["measureHeaders"];
    ASSERT_EQ(headers.size(), 4u);
    EXPECT_EQ(headers[0]["number"], 1);
    EXPECT_EQ(headers[0]["start"], 960);
    EXPECT_EQ(headers[1]["start"], 960 + 2880);
    EXPECT_EQ(headers[1]["timeSignature"]["numerator"], 6);
    EXPECT_EQ(headers[1]["timeSignature"]["denominator"]["value"], 8);
    EXPECT_EQ(headers[1]["timeSignature"]["beams"], Json::array({2, 2, 2, 2}));
    EXPECT_EQ(headers[0]["keySignature"]["value"], Json::array({-3, 1}));
    EXPECT_EQ(headers[1]["keySignature"]["value"], Json::array({0, 0}));
    EXPECT_EQ(headers[2]["keySignature"]["value"], Json::array({0, 0}));
    EXPECT_EQ(document["song"]["key"], headers[0]["keySignature"]);
    EXPECT_EQ(headers[0]["isRepeatOpen"], true);
    EXPECT_EQ(headers[0]["repeatClose"], 2);
    EXPECT_EQ(headers[1]["repeatClose"], 255);
    EXPECT_EQ(headers[2]["repeatClose"], 1);
    EXPECT_EQ(headers[3]["repeatClose"], -1);
    EXPECT_EQ(headers[0]["repeatAlternative"], 4);
    EXPECT_EQ(headers[2]["repeatAlternative"], 3);
    EXPECT_EQ(headers[0]["direction"]["name"], "Segno");
    EXPECT_EQ(headers[0]["fromDirection"]["name"], "Da Capo al Fine");
    EXPECT_TRUE(headers[1]["direction"].is_null());
    EXPECT_EQ(headers[0]["tripletFeel"]["value"], 2);
    EXPECT_EQ(headers[1]["tripletFeel"]["value"], 0);
    EXPECT_EQ(headers[0]["marker"]["title"], "A");
    EXPECT_TRUE(headers[1]["marker"].is_null());
    EXPECT_EQ(headers[0]["hasDoubleBar"], true);
    EXPECT_EQ(headers[1]["hasDoubleBar"], false);
}

TEST(GpifMasterBars, ALongTimelineUpToItsLimitIsAccepted)
{
    EXPECT_EQ(withMasterBars(repeated("<MasterBar><Time>128/1</Time><Bars>0</Bars></MasterBar>", 4369))
                  .import()["song"]["measureHeaders"]
                  .size(),
              4369u);
}
