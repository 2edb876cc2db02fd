#pragma once
// The question a retuning or a transposition asks when some notes no longer fit the track's strings and the MIDI
// range: shift them by octaves, delete them, or go back to the dialog that made the change.
#include <QMessageBox>
#include <QString>

#include <set>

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
// through the runner and reads the click. Where the text says that shifting by octaves would lose notes, Return
// goes back instead (`octaveShiftLoses`).
UnplayableChoice askUnplayableNotes(const ModalRunner& runner, QWidget* parent, const QString& objectName,
                                    const QString& title, const QString& text, bool octaveShiftLoses = false);

// The retuning's question: why the notes cannot be played, the bars (from 0) that hold them, where natural
// harmonics among them have no node left that sounds them, and where shifting them by octaves would sound two
// notes of a beat as one. A bar list the text has given already is not given again.
QString retuningQuestionText(const std::set<int>& bars, const std::set<int>& harmonicBars,
                             const std::set<int>& mergedBars = {});

// The status bar's account of notes a retuning removed after the choice; empty for none.
QString unplayableRemovalText(long long removed);

}
