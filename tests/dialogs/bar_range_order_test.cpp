// The bar range of the loop and clipboard dialogs typed as a user types it: the boxes take every digit, and the
// range is checked and put in order only when a number is committed (Enter, the focus leaving, an arrow step, OK),
// the other box following the one the user typed in.
#include <gtest/gtest.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QSpinBox>
#include <QTest>

#include <functional>
#include <memory>

#include "dialogs/bar/loop_options.h"
#include "dialogs/clipboard_range.h"
#include "model/defaults.h"
#include "tests/common/modal_script.h"

namespace {

using tesk::Json;

Json songOfBars(int bars)
{
    Json song;
    song["measureHeaders"] = Json::array();
    for (int i = 0; i < bars; ++i)
        song["measureHeaders"].push_back(tesk::editing::defaults().at("MeasureHeader"));
    return song;
}

struct RangeDialog {
    std::unique_ptr<QDialog> dialog;
    QSpinBox* first = nullptr;
    QSpinBox* last = nullptr;
};

struct DialogCase {
    const char* name;
    std::function<RangeDialog(const Json& song)> make;
};

// Both open on bar 2 of 40, with the bar range in use.
const DialogCase dialogs[] = {
    {"Play Looped",
     [](const Json& song) {
         auto dialog = std::make_unique<tesk::dialogs::LoopOptions>(song, 1, nullptr, false, 50, 100, 10, 1, -1, -1, false);
         RangeDialog made{nullptr, dialog->firstBar, dialog->lastBar};
         made.dialog = std::move(dialog);
         return made;
     }},
    {"Copy bars",
     [](const Json& song) {
         auto dialog = std::make_unique<tesk::dialogs::ClipboardRange>(song, 0, 1, QStringLiteral("Copy"), false, nullptr);
         RangeDialog made{nullptr, dialog->firstBar, dialog->lastBar};
         made.dialog = std::move(dialog);
         return made;
     }},
};

// The dialog shown and active, with the number of `box` selected for typing over it.
void typeOver(QDialog& dialog, QSpinBox* box)
{
    if (!dialog.isVisible()) {
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    box->setFocus();
    box->selectAll();
    ASSERT_TRUE(box->hasFocus());
}

TEST(BarRangeOrder, TypedBarsAreTakenWholeAndOrderedOnlyWhenCommitted)
{
    const Json song = songOfBars(40);
    for (const DialogCase& c : dialogs) {
        SCOPED_TRACE(c.name);
        RangeDialog made = c.make(song);
        QDialog& dialog = *made.dialog;
        ASSERT_EQ(made.first->value(), 2);
        ASSERT_EQ(made.last->value(), 2);

        // "12" into the last bar passes through 1, below the first bar: nothing gives way on the way.
        typeOver(dialog, made.last);
        QTest::keyClick(made.last, Qt::Key_1);
        EXPECT_EQ(made.first->value(), 2);
        EXPECT_EQ(made.last->text(), QStringLiteral("1"));
        QTest::keyClick(made.last, Qt::Key_2);
        EXPECT_EQ(made.last->text(), QStringLiteral("12"));
        EXPECT_EQ(made.first->value(), 2);
        // Leaving the box commits it.
        made.first->setFocus();
        EXPECT_EQ(made.last->value(), 12);
        EXPECT_EQ(made.first->value(), 2);

        // "30" into the first bar, beyond the last, keeps its number when it is committed by Enter, and the last
        // bar follows it.
        typeOver(dialog, made.first);
        QTest::keyClicks(made.first, QStringLiteral("30"));
        EXPECT_EQ(made.last->value(), 12);
        QTest::keyClick(made.first, Qt::Key_Return);
        EXPECT_EQ(made.first->value(), 30);
        EXPECT_EQ(made.last->value(), 30);
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << "Enter confirms the dialog after committing the number";

        // An arrow step commits at once: the first bar stepped past the last one takes it along, and stepped back
        // leaves it where it was taken.
        dialog.setResult(QDialog::Rejected);
        typeOver(dialog, made.first);
        QTest::keyClick(made.first, Qt::Key_Up);
        EXPECT_EQ(made.first->value(), 31);
        EXPECT_EQ(made.last->value(), 31);
        QTest::keyClick(made.first, Qt::Key_Down);
        EXPECT_EQ(made.first->value(), 30);
        EXPECT_EQ(made.last->value(), 31);

        // "5" into the last bar, below the first one, keeps its number and brings the first bar down to it.
        typeOver(dialog, made.last);
        QTest::keyClick(made.last, Qt::Key_5);
        made.first->setFocus();
        EXPECT_EQ(made.last->value(), 5);
        EXPECT_EQ(made.first->value(), 5);
    }
}

TEST(BarRangeOrder, OkTakesTheNumberStillBeingTyped)
{
    const Json song = songOfBars(40);
    struct Typed {
        const char* name;
        bool intoLast;
        const char* keys;
        int first;
        int last;
    };
    // OK pressed by the program, as a mnemonic or a script does, takes no focus from the box being typed in.
    const Typed typed[] = {
        {"a later last bar", true, "17", 2, 17},
        {"a first bar past the last one", false, "9", 9, 9},
        {"a digit that would pass the song's end is refused", true, "99", 2, 9},
    };
    for (const DialogCase& c : dialogs)
        for (const Typed& t : typed) {
            SCOPED_TRACE(std::string(c.name) + ": " + t.name);
            RangeDialog made = c.make(song);
            QSpinBox* box = t.intoLast ? made.last : made.first;
            typeOver(*made.dialog, box);
            QTest::keyClicks(box, QString::fromLatin1(t.keys));
            tesk::testing::press(*made.dialog, QDialogButtonBox::Ok);
            EXPECT_EQ(made.dialog->result(), QDialog::Accepted);
            EXPECT_EQ(made.first->value(), t.first);
            EXPECT_EQ(made.last->value(), t.last);
        }
}

}
