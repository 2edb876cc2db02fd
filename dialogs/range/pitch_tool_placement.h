#pragma once
// Where a pitch tool (transposition, modal shift) puts the notes it moved: on a string of their track within its
// frets, and, where no string holds some of them there, where the user answers the question that names their
// bars before anything is applied.
#include "dialogs/range/pitch_tool_question.h"
#include "model/json.h"
#include "tools/pitch_scope.h"

#include <optional>
#include <vector>

class QWidget;

namespace tesk::dialogs {

class ModalRunner;

// Places the notes moved in `changed` (the tool's copy of `song`, whose `touched` tracks it changed) within the
// frets of their tracks, measured against the unchanged `song`. Where some fit no string there, asks the tool's
// question, parented to `questionParent`, and places them as answered. The question and the progress shown over
// `dialog` on long work run through `runner` (none runs the question with exec()). Returns the song to hand back,
// or nothing when the user went back to the dialog or cancelled the work. `struck`: the touched tracks' ties that
// hold nothing in `song`, when the tool's walk has found them already.
std::optional<Json> placeMovedNotes(QWidget& dialog, QWidget* questionParent, const ModalRunner* runner,
                                    const PitchTool& tool, const Json& song, const Json& changed,
                                    const std::vector<int>& touched,
                                    const editing::StruckTiesByTrack* struck = nullptr);

}
