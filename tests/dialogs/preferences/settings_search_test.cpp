// The settings search: which categories stay, which page is shown, which controls of it stay visible, the status,
// the Return key, and a pasted page of text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <functional>

#include "common/modal_script.h"
#include "dialogs/preferences/preferences_fixture.h"
#include "dialogs/preferences/settings_search.h"

namespace {

using tesk::testing::widgetNamed;
using Search = tesk::testing::PreferencesFixture;

// The names come in tree order, so comparing them with an expected list also checks the order of
// the categories.
QStringList visibleCategories(PreferencesDialog& dialog)
{
    QTreeWidget& tree = widgetNamed<QTreeWidget>(dialog, QStringLiteral("PreferencesCategories"));
    QStringList shown;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        if (!tree.topLevelItem(i)->isHidden())
            shown << tree.topLevelItem(i)->text(0);
    return shown;
}

QString title(PreferencesDialog& dialog)
{
    return widgetNamed<QLabel>(dialog, QStringLiteral("PreferencesCategoryTitle")).text();
}

// The status label has no object name, so it is found as the first unnamed label whose parent is
// the dialog itself. The parent check matters because findChildren also descends into the pages.
// If no label fits, the placeholder text makes the caller's comparison fail readably.
QString status(PreferencesDialog& dialog)
{
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->objectName().isEmpty() && label->parentWidget() == &dialog)
            return label->text();
    return QStringLiteral("<no status label>");
}

// isVisibleTo asks whether anything between the control and the dialog is hidden, so a control
// inside a hidden group or page counts as not shown even if it was never hidden itself.
bool shown(PreferencesDialog& dialog, const QString& name)
{
    return widgetNamed<QWidget>(dialog, name).isVisibleTo(&dialog);
}

// Returns null when no group has exactly this title. The callers use the result unchecked, so a
// group renamed in the dialog must be renamed in the cases below too.
QGroupBox* groupTitled(PreferencesDialog& dialog, const QString& text)
{
    for (QGroupBox* box : dialog.findChildren<QGroupBox*>())
        if (box->title() == text)
            return box;
    return nullptr;
}

TEST(SettingsSearchWords, ObjectNamesSplitAtTheirHumps)
{
    using tesk::settingsSearch::splitObjectName;
    // A space goes before an inner capital while digits stay with their word, an underscore
    // becomes a space, and the capital B in MiB starts a word of its own.
    EXPECT_EQ(splitObjectName(QStringLiteral("MidiDelay1")), "Midi Delay1");
    EXPECT_EQ(splitObjectName(QStringLiteral("NotationDisplay_2")), "Notation Display 2");
    EXPECT_EQ(splitObjectName(QStringLiteral("UndoCacheMiB")), "Undo Cache Mi B");
    // Case and surplus spaces in the query do not count, but both words must occur: "Delay only"
    // fails for want of "midi".
    const auto matches = tesk::settingsSearch::termMatcher(QStringLiteral("  DELAY   midi "));
    EXPECT_TRUE(matches(QStringLiteral("Midi Delay1")));
    EXPECT_FALSE(matches(QStringLiteral("Delay only")));
    // A query without words sets no condition, so it matches any text.
    EXPECT_TRUE(tesk::settingsSearch::termMatcher(QString())(QStringLiteral("anything")));
}

