// The decisions of the application-wide filter: which widgets take digits as text, which action a digit key runs
// (the first enabled one in the given order whose shortcut is exactly that key with its modifiers), and how far a
// sideways wheel moves the overview.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <memory>
#include <vector>

#include "tests/window/window_test_app.h"
#include "window/navigation/application_filter.h"

namespace {

TEST(ApplicationFilter, TextFieldsSpinBoxesAndEditableComboBoxesTakeDigits)
{
    tesk::testing::windowApplication();
    QLineEdit line;
    QPlainTextEdit plain;
    QSpinBox spin;
    QComboBox editable;
    // A combo box has a text field just when it is editable, so the class alone does not decide;
    // the fixed one below must be refused.
    editable.setEditable(true);
    QComboBox fixed;
    QLabel label;
    EXPECT_TRUE(tesk::appFilter::takesText(&line));
    EXPECT_TRUE(tesk::appFilter::takesText(&plain));
    EXPECT_TRUE(tesk::appFilter::takesText(&spin));
    EXPECT_TRUE(tesk::appFilter::takesText(&editable));
    EXPECT_FALSE(tesk::appFilter::takesText(&fixed));
    EXPECT_FALSE(tesk::appFilter::takesText(&label));
    EXPECT_FALSE(tesk::appFilter::takesText(nullptr));
}

TEST(ApplicationFilter, ADigitRunsTheFirstEnabledActionBoundToExactlyThatKey)
{
    tesk::testing::windowApplication();
    const auto make = [](const char* name, const QKeySequence& keys, bool enabled) {
        auto action = std::make_unique<QAction>(QLatin1String(name));
        action->setShortcut(keys);
        action->setEnabled(enabled);
        return action;
    };
    // The order of this list is part of the test. For a plain 5 the search has to pass over the
    // sequence 5, 6, whose first key matches but which is not that key alone, then over the
    // disabled action, and stop at "first" before reaching "second".
    std::vector<std::unique_ptr<QAction>> owned;
    owned.push_back(make("two keys", QKeySequence(Qt::Key_5, Qt::Key_6), true));
    owned.push_back(make("disabled", QKeySequence(Qt::Key_5), false));
    owned.push_back(make("first", QKeySequence(Qt::Key_5), true));
    owned.push_back(make("second", QKeySequence(Qt::Key_5), true));
    owned.push_back(make("control", QKeySequence(Qt::CTRL | Qt::Key_5), true));
    owned.push_back(make("keypad", QKeySequence(Qt::KeypadModifier | Qt::Key_7), true));
    // Holds plain pointers in the same order; the vector above keeps ownership and must outlive
    // the lookups.
    QList<QAction*> actions;
    for (const auto& action : owned)
        actions << action.get();

    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* runs;  // nullptr: the key goes on to the tablature
    } cases[] = {
        {"TheFirstOfTwoInTheGivenOrder", Qt::Key_5, Qt::NoModifier, "first"},
        {"ControlIsPartOfTheKey", Qt::Key_5, Qt::ControlModifier, "control"},
        {"AKeypadDigitIsAKeyOfItsOwn", Qt::Key_7, Qt::KeypadModifier, "keypad"},
        {"TheTopRowSevenIsNotTheKeypads", Qt::Key_7, Qt::NoModifier, nullptr},
        {"AnUnboundDigitRunsNothing", Qt::Key_6, Qt::NoModifier, nullptr},
        {"ShiftMakesAnotherKey", Qt::Key_5, Qt::ShiftModifier, nullptr},
    };
    for (const auto& c : cases) {
        const QAction* found = tesk::appFilter::shortcutAction(actions, c.key, c.modifiers);
        if (c.runs == nullptr)
            EXPECT_EQ(found, nullptr) << c.name;
        else
            EXPECT_EQ(found != nullptr ? found->text() : QString(), QLatin1String(c.runs)) << c.name;
    }
}

// Qt reports 120 units for one wheel notch. From there on the distance is units / 120 * 3 * step,
// so 180 with a step of 20 gives 1.5 * 3 * 20 = 90. Smaller amounts pass through as pixels in
// either direction, which is why -119 stays -119 while 120 becomes 60.
TEST(ApplicationFilter, ASidewaysWheelMovesThreeStepsANotchOrItsPixels)
{
    EXPECT_EQ(tesk::appFilter::sidewaysScroll(40, 20), 40);
    EXPECT_EQ(tesk::appFilter::sidewaysScroll(-119, 20), -119);
    EXPECT_EQ(tesk::appFilter::sidewaysScroll(120, 20), 60);
    EXPECT_EQ(tesk::appFilter::sidewaysScroll(-240, 20), -120);
    EXPECT_EQ(tesk::appFilter::sidewaysScroll(180, 20), 90);
}

}
