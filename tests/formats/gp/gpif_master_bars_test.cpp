/*
 * Imports small scores that differ only in their master bars and checks the measure headers of the
 * resulting JSON, or the error text where the bars are refused. withMasterBars builds the score,
 * import() or error() runs it, and barSigns reduces the document to one pair of signs for each
 * bar. Signs that a bar cannot hold are followed into the import notices. The last test also takes
 * a score through a saved .gp5 file and compares the signs before and after.
 */
#include "formats/gp/gp5_save.h"
#include "formats/gp/gpif_test_score.h"
#include "formats/gp/read_score.h"

#include <QTemporaryDir>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::gp::test;

namespace {

// A score of the given master bars; every bar points at the same empty bar.
GpifScoreText withMasterBars(const QString& masterBars)
{
    // Only the master bars and bars are replaced; the rest of the score keeps what GpifScoreText
    // starts with. The voice reference -1 leaves the bar without beats, so a header test does not
    // depend on notes.
    GpifScoreText score;
    score.masterBars = masterBars;
    score.bars = "<Bar id=\"0\"><Voices>-1</Voices></Bar>";
    return score;
}

// Each bar's sign to jump to and jump, "" where it has none.
std::vector<std::pair<std::string, std::string>> barSigns(const Json& document)
{
    std::vector<std::pair<std::string, std::string>> signs;
    // A header without a sign holds something other than an object here, usually null, which has
    // no name to read.
    const auto nameIn = [](const Json& sign) { return sign.is_object() ? sign["name"].get<std::string>() : std::string(); };
    for (const Json& header : document["song"]["measureHeaders"])
        signs.emplace_back(nameIn(header["direction"]), nameIn(header["fromDirection"]));
    return signs;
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
    // Two messages are kept apart: text that is not two parts around one slash is a bad time
    // signature, while two parts with unusable values are a bad meter. The numerator may be 128
    // but not 0 or 129. The last case is about length: at 960 ticks a quarter, a 128/1 bar lasts
    // 128 x 3840 = 491,520 ticks, and 4370 of them come to 2,147,942,400, past the largest signed
    // 32-bit number, 2,147,483,647.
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
    // The failure label is cut to 80 characters because the last case holds 4370 bars of text.
    for (const Case& c : cases)
        EXPECT_EQ(withMasterBars(c.bars).error(), c.message) << c.bars.left(80).toStdString();
}

TEST(GpifMasterBars, HeadersCarryMeterKeyRepeatsEndingsDirectionsAndMarkers)
{
    // Four bars share one import so that the later ones can show what carries over from the first.
    // Only the first bar has a Time, and several values are deliberately unreadable or in the
    // wrong letter case.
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
    // The song starts at tick 960, not 0. Six eighths of 480 ticks last 2880, so the second bar
    // starts at 3840.
    EXPECT_EQ(headers[0]["start"], 960);
    EXPECT_EQ(headers[1]["start"], 960 + 2880);
    // The second bar has no Time of its own and keeps the 6/8 of the bar before. An empty Time
    // element is different: it is refused.
    EXPECT_EQ(headers[1]["timeSignature"]["numerator"], 6);
    EXPECT_EQ(headers[1]["timeSignature"]["denominator"]["value"], 8);
    EXPECT_EQ(headers[1]["timeSignature"]["beams"], Json::array({2, 2, 2, 2}));
    // The pair is the accidental count, negative for flats, then 1 for minor.
    EXPECT_EQ(headers[0]["keySignature"]["value"], Json::array({-3, 1}));
    // Neither the unreadable count nor the lower-case "minor" takes effect, so the second bar ends
    // at 0, 0. The third bar has no Key and does not go back to the three flats of the first.
    EXPECT_EQ(headers[1]["keySignature"]["value"], Json::array({0, 0}));
    EXPECT_EQ(headers[2]["keySignature"]["value"], Json::array({0, 0}));
    EXPECT_EQ(document["song"]["key"], headers[0]["keySignature"]);
    EXPECT_EQ(headers[0]["isRepeatOpen"], true);
    // The stored number is one less than the file's count: 3 gives 2. A count of 1000 is held at
    // 255, and an end without a count gives 1. The fourth bar writes "True" with a capital and
    // stays at -1.
    EXPECT_EQ(headers[0]["repeatClose"], 2);
    EXPECT_EQ(headers[1]["repeatClose"], 255);
    EXPECT_EQ(headers[2]["repeatClose"], 1);
    EXPECT_EQ(headers[3]["repeatClose"], -1);
    // Endings are stored as bits, ending n being bit n - 1. "3 9 x" gives 4, as only the 3 leaves
    // a bit, and "1 2" gives 1 + 2 = 3.
    EXPECT_EQ(headers[0]["repeatAlternative"], 4);
    EXPECT_EQ(headers[2]["repeatAlternative"], 3);
    EXPECT_EQ(headers[0]["direction"]["name"], "Segno");
    // The second Jump of this bar, the lower-case "segno", is no known name and so does not
    // displace the first.
    EXPECT_EQ(headers[0]["fromDirection"]["name"], "Da Capo al Fine");
    EXPECT_TRUE(headers[1]["direction"].is_null());
    // Names of the triplet feel are matched with their letter case: "Triplet16th" gives 2, the
    // lower-case "triplet8th" gives 0.
    EXPECT_EQ(headers[0]["tripletFeel"]["value"], 2);
    EXPECT_EQ(headers[1]["tripletFeel"]["value"], 0);
    // The section's Text is blank, so the title is the letter alone, with no separator or trailing
    // space.
    EXPECT_EQ(headers[0]["marker"]["title"], "A");
    EXPECT_TRUE(headers[1]["marker"].is_null());
    EXPECT_EQ(headers[0]["hasDoubleBar"], true);
    EXPECT_EQ(headers[1]["hasDoubleBar"], false);
}

TEST(GpifMasterBars, ALongTimelineUpToItsLimitIsAccepted)
{
    // One bar fewer than the refused case: 4369 x 491,520 = 2,147,450,880 ticks, and with the
    // starting 960 the end is still below 2,147,483,647.
    EXPECT_EQ(withMasterBars(repeated("<MasterBar><Time>128/1</Time><Bars>0</Bars></MasterBar>", 4369))
                  .import()["song"]["measureHeaders"]
                  .size(),
              4369u);
}

// A bar holds one sign to jump to (Segno, Coda, Fine ...) and one jump (Da Capo, Da Segno, Da Coda ...); a sign is
// the kind its name says, wherever the file lists it. What a bar cannot hold is named with its bar, never dropped
// without a word, and one sign written twice is still one sign.
TEST(GpifMasterBars, DirectionSignsAreReadByTheirNameAndWhatABarCannotHoldIsNamed)
{
    // The notices join "bar" and its number with a no-break space. The escape takes exactly four
    // hex digits, so the 1 after it is a character of its own.
    const QString barOne = "bar\u00A01";
    // Where several signs of one kind meet, the last one listed stays: Da Capo gives way to the
    // later Da Segno, and Segno and Coda to Fine. A blank entry gives no notice. In the damaged
    // case the long word and W2 to W8 are the eight that are named; W9 and W10 share the closing
    // notice, and the second W2 adds nothing.
    const struct Case {
        QString directions;
        const char* target;
        const char* jump;
        std::vector<QString> notices;
    } cases[] = {
        {"<Target>DaCapo</Target>", "", "Da Capo", {}},
        {"<Jump>Fine</Jump><Jump>DaSegnoSegnoAlFine</Jump>", "Fine", "Da Segno Segno al Fine", {}},
        {"<Target>Coda</Target><Jump>Coda</Jump>", "Coda", "", {}},
        {"<Jump>DaCapoAlDoubleCoda</Jump>", "", "Da Capo al Double Coda", {}},
        {"<Jump>DaSegnoAlDoubleCoda</Jump>", "", "Da Segno al Double Coda", {}},
        {"<Jump>DaSegnoSegno</Jump>", "", "Da Segno Segno", {}},
        {"<Jump>DaSegnoSegnoAlCoda</Jump>", "", "Da Segno Segno al Coda", {}},
        {"<Jump>DaSegnoSegnoAlDoubleCoda</Jump>", "", "Da Segno Segno al Double Coda", {}},
        {"<Jump>DaDoubleCoda</Jump>", "", "Da Double Coda", {}},
        {"<Target>Segno</Target><Jump>DaCapo</Jump><Target>DaSegno</Target>",
         "Segno",
         "Da Segno",
         {"Da Capo was left out beside Da Segno, as a bar holds only one Da Capo, Da Segno or Da Coda jump (" + barOne
          + ")."}},
        {"<Target>Segno</Target><Target>Coda</Target><Target>Segno</Target><Target>Fine</Target>",
         "Fine",
         "",
         {"Segno and Coda were left out beside Fine, as a bar holds only one Segno, Coda or Fine sign (" + barOne + ")."}},
        {"<Jump>ToCoda</Jump><Target>segno</Target><Target> </Target>",
         "",
         "",
         {"Direction signs written \"ToCoda\" were left out, as this score cannot hold them (" + barOne + ").",
          "Direction signs written \"segno\" were left out, as this score cannot hold them (" + barOne + ")."}},
        // A damaged file's words are cut short and, past the eighth, named together.
        {"<Jump>" + QString(50, 'x') + "</Jump><Jump>W2</Jump><Jump>W3</Jump><Jump>W4</Jump><Jump>W5</Jump>"
         "<Jump>W6</Jump><Jump>W7</Jump><Jump>W8</Jump><Jump>W9</Jump><Jump>W10</Jump><Jump>W2</Jump>",
         "",
         "",
         {"Direction signs written \"" + QString(40, 'x') + "\u2026\" were left out, as this score cannot hold them (" + barOne + ").",
          "Direction signs written \"W2\" were left out, as this score cannot hold them (" + barOne + ").",
          "Direction signs written \"W3\" were left out, as this score cannot hold them (" + barOne + ").",
          "Direction signs written \"W4\" were left out, as this score cannot hold them (" + barOne + ").",
          "Direction signs written \"W5\" were left out, as this score cannot hold them (" + barOne + ").",
          "Direction signs written \"W6\" were left out, as this score cannot hold them (" + barOne + ").",
          "Direction signs written \"W7\" were left out, as this score cannot hold them (" + barOne + ").",
          "Direction signs written \"W8\" were left out, as this score cannot hold them (" + barOne + ").",
          "Other direction signs were left out, as this score cannot hold them (" + barOne + ")."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directions.toStdString());
        const Json document =
            withMasterBars(QStringLiteral("<MasterBar><Directions>%1</Directions><Bars>0</Bars></MasterBar>").arg(c.directions))
                .import();
        EXPECT_EQ(barSigns(document), (std::vector<std::pair<std::string, std::string>>{{c.target, c.jump}}));
        std::vector<QString> notices;
        // The key may be missing when nothing was left out, so its absence reads as an empty list.
        for (const Json& notice : document.value("importNotices", Json::array()))
            notices.push_back(QString::fromStdString(notice.get<std::string>()));
        // Only the expected list is sorted. The imported one is compared as it comes, so its order
        // is tested as well.
        std::vector<QString> expected = c.notices;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(notices, expected);
    }
}

// A file that lists a jump among the signs to jump to, or one sign as both kinds, opens into a score that saves as
// .gp5 and reads back with the same signs on the same bars.
TEST(GpifMasterBars, SignsListedUnderTheOtherKindSaveAsGp5AndReadBack)
{
    // The three bars cover one sign listed as both kinds, a jump listed as a target, and a bar
    // with both kinds listed the wrong way round.
    const Json document = withMasterBars("<MasterBar><Directions><Target>Segno</Target><Jump>Segno</Jump></Directions>"
                                         "<Bars>0</Bars></MasterBar>"
                                         "<MasterBar><Directions><Target>DaSegno</Target></Directions><Bars>0</Bars></MasterBar>"
                                         "<MasterBar><Directions><Jump>Fine</Jump><Target>DaCapoAlFine</Target></Directions>"
                                         "<Bars>0</Bars></MasterBar>")
                              .import();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Segno", ""}, {"", "Da Segno"}, {"Fine", "Da Capo al Fine"}};
    EXPECT_EQ(barSigns(document), expected);
    // The folder and the file in it are deleted when this object goes out of scope, so it has to
    // outlive the read at the end.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString saved = folder.filePath(QStringLiteral("signs.gp5"));
    // Stops the test if saving fails, as there would be no file to read back.
    ASSERT_NO_THROW(gp::saveFile(document, saved, QString(), nullptr));
    EXPECT_EQ(barSigns(gp::readFile(saved)), expected);
}