TEST_F(Search, FiltersCategoriesAndControls)
{
    // Each row gives a query, the categories left in the tree, the title of the page shown, the
    // status text and an optional look at the controls.
    const struct {
        const char* name;
        QString text;
        QStringList categories;
        QString title;
        QString status;
        std::function<void(PreferencesDialog&)> check;
    } cases[] = {
        {"a choice row stays whole while the other groups go", QStringLiteral("dark"), {"Appearance"}, "Appearance",
         "1 category",
         [](PreferencesDialog& d) {
             EXPECT_TRUE(shown(d, QStringLiteral("Appearance_0")));
             EXPECT_TRUE(shown(d, QStringLiteral("Appearance_2")));
             EXPECT_FALSE(shown(d, QStringLiteral("IconSize_0")));
             EXPECT_FALSE(groupTitled(d, QStringLiteral("Toolbar Size"))->isVisibleTo(&d));
             EXPECT_FALSE(groupTitled(d, QStringLiteral("Timeline / Track List Size"))->isVisibleTo(&d));
         }},
        {"object names find the delays; their cells, row numbers and header stay", QStringLiteral("delay"),
         {"MIDI Outputs"}, "MIDI Outputs", "1 category",
         [](PreferencesDialog& d) {
             for (const char* name : {"MidiDelay1", "MidiDelay4"})
                 EXPECT_TRUE(shown(d, QLatin1String(name))) << name;
             for (const char* name : {"MidiDevice", "MidiPatch2", "AudioSample3"})
                 EXPECT_FALSE(shown(d, QLatin1String(name))) << name;
             QStringList labels;
             for (QLabel* label : groupTitled(d, QStringLiteral("MIDI Outputs"))->findChildren<QLabel*>())
                 if (label->isVisibleTo(&d))
                     labels << label->text();
             // Sorted because findChildren follows the object tree, not the grid's layout; digits
             // sort before letters, which gives the expected order.
             labels.sort();
             EXPECT_EQ(labels, (QStringList{"1", "2", "3", "4", "Delay", "Port"}));
         }},
        {"two words in any order and case", QStringLiteral("DELAY midi"), {"MIDI Outputs"}, "MIDI Outputs",
         "1 category", [](PreferencesDialog& d) { EXPECT_FALSE(shown(d, QStringLiteral("MidiDevice2"))); }},
        {"the corner header reaches every cell of its grid", QStringLiteral("port"), {"MIDI Outputs"}, "MIDI Outputs",
         "1 category",
         [](PreferencesDialog& d) {
             // AudioSample3 is hidden by "delay" above but stays here, since the match is on the
             // header of the whole grid and not on one column.
             for (const char* name : {"MidiDevice", "MidiPatch4", "MidiDelay2", "AudioSample3"})
                 EXPECT_TRUE(shown(d, QLatin1String(name))) << name;
         }},
        {"a page title keeps its whole page", QStringLiteral("autoscroll"), {"Autoscroll"}, "Autoscroll", "1 category",
         [](PreferencesDialog& d) {
             EXPECT_TRUE(shown(d, QStringLiteral("FollowPlayback")));
             EXPECT_TRUE(shown(d, QStringLiteral("ScrollMode_1")));
         }},
        {"a form row of the fonts page", QStringLiteral("lyrics"), {"Fonts"}, "Fonts", "1 category",
         [](PreferencesDialog& d) {
             EXPECT_TRUE(shown(d, QStringLiteral("FontLyrics")));
             EXPECT_FALSE(shown(d, QStringLiteral("FontTitle")));
         }},
        {"several pages, counted in the plural", QStringLiteral("midi"), {"MIDI Outputs", "MIDI Inputs", "Metronome"},
         "MIDI Outputs", "3 categories", nullptr},
        {"nothing matches", QStringLiteral("zzzz"), {}, "Settings", "No matches", nullptr},
    };
    for (const auto& c : cases) {
        // A new dialog for each case keeps the filter and the current page of one query from
        // affecting the next.
        auto dialog = open();
        dialog->show();
        widgetNamed<QLineEdit>(*dialog, QStringLiteral("PreferencesSearch")).setText(c.text);
        // The click searches at once, so the checks below need no turn of the event loop.
        widgetNamed<QPushButton>(*dialog, QStringLiteral("FindSetting")).click();
        EXPECT_EQ(visibleCategories(*dialog), c.categories) << c.name;
        EXPECT_EQ(title(*dialog), c.title) << c.name;
        EXPECT_EQ(status(*dialog), c.status) << c.name;
        if (c.check) {
            // The expectations inside most checks do not name their case, so the trace adds it to
            // their failures.
            SCOPED_TRACE(c.name);
            c.check(*dialog);
        }
    }
}

TEST_F(Search, ClearingShowsEverythingAndACurrentMatchStaysCurrent)
{
    auto dialog = open();
    dialog->show();
    QLineEdit& box = widgetNamed<QLineEdit>(*dialog, QStringLiteral("PreferencesSearch"));
    QTreeWidget& tree = widgetNamed<QTreeWidget>(*dialog, QStringLiteral("PreferencesCategories"));
    // Score is made current before the search so that staying on it can be told from jumping to
    // another matching page.
    tree.setCurrentItem(tree.topLevelItem(3));  // Score
    box.setText(QStringLiteral("zoom"));
    dialog->findSetting();
    EXPECT_EQ(title(*dialog), "Score") << "the current page still matches";
    box.clear();
    dialog->findSetting();
    EXPECT_EQ(visibleCategories(*dialog).size(), 13);
    EXPECT_EQ(status(*dialog), "");
    EXPECT_TRUE(shown(*dialog, QStringLiteral("AutoMultitrack")));
}

TEST_F(Search, ReturnSearchesWithoutClosingAndTypingFiltersOncePerTurn)
{
    auto dialog = open();
    dialog->show();
    QLineEdit& box = widgetNamed<QLineEdit>(*dialog, QStringLiteral("PreferencesSearch"));
    box.setText(QStringLiteral("delay"));
    EXPECT_EQ(status(*dialog), "") << "typing waits for the event loop";
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the new status comes from Return itself and
    // not from the filtering still waiting for the event loop.
    QApplication::sendEvent(&box, &enter);
    EXPECT_EQ(status(*dialog), "1 category");
    EXPECT_TRUE(dialog->isVisible());
    // Rejected is also the result of a dialog that has not finished, so this only rules out
    // acceptance; the visibility check above rules out closing.
    EXPECT_EQ(dialog->QDialog::result(), QDialog::Rejected);

    box.setText(QString(1'000'000, QLatin1Char('a')));
    EXPECT_EQ(box.text().size(), 200) << "a pasted megabyte is cut";
    // Runs the filtering that typing put off; no category matches the 200 letters that remain.
    QCoreApplication::processEvents();
    EXPECT_EQ(status(*dialog), "No matches");
}

}
