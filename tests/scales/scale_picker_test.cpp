/*
 * Checks the tool button that picks a scale from a menu with one submenu for each category. The
 * tests build it from a library and a start index, then read its text, its ScaleIndex property and
 * its menu; choosing an action must update all of the button's state and report the index to the
 * callback. The index is a position in the library, not in the menu, whose categories have an
 * order of their own.
 */
#include "scales/scale_picker.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <QWidget>

#include <memory>

using namespace tesk;
using tesk::scaleLibrary::Library;

namespace {

// Compares the raw menu texts, so an ampersand must be passed doubled. Returns the first match,
// still owned by its menu, or null.
QAction* pickerAction(QToolButton& button, const QString& category, const QString& text)
{
    for (QAction* submenu : button.menu()->actions())
        if (submenu->text() == category)
            for (QAction* action : submenu->menu()->actions())
                if (action->text() == text)
                    return action;
    return nullptr;
}

}

TEST(ScalePicker, StartsOnItsIndexAndListsTheLibraryByCategory)
{
    QWidget owner;
    const Library library = scaleLibrary::parseScalesText(scaleLibrary::builtInText());
    // The button is declared after its owner and so is deleted first; a Qt child leaves its parent
    // when deleted, so it is not deleted twice. An empty callback is accepted.
    std::unique_ptr<QToolButton> button(dialogs::scalePickerButton(&owner, "Picker", 5, {}, library));
    EXPECT_EQ(button->objectName(), QStringLiteral("Picker"));
    EXPECT_EQ(button->text(), QStringLiteral("Harmonic Minor Scale"));
    EXPECT_EQ(button->property("ScaleIndex").toInt(), 5);
    EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
    EXPECT_GE(button->minimumWidth(), 210);

    QStringList categories;
    for (QAction* submenu : button->menu()->actions())
        categories << submenu->text();
    // Qt menus take a single ampersand as a shortcut mark, so a literal one is written twice.
    EXPECT_EQ(categories, (QStringList{"Major && Minor", "Major Modes", "Minor Modes", "Arpeggios", "Pentatonic Modes",
                                       "Blues", "Symmetric Scales", "Exotic Scales"}));
    QStringList modes;
    for (QAction* action : button->menu()->actions()[1]->menu()->actions())
        modes << action->text();
    EXPECT_EQ(modes, (QStringList{"Ionian Mode", "Dorian Mode", "Phrygian Mode", "Lydian Mode", "Mixolydian Mode",
                                  "Aeolian Mode", "Locrian Mode"}));
}

TEST(ScalePicker, ChoiceSetsIndexAndTextThenCallsBack)
{
    QWidget owner;
    const Library library = scaleLibrary::parseScalesText("[Scales]\n(a)=5\nRock & Roll=1,3,5\n(b)=1\nPlain=1,4\n");
    // Declared before the button, so the list the callback refers to outlives it.
    std::vector<int> chosen;
    // Starting on index 1 makes the later choice of index 0 a visible change.
    std::unique_ptr<QToolButton> button(dialogs::scalePickerButton(
        &owner, "Picker", 1, [&chosen](int index) { chosen.push_back(index); }, library));
    EXPECT_EQ(button->text(), QStringLiteral("Plain"));
    QAction* rock = pickerAction(*button, QStringLiteral("Major Modes"), QStringLiteral("Rock && Roll"));
    ASSERT_NE(rock, nullptr);
    rock->trigger();
    EXPECT_EQ(button->text(), QStringLiteral("Rock & Roll"));
    EXPECT_EQ(dialogs::pickerScale(button.get()), 0);
    // Exactly one entry: building the button must not call back, and one choice must report once.
    EXPECT_EQ(chosen, std::vector<int>{0});
}

TEST(ScalePicker, IndexOutsideTheLibraryShowsNoScale)
{
    QWidget owner;
    const Library empty;
    for (const int index : {0, -1, 7}) {
        SCOPED_TRACE(index);
        std::unique_ptr<QToolButton> button(dialogs::scalePickerButton(&owner, "Picker", index, {}, empty));
        EXPECT_EQ(button->text(), QString());
        // Any index without a scale is stored as -1, unlike the library's lookup by name, which
        // falls back to 0.
        EXPECT_EQ(button->property("ScaleIndex").toInt(), -1);
        // The eight category submenus are there even when no scale fills them.
        EXPECT_EQ(button->menu()->actions().size(), 8);
    }
}
