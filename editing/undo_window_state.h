#pragma once
// What the window shows of the undo history: the title with its modified mark, the enabled undo, redo and file
// actions, and the undo-memory label.
#include "editing/memory_undo_stack.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <string>

class QAction;
class QWidget;

namespace tesk::editing {

struct WindowTitle {
    bool modified = false;  // the history stands elsewhere than at the saved state
    QString title;          // the file name, or the song title for a new score, followed by the "[*]" mark
};

// currentPath is the open file (empty for a new score); scoreTitle is the live score's title in UTF-8.
WindowTitle windowTitle(const MemoryUndoStack& stack, const QString& currentPath, const std::string& scoreTitle);

// Sets the window's modified flag and its title, each only when it differs from what the window shows.
void applyWindowTitle(QWidget& window, const WindowTitle& title);

struct EditActionStates {
    bool pageEnabled = true;
    bool undo = false;
    bool redo = false;
    bool save = false;
    bool saveAs = false;
    bool newScore = false;
    bool open = false;
    // The steps Undo and Redo would take, by their labels; empty when there is none.
    QString undoStep = {};
    QString redoStep = {};
};

// While a load or a save runs the file and history actions wait; "File_Save" is offered only for unsaved changes
// or for a file that is not already a ".gp5".
EditActionStates editActionStates(const MemoryUndoStack& stack, bool scorePresent, const QString& currentPath,
                                  bool loadRunning, bool saveRunning);

// Enables "Edit_Undo", "Edit_Redo", "File_Save", "File_SaveAs", "File_New" and "File_Open" (missing ones are
// skipped) and the score page when one is given; Undo and Redo are named after their steps ("Undo Enter fret")
// in the menu and the tool tip.
void applyEditActions(const QHash<QString, QAction*>& actions, QWidget* page, const EditActionStates& states);

// "Undo: 12.5 / 256 MB" for the status bar, "Undo: 24 KB / 256 MB" below one megabyte; nothing while the history
// holds no step, where a zero would only puzzle. Once the oldest steps had to go it reads "Undo (shortened): ...",
// for as long as the history lacks them: the one-time message beside it is soon replaced by the next.
QString undoMemoryText(std::uint64_t totalCost, int undoCacheMiB, std::size_t steps, int droppedSteps);
// What the figure counts, and how many of the oldest steps went when there are any.
QString undoMemoryToolTip(int droppedSteps);

// The status bar's word, said once, that the oldest steps had to go to keep the history within its memory limit.
QString undoHistoryShortenedText();

}
