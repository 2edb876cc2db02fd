/*
 * Checks the question asked when notes cannot be played: its three buttons, the choice that each
 * way of leaving it gives, and the sentences it shows. The first test puts the buttons on a plain
 * QMessageBox. The second goes through askUnplayableNotes, with a ModalRunner script acting on the
 * box in the user's place. The last two compare returned strings and open no dialog.
 */
#include "dialogs/modal_runner.h"
#include "dialogs/unplayable_notes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace tesk::dialogs;

namespace {

// sendEvent delivers at once and takes no ownership, so both events can live on the stack and have
// been handled when this returns.
void pressKeyIn(QWidget& widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

}

TEST(UnplayableNoteButtons, ThreeButtonsInOrderWithTheirRolesNamesAndOwnIcons)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tuning Changed"), QStringLiteral("text"), QMessageBox::NoButton);
    const UnplayableNoteButtons buttons = addUnplayableNoteButtons(&box);
    // Asserted rather than expected, because the following lines dereference the button and a null
    // must end the test here.
    ASSERT_NE(buttons.octaveShift, nullptr);
    EXPECT_EQ(buttons.octaveShift->text(), "Octave Shift Unplayable Notes");
    EXPECT_EQ(buttons.deleteNotes->text(), "Delete Unplayable Notes");
    EXPECT_EQ(buttons.goBack->text(), "Go Back");
    EXPECT_EQ(box.buttonRole(buttons.octaveShift), QMessageBox::AcceptRole);
    EXPECT_EQ(box.buttonRole(buttons.deleteNotes), QMessageBox::DestructiveRole);
    EXPECT_EQ(box.buttonRole(buttons.goBack), QMessageBox::RejectRole);
    EXPECT_EQ(buttons.octaveShift->objectName(), "OctaveShiftUnplayableNotes");
    // The default button is the one Return presses; the escape button answers both Escape and
    // closing the window.
    EXPECT_EQ(box.defaultButton(), buttons.octaveShift);
    EXPECT_EQ(box.escapeButton(), buttons.goBack);
    for (QPushButton* button : {buttons.octaveShift, buttons.deleteNotes, buttons.goBack}) {
        EXPECT_TRUE(button->property("TeskPreserveDialogIcon").toBool()) << button->text().toStdString();
        EXPECT_FALSE(button->icon().isNull()) << button->text().toStdString();
    }
}

TEST(UnplayableNoteButtons, KeysAndClicksGiveTheChoiceAndEverythingElseGoesBack)
{
    enum class Act { Return, Escape, ClickShift, ClickDelete, ClickBack, CloseWindow, NoClick };
    struct Case {
        const char* name;
        Act act;
        UnplayableChoice choice;
        // Passed on to askUnplayableNotes. When true, Return must give GoBack instead of
        // OctaveShift, so a reflexive Return loses no notes.
        bool octaveShiftLoses = false;
    };
    const Case cases[] = {
        {"Return presses the default", Act::Return, UnplayableChoice::OctaveShift},
        {"Return goes back where shifting by octaves loses notes", Act::Return, UnplayableChoice::GoBack, true},
        {"Escape presses Go Back", Act::Escape, UnplayableChoice::GoBack},
        {"octave shift clicked", Act::ClickShift, UnplayableChoice::OctaveShift},
        {"delete clicked", Act::ClickDelete, UnplayableChoice::DeleteNotes},
        {"go back clicked", Act::ClickBack, UnplayableChoice::GoBack},
        {"box closed", Act::CloseWindow, UnplayableChoice::GoBack},
        {"script left it open", Act::NoClick, UnplayableChoice::GoBack},
    };
    for (const Case& c : cases) {
        ModalRunner runner;
        QString seenName;
        QString seenTitle;
        // Capturing by reference works because the case, the strings and the runner holding the
        // script all last for this loop pass.
        runner.setScript([&](QDialog& dialog) {
            seenName = dialog.objectName();
            seenTitle = dialog.windowTitle();
            // Unchecked cast: it holds only while askUnplayableNotes opens a QMessageBox.
            auto& box = static_cast<QMessageBox&>(dialog);
            // QDialog lets Return press a default button only if that button is visible, so the
            // box is shown before any key is sent.
            box.show();
            switch (c.act) {
            case Act::Return: pressKeyIn(box, Qt::Key_Return); break;
            case Act::Escape: pressKeyIn(box, Qt::Key_Escape); break;
            case Act::ClickShift: box.findChild<QPushButton*>("OctaveShiftUnplayableNotes")->click(); break;
            case Act::ClickDelete:
                for (QAbstractButton* button : box.buttons())
                    if (button->text() == "Delete Unplayable Notes")
                        button->click();
                break;
            case Act::ClickBack:
                for (QAbstractButton* button : box.buttons())
                    if (button->text() == "Go Back")
                        button->click();
                break;
            case Act::CloseWindow: box.close(); break;
            // No button is pressed, and the missing answer must count as GoBack.
            case Act::NoClick: break;
            }
            // With NoClick nothing else takes the box down.
            box.hide();
        });
        const UnplayableChoice choice = askUnplayableNotes(runner, nullptr, QStringLiteral("UnplayableTuningDialog"),
                                                           QStringLiteral("Tuning Changed"), QStringLiteral("text"),
                                                           c.octaveShiftLoses);
        EXPECT_EQ(choice, c.choice) << c.name;
        EXPECT_EQ(seenName, "UnplayableTuningDialog") << c.name;
        EXPECT_EQ(seenTitle, "Tuning Changed") << c.name;
    }
}

TEST(UnplayableNoteButtons, TheRetuningQuestionNamesTheBarsOnce)
{
    const std::string lead = "Some notes cannot be played in the new tuning within this track's tuning and MIDI note "
                             "range (0–127).";
    EXPECT_EQ(retuningQuestionText({}, {}).toStdString(), lead);
    // Bars come in counted from 0 and are named from 1: 2 stays alone as 3, while 4, 5, 6 join
    // into 5–7. The no-break space and the word joiner (U+2060) after the dash keep the numbers
    // from wrapping apart.
    EXPECT_EQ(retuningQuestionText({2, 4, 5, 6}, {}).toStdString(), lead + " They lie in bars\u00A03, 5\u2013\u20607.");
    EXPECT_EQ(retuningQuestionText({2}, {2}).toStdString(),
              lead + " They lie in bar\u00A03. No string has a node that sounds the natural harmonics among them.");
    // The harmonics' bars are named only where they differ from the first list: {8} adds "in bar
    // 9", while {2} beside {2} above adds nothing.
    EXPECT_EQ(retuningQuestionText({2, 8}, {8}).toStdString(),
              lead + " They lie in bars\u00A03, 9. No string has a node that sounds the natural harmonics among them, "
                     "in bar\u00A09.");
    EXPECT_EQ(retuningQuestionText({2, 8}, {}, {2, 8}).toStdString(),
              lead + " They lie in bars\u00A03, 9. Shifting them by octaves would put notes on pitches their beats "
                     "already hold, so that two notes sound as one.");
}

TEST(UnplayableNoteButtons, RemovalTextCountsNotes)
{
    // Zero gives an empty text, not "0 notes"; one changes both noun and verb.
    EXPECT_EQ(unplayableRemovalText(0), "");
    EXPECT_EQ(unplayableRemovalText(1), "1 note could not be placed and was removed.");
    EXPECT_EQ(unplayableRemovalText(12), "12 notes could not be placed and were removed.");
}
