/*
 * Asks what should happen to notes that no longer fit, and words both the question and the later
 * report. Asking adds the answer buttons to a warning box, runs it through the caller's runner,
 * then compares the clicked button with the ones added. Going back is the result whenever no other
 * answer can be recognised, so notes are changed or deleted only on an explicit click. The wording
 * functions work from bar sets and counts alone and never touch the box.
 */
#include "dialogs/unplayable_notes.h"

#include "dialogs/modal_runner.h"
#include "dialogs/tone_icons.h"
#include "model/bar_list.h"

#include <QMessageBox>
#include <QPushButton>

namespace tesk::dialogs {

QPushButton* addUnplayableAnswer(QMessageBox* box, const QString& text, QMessageBox::ButtonRole role,
                                 const QString& icon, int tone)
{
    // The box owns the button, so the returned pointer is good only as long as the box lives.
    QPushButton* button = box->addButton(text, role);
    button->setIcon(toneIcon(icon, tone));
    button->setProperty("TeskPreserveDialogIcon", true);
    return button;
}

UnplayableNoteButtons addUnplayableNoteButtons(QMessageBox* box)
{
    UnplayableNoteButtons buttons;
    buttons.octaveShift = addUnplayableAnswer(box, QStringLiteral("Octave Shift Unplayable Notes"),
                                           QMessageBox::AcceptRole, QStringLiteral("Note_8va.png"), 1);
    buttons.octaveShift->setObjectName(QStringLiteral("OctaveShiftUnplayableNotes"));
    buttons.deleteNotes = addUnplayableAnswer(box, QStringLiteral("Delete Unplayable Notes"),
                                              QMessageBox::DestructiveRole,
                                           QStringLiteral("Cancel.png"), 2);
    buttons.goBack =
        addUnplayableAnswer(box, QStringLiteral("Go Back"), QMessageBox::RejectRole, QStringLiteral("Edit_Undo.png"), 0);
    // Set here for every such box; a caller that wants another default has to set it after this
    // function returns.
    box->setDefaultButton(buttons.octaveShift);
    box->setEscapeButton(buttons.goBack);
    return buttons;
}

UnplayableChoice unplayableChoice(const QMessageBox& box, const UnplayableNoteButtons& buttons)
{
    const QAbstractButton* clicked = box.clickedButton();
    // The null test matters because a button left unset in the struct is null too and would
    // otherwise match a box closed without a click.
    if (clicked != nullptr && clicked == buttons.octaveShift)
        return UnplayableChoice::OctaveShift;
    if (clicked != nullptr && clicked == buttons.deleteNotes)
        return UnplayableChoice::DeleteNotes;
    return UnplayableChoice::GoBack;
}

UnplayableChoice askUnplayableNotes(const ModalRunner& runner, QWidget* parent, const QString& objectName,
                                    const QString& title, const QString& text, bool octaveShiftLoses)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
    box.setObjectName(objectName);
    const UnplayableNoteButtons buttons = addUnplayableNoteButtons(&box);
    // Return must not lose notes the user has only just been told of.
    if (octaveShiftLoses)
        box.setDefaultButton(buttons.goBack);
    // The runner's result is not used, because the answer lies in the box's clicked button. The
    // box must therefore still exist when unplayableChoice() reads it.
    runner.run(box);
    return unplayableChoice(box, buttons);
}

QString retuningQuestionText(const std::set<int>& bars, const std::set<int>& harmonicBars,
                             const std::set<int>& mergedBars)
{
    // Names the bars only if they differ from those already listed. With bars {2, 5} and harmonic
    // bars {2} the harmonics sentence gives its own place; with {2, 5} for both it gives none.
    const auto where = [&bars](const std::set<int>& named) {
        return named == bars ? QString() : QStringLiteral(", in %1").arg(barList(named));
    };
    // The sentences below each bring their own leading space and are left out when their set is
    // empty, so the text stays well formed in any combination.
    QString text = QStringLiteral("Some notes cannot be played in the new tuning within this track's tuning and MIDI "
                                  "note range (0–127).");
    if (!bars.empty())
        text += QStringLiteral(" They lie in %1.").arg(barList(bars));
    if (!harmonicBars.empty())
        text += QStringLiteral(" No string has a node that sounds the natural harmonics among them%1.")
                    .arg(where(harmonicBars));
    if (!mergedBars.empty())
        text += QStringLiteral(" Shifting them by octaves would put notes on pitches their beats already hold, so that "
                               "two notes sound as one%1.")
                    .arg(where(mergedBars));
    return text;
}

QString unplayableRemovalText(long long removed)
{
    // A negative count is treated like zero.
    if (removed <= 0)
        return {};
    if (removed == 1)
        return QStringLiteral("1 note could not be placed and was removed.");
    return QStringLiteral("%1 notes could not be placed and were removed.").arg(removed);
}

}
