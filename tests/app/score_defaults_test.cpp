/*
 * Checks how defaults stored in a settings file are laid over the song and page setup of a blank
 * score. Each test has a temporary folder of its own and fills the INI file there, through
 * QSettings or as raw text, before it calls applyDefaults with that path and a piece of JSON. The
 * returned JSON is then compared with the stored values, and with the input where nothing
 * applicable was stored.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "app/page_setup_defaults.h"
#include "app/score_information_defaults.h"
#include "model/defaults.h"
#include "model/song_notice.h"

namespace {

using tesk::Json;

struct StoredDefaults : ::testing::Test {
    QTemporaryDir folder;
    QString path() const { return folder.filePath(QStringLiteral("TeskRivare.ini")); }
    void store(const char* key, const QVariant& value)
    {
        // The QSettings object is a temporary, so it is destroyed at the end of this statement and
        // writes the file then; code that opens the path next sees the value.
        QSettings(path(), QSettings::IniFormat).setValue(QLatin1String(key), value);
    }
    static Json blankSong() { return tesk::editing::blankScore().at("song"); }
};

TEST_F(StoredDefaults, ScoreInformationTakesOnlyTheStoredKeys)
{
    store("ScoreInformationDefaults/artist", QStringLiteral("The Band"));
    store("ScoreInformationDefaults/tab", QStringLiteral(""));
    store("ScoreInformationDefaults/title", QStringLiteral("not a default field"));
    Json song = blankSong();
    // A non-empty start value makes the check on "tab" meaningful: a stored empty text has to
    // replace it and must not count as missing.
    song["tab"] = "someone";
    const Json result = tesk::information::applyDefaults(path(), song);
    EXPECT_EQ(result["artist"], "The Band");
    EXPECT_EQ(result["tab"], "");
    EXPECT_EQ(result["title"], song["title"]);
    EXPECT_EQ(result["album"], song["album"]);
    EXPECT_EQ(result["notice"], song["notice"]);
}

TEST_F(StoredDefaults, AHandWrittenTextWithCommasKeepsThem)
{
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // QSettings reads an unquoted value with commas as a list of strings, so the artist
        // arrives in three parts and has to be joined again, while the quoted album arrives as one
        // string.
        file.write("[ScoreInformationDefaults]\nartist=Crosby, Stills, Nash\nalbum=\"Deja, Vu\"\n");
    }
    const Json result = tesk::information::applyDefaults(path(), blankSong());
    EXPECT_EQ(result["artist"], "Crosby, Stills, Nash");
    EXPECT_EQ(result["album"], "Deja, Vu");
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Opening for writing truncated the file, so only this section is left. The width is
        // needed because page setup defaults are ignored without one.
        file.write("[PageSetupDefaults]\nWidth=210\ncopyright=%copyright%, all rights\n");
    }
    const Json setup = tesk::pageSetup::applyDefaults(path(), blankSong().at("pageSetup"));
    EXPECT_EQ(setup["copyright"], "%copyright%, all rights");
}

TEST_F(StoredDefaults, TheNoticeKeepsItsLinesAndEmptyLines)
{
    const struct {
        const char* name;
        QString text;
        Json lines;
    } cases[] = {
        {"one line", "Live", Json::array({"Live"})},
        {"empty line kept", "a\n\nb", Json::array({"a", "", "b"})},
        {"trailing newline gives a last empty line", "a\n", Json::array({"a", ""})},
        {"empty text stores no lines", "", Json::array()},
    };
    for (const auto& c : cases) {
        store("ScoreInformationDefaults/notice", c.text);
        Json song = blankSong();
        // The old line shows that a stored empty text clears the notice to an empty array instead
        // of leaving it alone.
        song["notice"] = Json::array({"old"});
        const Json result = tesk::information::applyDefaults(path(), song);
        EXPECT_EQ(result["notice"], c.lines) << c.name;
        EXPECT_EQ(tesk::information::noticeText(result), c.text) << c.name;
    }
}

TEST_F(StoredDefaults, APageSetupDefaultAppliesOnlyWhenAWidthIsStored)
{
    const Json setup = blankSong().at("pageSetup");
    store("PageSetupDefaults/Height", 100);
    EXPECT_EQ(tesk::pageSetup::applyDefaults(path(), setup), setup);

    // The height stored above is still in the file, so adding a width brings both into effect: 216
    // by 100.
    store("PageSetupDefaults/Width", 216);
    store("PageSetupDefaults/bottom", 25);
    // Text that is no number falls back to a proportion of 1.0, as checked below.
    store("PageSetupDefaults/Proportion", QStringLiteral("not a number"));
    store("PageSetupDefaults/pageNumber", QStringLiteral("%N%"));
    const Json result = tesk::pageSetup::applyDefaults(path(), setup);
    EXPECT_EQ(result["pageSize"]["x"], 216);
    EXPECT_EQ(result["pageSize"]["y"], 100);
    EXPECT_EQ(result["pageMargin"]["bottom"], 25);
    EXPECT_EQ(result["pageMargin"]["left"], 10);
    EXPECT_EQ(result["pageMargin"]["top"], 10);  // the stored default's own factory value
    EXPECT_DOUBLE_EQ(result["scoreSizeProportion"].get<double>(), 1.0);
    EXPECT_EQ(result["headerAndFooter"], 511);
    EXPECT_EQ(result["pageNumber"], "%N%");
    EXPECT_EQ(result["title"], setup["title"]);
}

}
