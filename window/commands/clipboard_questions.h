#pragma once
// The two questions of the clipboard commands as the user sees them: the bar dialog, and the box that asks how to
// place notes copied from another tuning. Both run through the window's modal runner.
#include "dialogs/modal_runner.h"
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
std::optional<bool> askKeepNotes(const dialogs::ModalRunner& runner, QWidget* parent, const QString& assetsDirectory);

}
