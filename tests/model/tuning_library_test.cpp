/*
 * Checks the two sources of tunings: the stock list, parsed from text lines, and the user's
 * library, kept as JSON text in a settings file. Both hold a tuning as note values with string one
 * first, and lookups by tuning compare that order exactly. Unusable entries are dropped one at a
 * time so that their neighbours survive. The user tests write a settings file in a temporary
 * folder and pass its path to the functions that read it.
 */
#include "model/tuning_library.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

using namespace tesk::tuningLibrary;

TEST(TuningLibrary, StockLineListsStringOneLast)
{
    // The fields are an id and its values, the instrument, the score label and the name. The
    // values stand in the reverse of the order they are kept in, so 40 comes first here and last
    // in the entry. Blanks around fields and numbers and the line ending are trimmed.
    const auto entries = parseStockText("std=40, 45,50,55,59,64 | 25 |  | Rivare - Standard \r\n");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].values, (std::vector<int>{64, 59, 55, 50, 45, 40}));
    EXPECT_EQ(entries[0].instrument, 25);
    EXPECT_EQ(entries[0].scoreLabel, QString());
    EXPECT_EQ(entries[0].name, QStringLiteral("Rivare - Standard"));
}

TEST(TuningLibrary, MalformedStockLinesAreSkippedAlone)
{
    struct Case {
        const char* line;
        bool kept;
    };
    // Sixteen values are the most a line may have, and 128 is too high for a value as well as for
    // an instrument. The label may be empty, but a name of blanks alone is refused, and so is a
    // line with a field too few. One bad value, such as a gap or 40.0, drops the whole line.
    const Case cases[] = {
        {"a=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17|25|x|Seventeen", false},
        {"a=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16|25|x|Sixteen", true},
        {"a=40,128|25|x|High", false},
        {"a=40,,45|25|x|Gap", false},
        {"a=40,45|-1|x|Instrument", false},
        {"a=40,45|128|x|Instrument", false},
        {"a=40,45|25|x|   ", false},
        {"a=40,45|25||No label", true},
        {"a=40,45|25|x", false},
        {"no equals sign|25|x|Name", false},
        {"a=40.0,45|25|x|Float", false},
    };
    for (const Case& c : cases) {
        // Good lines on both sides show that parsing goes on after a bad one: a dropped line
        // leaves two entries and the last is still After.
        const QByteArray text = QByteArray("ok=40|25||Before\n") + c.line + "\nok=41|25||After\n";
        const auto entries = parseStockText(text);
        ASSERT_EQ(entries.size(), c.kept ? 3u : 2u) << c.line;
        EXPECT_EQ(entries.back().name, QStringLiteral("After")) << c.line;
    }
}

TEST(TuningLibrary, SecondEqualsSignStaysInTheFields)
{
    // Only the first equals sign separates the id from the rest.
    const auto entries = parseStockText("id=40|25|A=B|Name=C");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].scoreLabel, QStringLiteral("A=B"));
    EXPECT_EQ(entries[0].name, QStringLiteral("Name=C"));
}

TEST(TuningLibrary, ShippedStockListHasTheNamesOtherDialogsLookUp)
{
    const tesk::Json& list = stock();
    // Gives a pointer into the list, or null when no entry has the name, so each result is
    // asserted before it is used.
    auto find = [&](const std::string& name) -> const tesk::Json* {
        for (const auto& item : list)
            if (item["name"] == name)
                return &item;
        return nullptr;
    };
    const tesk::Json* standard = find("Rivare - Standard");
    ASSERT_NE(standard, nullptr) << "assets/Tunings.dat was not found beside the test";
    EXPECT_EQ((*standard)["values"], tesk::Json({64, 59, 55, 50, 45, 40}));
    // Other entries lack the key altogether; it is not stored as false.
    EXPECT_FALSE(standard->contains("banjo"));
    const tesk::Json* bass = find("Bass - 4 strings");
    ASSERT_NE(bass, nullptr);
    EXPECT_EQ((*bass)["values"], tesk::Json({43, 38, 33, 28}));
    const tesk::Json* banjo = find("Banjo - Open G");
    ASSERT_NE(banjo, nullptr);
    EXPECT_EQ((*banjo)["banjo"], true);

    // The standard six-string tuning yields no name although the list contains it, and the same
    // notes in reverse order do not match either. Drop D differs from standard in the last string
    // alone, 38 for 40.
    EXPECT_EQ(stockName({64, 59, 55, 50, 45, 38}), QStringLiteral("Drop D"));
    EXPECT_EQ(stockName({64, 59, 55, 50, 45, 40}), QString());
    EXPECT_EQ(stockName({40, 45, 50, 55, 59, 64}), QString());
    EXPECT_EQ(stockName({64, 59, 55, 50, 45, 40, 35, 30}), QString());
}

