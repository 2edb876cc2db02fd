// The page setup editor as a user drives it: formats and orientation, margins, templates, the mask, and the stored
// default setup.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

#include <functional>
#include <vector>

#include "app/page_setup_defaults.h"
#include "common/modal_script.h"
#include "dialogs/page_setup_editor.h"
#include "model/defaults.h"

namespace {

using tesk::Json;
using tesk::testing::widgetNamed;

// Drives a PageSetupEditor built from a page setup, the path of a settings file and the factory
// setup, and reads the edited setup back with result(). Most edits run through one table of cases
// that prepare the setup, act on the widgets and check the outcome. The other tests follow the two
// ways out of the editor: the changed callback, which the event loop delivers after edits, and the
// stored default, which the save button writes and pageSetup::applyDefaults reads back from the
// same file. Each test has a temporary folder, so stored defaults do not pass from one test to
// another.
Json factorySetup()
{
    return tesk::editing::blankScore()["song"]["pageSetup"];
}

// One row of the editing table. prepare changes the setup before the editor is built, act uses the
// widgets, and check gets the editor with the result. Either of the first two may be null and is
// then skipped, but check is called without a test and must be set.
struct EditorCase {
    const char* name;
    std::function<void(Json& setup)> prepare;
    std::function<void(PageSetupEditor& editor)> act;
    // The result was taken before this runs, so edits made inside a check show in the editor but
    // not in result.
    std::function<void(PageSetupEditor& editor, const Json& result)> check;
};

// Returns the live widget, so setting its value runs the editor's own handlers as typing would.
QSpinBox& spin(PageSetupEditor& editor, const char* name)
{
    return widgetNamed<QSpinBox>(editor, QLatin1String(name));
}

QComboBox& combo(PageSetupEditor& editor, const char* name)
{
    return widgetNamed<QComboBox>(editor, QLatin1String(name));
}

QString status(PageSetupEditor& editor)
{
    return widgetNamed<QLabel>(editor, QStringLiteral("PageSetupStatus")).text();
}

TEST(PageSetupEditor, EditingCases)
{
    const std::vector<EditorCase> cases{
        {"SquarePageStaysPortrait", [](Json& s) { s["pageSize"] = Json{{"x", 200}, {"y", 200}}; },
         [](PageSetupEditor& e) { combo(e, "PageOrientation").setCurrentIndex(1); },
         [](PageSetupEditor& e, const Json& r) {
             // Swapping 200 by 200 changes nothing, so Landscape cannot hold and the box goes back
             // to Portrait.
             EXPECT_EQ(combo(e, "PageOrientation").currentIndex(), 0);
             EXPECT_EQ(r["pageSize"]["x"], 200);
         }},
        {"CustomChangesNothing", nullptr, [](PageSetupEditor& e) { combo(e, "PageFormat").setCurrentIndex(4); },
         [](PageSetupEditor& e, const Json& r) {
             // Entry 4 is the custom format. Choosing it leaves the 210 by 297 page as it is.
             EXPECT_EQ(r["pageSize"]["x"], 210);
             EXPECT_EQ(r["pageSize"]["y"], 297);
             // An unrelated edit makes the editor work out the format again. The sides are still
             // those of A4, so the custom choice does not last.
             spin(e, "Margin_top").setValue(16);
             EXPECT_EQ(combo(e, "PageFormat").currentText(), "A4");
         }},
        {"A4LandscapeIsRecognised", [](Json& s) { s["pageSize"] = Json{{"x", 297}, {"y", 210}}; }, nullptr,
         [](PageSetupEditor& e, const Json&) {
             // The format is found with the sides in either order: 297 by 210 is A4 on its side.
             EXPECT_EQ(combo(e, "PageFormat").currentText(), "A4");
             EXPECT_EQ(combo(e, "PageOrientation").currentText(), "Landscape");
         }},
        {"LetterLandscapeSwapsTheSides", nullptr,
         [](PageSetupEditor& e) {
             // Letter is chosen upright as 216 by 279, and the orientation then swaps the sides,
             // which gives the 279 by 216 checked below.
             combo(e, "PageFormat").setCurrentIndex(2);
             combo(e, "PageOrientation").setCurrentIndex(1);
         },
         [](PageSetupEditor&, const Json& r) {
             EXPECT_EQ(r["pageSize"]["x"], 279);
             EXPECT_EQ(r["pageSize"]["y"], 216);
         }},
        {"WidthHundredTakesMarginsUpTo84", nullptr,
         [](PageSetupEditor& e) {
             spin(e, "PageWidth").setValue(100);
             spin(e, "Margin_left").setValue(42);
             spin(e, "Margin_right").setValue(42);
         },
         [](PageSetupEditor& e, const Json&) {
             // 42 + 42 = 84 leaves 16 of the 100 for the score, which is enough. One more on the
             // right leaves 15, which is refused.
             EXPECT_TRUE(e.validate());
             spin(e, "Margin_right").setValue(43);
             EXPECT_FALSE(e.validate());
             EXPECT_EQ(status(e), "Margins leave too little room for the score.");
         }},
        {"HeightHundredTakesMarginsUpTo74", nullptr,
         [](PageSetupEditor& e) {
             spin(e, "PageHeight").setValue(100);
             spin(e, "Margin_top").setValue(37);
             spin(e, "Margin_bottom").setValue(37);
         },
         [](PageSetupEditor& e, const Json&) {
             // The height needs more room than the width: 37 + 37 = 74 leaves 26 and passes, while
             // 75 leaves 25 and fails.
             EXPECT_TRUE(e.validate());
             spin(e, "Margin_bottom").setValue(38);
             EXPECT_FALSE(e.validate());
         }},
        {"CopyrightWithoutLineBreakGetsOne", [](Json& s) { s["copyright"] = "Mine"; }, nullptr,
         [](PageSetupEditor&, const Json& r) { EXPECT_EQ(r["copyright"], "Mine\n"); }},
        {"CopyrightLinesAreTwoEditors", nullptr,
         [](PageSetupEditor& e) { widgetNamed<QLineEdit>(e, "CopyrightSecondLine").setText("Second"); },
         [](PageSetupEditor&, const Json& r) { EXPECT_EQ(r["copyright"], "Copyright %copyright%\nSecond"); }},
        {"BitNineSurvivesEditing", [](Json& s) { s["headerAndFooter"] = 511 | 512; },
         [](PageSetupEditor& e) { tesk::testing::tick(e, "Show_album", false); },
         [](PageSetupEditor& e, const Json& r) {
             // 511 | 512 = 1023 sets bits 0 to 9. Unticking the album clears bit 3 and leaves
             // 1015, so bit 9 has to be carried over from the stored mask and not rebuilt from the
             // check boxes.
             EXPECT_EQ(r["headerAndFooter"], (511 | 512) & ~8);
             // The template of an element that is not printed cannot be edited.
             EXPECT_FALSE(widgetNamed<QLineEdit>(e, "Template_album").isEnabled());
         }},
        {"EnumerationMaskKeepsItsForm",
         [](Json& s) { s["headerAndFooter"] = Json{{"$enum", "HeaderFooterElements"}, {"value", 3}}; }, nullptr,
         [](PageSetupEditor& e, const Json& r) {
             // A mask stored as an enumeration object must come back as one. A plain 3 would be
             // the same value in another form.
             EXPECT_EQ(r["headerAndFooter"], (Json{{"$enum", "HeaderFooterElements"}, {"value", 3}}));
             // The mask 3 has bits 0 and 1 set, and the artist is neither of them.
             EXPECT_FALSE(widgetNamed<QCheckBox>(e, "Show_artist").isChecked());
         }},
        {"ProportionRoundsToWholePercent", [](Json& s) { s["scoreSizeProportion"] = 1.236; }, nullptr,
         [](PageSetupEditor& e, const Json& r) {
             // 1.236 is 123.6 percent, which the box shows as 124. The result is read from the
             // box, so 1.24 is stored even though nobody edited it.
             EXPECT_EQ(spin(e, "ScoreProportion").value(), 124);
             EXPECT_DOUBLE_EQ(r["scoreSizeProportion"].get<double>(), 1.24);
         }},
        {"MistypedMembersTakeTheDefaults",
         [](Json& s) {
             // A string stands where an object, a number and a mask belong. Each of them must fall
             // back by itself instead of throwing.
             s["pageSize"] = "large";
             s["pageMargin"]["top"] = "wide";
             s["headerAndFooter"] = "all";
         },
         nullptr,
         [](PageSetupEditor& e, const Json& r) {
             EXPECT_EQ(r["pageSize"]["x"], 210);
             EXPECT_EQ(r["pageMargin"]["top"], 15);
             EXPECT_TRUE(widgetNamed<QCheckBox>(e, "Show_pageNumber").isChecked());
         }},
        {"UnknownKeysSurvive", [](Json& s) { s["ownKey"] = 7; }, nullptr,
         [](PageSetupEditor&, const Json& r) { EXPECT_EQ(r["ownKey"], 7); }},
    };
    QTemporaryDir folder;
    for (const EditorCase& c : cases) {
        // A fresh setup for each case, so that what one prepare changed does not reach the next.
        Json setup = factorySetup();
        if (c.prepare)
            c.prepare(setup);
        PageSetupEditor editor(setup, folder.filePath("settings.ini"), factorySetup());
        if (c.act)
            c.act(editor);
        // The result is taken after act and before check runs.
        c.check(editor, editor.result());
        // HasFailure() covers the whole test, so after one failure it stays true. Going on would
        // blame every later case too, so the loop names the failing one and stops.
        if (HasFailure()) {
            ADD_FAILURE() << c.name;
            return;
        }
    }
}

// Each valid change reaches the preview once per turn of the event loop, with the last state; invalid ones never.
TEST(PageSetupEditor, PreviewIsCoalescedAndOnlyValid)
{
    QTemporaryDir folder;
    PageSetupEditor editor(factorySetup(), folder.filePath("settings.ini"), factorySetup());
    std::vector<Json> previews;
    editor.changed = [&previews](const Json& setup) { previews.push_back(setup); };
    // The width starts at 210, so these are twenty real changes, 211 to 230.
    for (int width = 211; width <= 230; ++width)
        spin(editor, "PageWidth").setValue(width);
    // Nothing is delivered from inside the edits themselves; the one preview waits for the event
    // loop.
    EXPECT_TRUE(previews.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews.back()["pageSize"]["x"], 230);
    // A left margin of 300 leaves no room on a page 230 wide, so this turn of the event loop
    // passes without a preview.
    spin(editor, "Margin_left").setValue(300);
    QCoreApplication::processEvents();
    EXPECT_EQ(previews.size(), 1u);
    // A preview that fails shows why; the editor stays usable.
    editor.changed = [](const Json&) { throw std::runtime_error("Score value out of bounds"); };
    // The margin has to become valid again first, or the throwing callback would never be called.
    spin(editor, "Margin_left").setValue(10);
    QCoreApplication::processEvents();
    // The exception must be caught on the way out of the callback, and its text lands in the
    // status label.
    EXPECT_EQ(status(editor), "Score value out of bounds");
}

TEST(PageSetupEditor, DefaultSetupIsStoredAppliedAndClamped)
{
    QTemporaryDir folder;
    const QString settings = folder.filePath("settings.ini");
    Json setup = factorySetup();
    // The key is not part of the stored default. It shows later that applying the default does not
    // replace the whole setup.
    setup["ownKey"] = "kept";
    PageSetupEditor editor(setup, settings, factorySetup());
    combo(editor, "PageFormat").setCurrentIndex(2);
    combo(editor, "PageOrientation").setCurrentIndex(1);
    widgetNamed<QLineEdit>(editor, "Template_title").setText("%TITLE% live");
    widgetNamed<QPushButton>(editor, "SaveDefaultSetup").click();

    // A new page setup receives the stored default.
    const Json applied = tesk::pageSetup::applyDefaults(settings, factorySetup());
    EXPECT_EQ(applied["pageSize"]["x"], 279);
    EXPECT_EQ(applied["pageSize"]["y"], 216);
    EXPECT_EQ(applied["title"], "%TITLE% live");

    // "Apply Default Setup" starts from the factory setup, keeping the editor's own keys.
    PageSetupEditor other(factorySetup(), settings, factorySetup());
    // This editor never saw the edits above. Its Letter landscape page can only come from the
    // settings file.
    widgetNamed<QPushButton>(other, "ApplyDefaultSetup").click();
    EXPECT_EQ(other.result()["pageSize"]["x"], 279);
    widgetNamed<QPushButton>(editor, "ApplyDefaultSetup").click();
    EXPECT_EQ(editor.result()["ownKey"], "kept");

    // Hand-edited values are held to the editor's ranges; a default without "Width" is ignored entirely.
    {
        // The block ends the life of the QSettings object, which writes its pending changes on
        // destruction, before applyDefaults opens the file.
        QSettings store(settings, QSettings::IniFormat);
        store.setValue("PageSetupDefaults/Width", 0);
        store.setValue("PageSetupDefaults/Proportion", 9.0);
    }
    const Json clamped = tesk::pageSetup::applyDefaults(settings, factorySetup());
    // The width 0 is raised to the minimum of 50, and the proportion 9.0 is cut to the maximum of
    // 1.5.
    EXPECT_EQ(clamped["pageSize"]["x"], 50);
    EXPECT_DOUBLE_EQ(clamped["scoreSizeProportion"].get<double>(), 1.5);
    {
        QSettings store(settings, QSettings::IniFormat);
        // The other keys, such as the title and the proportion of 9.0, remain in the file. That
        // the outcome equals the factory setup shows that the width decides whether a default
        // exists.
        store.remove("PageSetupDefaults/Width");
    }
    EXPECT_EQ(tesk::pageSetup::applyDefaults(settings, factorySetup()), factorySetup());
}

TEST(PageSetupEditor, RefusesTextsAGp5FileCannotHold)
{
    QTemporaryDir folder;
    const QString settings = folder.filePath("settings.ini");
    PageSetupEditor editor(factorySetup(), settings, factorySetup());
    widgetNamed<QLineEdit>(editor, "Template_album").setText(QStringLiteral("Ж album"));
    // The text begins with the field's name, so the user can see which of the templates to mend.
    EXPECT_TRUE(editor.unsavableText().startsWith("Album: "));
    widgetNamed<QPushButton>(editor, "SaveDefaultSetup").click();
    // Saving a default refuses such a text too. Without the width key, nothing that might have
    // been written would be taken as a default.
    EXPECT_FALSE(QSettings(settings, QSettings::IniFormat).contains("PageSetupDefaults/Width"));
    // 256 characters are one too many and 255 just fit, so these two lines pin the limit from both
    // sides.
    widgetNamed<QLineEdit>(editor, "Template_album").setText(QString(256, QLatin1Char('a')));
    EXPECT_TRUE(editor.unsavableText().startsWith("Album: "));
    widgetNamed<QLineEdit>(editor, "Template_album").setText(QString(255, QLatin1Char('a')));
    EXPECT_EQ(editor.unsavableText(), QString());
}

}
