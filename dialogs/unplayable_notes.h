#pragma once
// The question a retuning or a transposition asks when some notes no longer fit the track's strings and the MIDI
// range: shift them by octaves, delete them, or go back to the dialog that made the change.
#include <QMessageBox>
#include <QString>

class QPushButton;
class QWidget;

namespace tesk::dialogs {

class ModalRunner;

struct UnplayableNoteButtons {
    QPushButton* octaveShift = nullptr;
    QPushButton* deleteNotes = nullptr;
    QPushButton* goBack = nullptr;
};

// Adds the three buttons, with icons of their own that the dialog-icon filter leaves alone; Return presses
// "Octave Shift Unplayable Notes", Escape "Go Back".
UnplayableNoteButtons addUnplayableNoteButtons(QMessageBox* box);

// Adds one more answer to such a box, with its icon (an "icons/" file in a tone of tesk::theme) kept the same way.
QPushButton* addUnplayableAnswer(QMessageBox* box, const QString& text, QMessageBox::ButtonRole role,
                                 const QString& icon, int tone);

enum class UnplayableChoice { OctaveShift, DeleteNotes, GoBack };

// What the box's click means: "Go Back", Escape, closing the box or no click at all all go back.
UnplayableChoice unplayableChoice(const QMessageBox& box, const UnplayableNoteButtons& buttons);

// Builds the warning box (title, text, object name, no standard buttons, the three buttons above), runs it
// through the runner and reads the click.
UnplayableChoice askUnplayableNotes(const ModalRunner& runner, QWidget* parent, const QString& objectName,
                                    const QString& title, const QString& text);

// The status bar's account of notes a retuning removed after the choice; empty for none.
QString unplayableRemovalText(long long removed);

}
