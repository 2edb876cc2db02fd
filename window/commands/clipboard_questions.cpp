/*
 * Builds the modal questions a paste or a bar command puts to the user and turns the widgets'
 * state into plain answers. In askBarRange a request fills the dialog, the runner shows it, and
 * the fields are read back only after it was accepted; askKeepNotes tells its answer from the
 * clicked button. An empty optional means there is no answer, so callers have to test for it
 * before using the value.
 */
#include "window/commands/clipboard_questions.h"

#include "dialogs/clipboard_range.h"
#include "window/interface/icons.h"

#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace tesk::clipboardQuestions {

std::optional<editing::BarRangeAnswer> askBarRange(const dialogs::ModalRunner& runner, QWidget* parent,
                                                   const Json& song, int track, const editing::BarRangeRequest& request)
{
    dialogs::ClipboardRange dialog(song, track, request.bar, request.mode, request.hasBars, parent);
    const bool paste = request.mode == QLatin1String("Paste");
    if (paste && request.hasBars)
        dialogs::setPasteConfirmation(&dialog, request.pasteBarCount, request.pasteAllTracks);
    // Bars count from 0 in the request and from 1 in the dialog: a range of 2 to 4 shows as 3 and
    // 5.
    if (request.range) {
        dialog.lastBar->setValue(request.range->second + 1);
        dialog.firstBar->setValue(request.range->first + 1);
    }
    // The runner is called first, so a paste without bars still shows the dialog; accepting it
    // gives no answer all the same.
    if (runner.run(dialog) != QDialog::Accepted || (paste && !request.hasBars))
        return std::nullopt;
    editing::BarRangeAnswer answer;
    // The first bar goes back to counting from 0, so 3 in the field becomes 2; endBar() is taken
    // over without a shift.
    answer.first = dialog.firstBar->value() - 1;
    answer.last = dialog.endBar();
    answer.pasteCount = dialog.pasteCount->value();
    answer.allTracks = dialog.allTracks->isChecked();
    // The end is tested before the place in front of the selection; with neither button checked
    // the answer is the selection itself.
    answer.placement = dialog.pasteAtEnd->isChecked()             ? editing::BarPlacement::AtEnd
                     : dialog.pasteBeforeSelection->isChecked() ? editing::BarPlacement::BeforeSelection
                                                                : editing::BarPlacement::AtSelection;
    return answer;
}

QString keepNotesQuestionText()
{
    return QStringLiteral("The notes were copied from a track with another tuning or string count. Keep Notes plays "
                          "the same pitches on the strings and frets of this track; Keep Fingerings plays the same "
                          "strings and frets, which sound other pitches here.");
}

namespace {

// The paste's question where some notes kept at their pitch fit no string: titled for what is pasted, "Cancel"
// pasting nothing, as the paste has no dialog left open to go back to.
dialogs::PitchTool pasteTool(const QString& title, const QString& progress)
{
    dialogs::PitchTool tool{title, QStringLiteral("UnplayablePasteDialog"), QStringLiteral("the paste"), progress};
    tool.goBack = QStringLiteral("Cancel");
    return tool;
}

}

dialogs::PitchTool pasteBarsTool()
{
    return pasteTool(QStringLiteral("Paste Bars"), QStringLiteral("Pasting bars..."));
}

dialogs::PitchTool pasteNotesTool()
{
    return pasteTool(QStringLiteral("Paste Notes"), QStringLiteral("Pasting notes..."));
}

std::optional<bool> askKeepNotes(const dialogs::ModalRunner& runner, QWidget* parent, const QString& assetsDirectory)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Paste Notes"), keepNotesQuestionText(),
                    QMessageBox::NoButton, parent);
    QPushButton* fingerings = box.addButton(QStringLiteral("Keep Fingerings"), QMessageBox::AcceptRole);
    QPushButton* notes = box.addButton(QStringLiteral("Keep Notes"), QMessageBox::ActionRole);
    // No separator is added, so assetsDirectory has to end with one.
    const QString icon = assetsDirectory + QStringLiteral("icons/Note_QuarterNote.png");
    notes->setIcon(theme::flatIcon(QIcon(icon), theme::iconTone(icon)));
    box.addButton(QMessageBox::Cancel);
    // Return keeps what the music sounds like.
    box.setDefaultButton(notes);
    runner.run(box);
    // The runner's result is not used: the pointers tell the two added buttons apart, and Cancel
    // matches neither, so it falls through to no answer.
    const QAbstractButton* clicked = box.clickedButton();
    if (clicked == notes)
        return true;
    if (clicked == fingerings)
        return false;
    return std::nullopt;
}

}
