#pragma once
// The two questions of the clipboard commands as the user sees them: the bar dialog, and the box that asks how to
// place notes copied from another tuning. Both run through the window's modal runner.
#include "dialogs/modal_runner.h"
#include "dialogs/range/pitch_tool_question.h"
#include "editing/clipboard/clipboard_command.h"
#include "model/json.h"

#include <QString>

#include <optional>

class QWidget;

namespace tesk::clipboardQuestions {

// Opens the bar dialog for the request, the range of a range selection preset; the answer when it was accepted
// (a paste only with a bars payload).
std::optional<editing::BarRangeAnswer> askBarRange(const dialogs::ModalRunner& runner, QWidget* parent,
                                                   const Json& song, int track, const editing::BarRangeRequest& request);

// "Paste Notes": true for "Keep Notes", false for "Keep Fingerings", none for Cancel or a box closed otherwise.
// Return keeps the notes.
std::optional<bool> askKeepNotes(const dialogs::ModalRunner& runner, QWidget* parent, const QString& assetsDirectory);
QString keepNotesQuestionText();

// How bars pasted with Keep Notes name themselves in the pitch tools' question, asked where some notes fit no
// string of their track within its frets: "Cancel" pastes nothing.
dialogs::PitchTool pasteBarsTool();
// The same for notes of part of a bar, titled "Paste Notes".
dialogs::PitchTool pasteNotesTool();

}