TEST(TuningLibrary, StockListMarksOnlyBanjoNamesWithTheBlank)
{
    // makeStockList reads the shipped file; the rule itself is on the name's prefix.
    for (const auto& item : stock()) {
        // Searching backwards from position 0 can match only at the very start, so the prefix
        // further inside a name does not count.
        const std::string name = item["name"];
        EXPECT_EQ(item.contains("banjo"), name.rfind("Banjo - ", 0) == 0) << name;
    }
}

// Each test gets its own fixture object and with it a fresh folder, so no stored library carries
// over from one test to another.
class UserLibrary : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString ini() const { return dir.filePath("TeskRivare.ini"); }
    void store(const QString& text)
    {
        // The settings object goes out of scope when store returns, which writes pending changes
        // to the file before the library functions read it.
        QSettings settings(ini(), QSettings::IniFormat);
        settings.setValue("Tunings/Library", text);
    }
};

TEST_F(UserLibrary, InvalidTextOrElementsReadAsEmptyOrAreDropped)
{
    struct Case {
        const char* stored;
        std::vector<std::string> kept;
    };
    // Text that is no JSON array gives no entries at all, while inside an array each element is
    // judged alone. An entry needs between 1 and 16 whole numbers: 127 is kept, but -1 and 40.0
    // drop their entries.
    const Case cases[] = {
        {"not json", {}},
        {R"({"name":"x","values":[40]})", {}},
        {R"([5, {"name":"no values"}])", {}},
        {R"([{"name":"a","values":[40]},{"name":"b","values":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17]},)"
         R"({"name":"c","values":[-1]},{"name":"d","values":[40.0]},{"name":"e","values":[]},{"name":"f","values":[127]}])",
         {"a", "f"}},
    };
    for (const Case& c : cases) {
        store(QString::fromUtf8(c.stored));
        std::vector<std::string> kept;
        for (const auto& entry : userEntries(ini()))
            kept.push_back(entry["name"]);
        EXPECT_EQ(kept, c.kept) << c.stored;
    }
    EXPECT_TRUE(userEntries(QString()).empty());
}

TEST_F(UserLibrary, LabelPrefersPresentScoreLabelEvenWhenEmpty)
{
    const tesk::Json library = tesk::Json::parse(R"([
        {"name":"Named","values":[62,57]},
        {"name":"Labelled","scoreLabel":"","values":[64,59]},
        {"name":"Other","scoreLabel":"Low","values":[40,35]}])");
    ASSERT_TRUE(writeUserLibrary(ini(), library));
    // Without a scoreLabel member the name serves as the label.
    EXPECT_EQ(userLabelIn(ini(), {62, 57}), QStringLiteral("Named"));
    // QString() compares equal to any empty string, so this result looks the same as the one for a
    // tuning that is not found, as with the reversed pair below.
    EXPECT_EQ(userLabelIn(ini(), {64, 59}), QString());
    EXPECT_EQ(userLabelIn(ini(), {40, 35}), QStringLiteral("Low"));
    EXPECT_EQ(userLabelIn(ini(), {35, 40}), QString());
    // Reading back gives the same entries in the same order, with absent labels still absent.
    EXPECT_EQ(userEntries(ini()), library);
    EXPECT_FALSE(writeUserLibrary(QString(), library));
}
