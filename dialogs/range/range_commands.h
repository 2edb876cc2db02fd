#pragma once
// The range tools from command to undo step: automatic finger positioning, the let-ring, palm-mute and dynamics
// selector, transposition and the completion of short bars. Each reads the live score through the edit host,
// hands its dialog the song, the cursor and the range selection, runs it through the window's modal runner and
// commits the song it hands back as one undoable edit named after the tool; a cancelled dialog changes nothing.
// Failures are thrown with their sentence, after the dialog has closed.
#include "dialogs/range/pitch_tool_scope.h"
#include "model/json.h"

#include <QString>

#include <optional>

class QWidget;

namespace tesk::editing {
class EditHost;
}

namespace tesk::dialogs {
class ModalRunner;
}

namespace tesk::rangeTools {

// Built from the host and the runner; every member after them starts empty, so a caller names only what it uses.
struct Context {
    editing::EditHost& host;
    const dialogs::ModalRunner& runner;
    QWidget* parent = nullptr;
    // The settings file of the tools that keep their choices; empty keeps none.
    QString settingsPath{};
};

// Puts the tool's song into a copy of the live document and commits it as one undoable edit with the cursor as it
// stands; a song equal to the document's adds no undo step.
void commitToolSong(const Context& context, const Json& document, Json song, const QString& label);

// The score view's range selection as the pitch tools take it (bars and ticks each ordered, the cursor's voice,
// the whole-bar flag), or none when no range is selected.
std::optional<dialogs::HandedSelection> pageSelection(const Context& context);

// Whether `run` takes the id: "Tools_AutomaticFingerPositioning", "Tools_ArrangeBars", "Tools_LetRingSetup",
// "Tools_PalmMuteSetup", "Tools_DynamicsSetup", "Tools_Transpose", "Tools_TransposeBars".
bool handles(const QString& id);
void run(const QString& id, const Context& context);

// "Tools_CompleteBarsWithRests": fills the short bars of the chosen tracks and voices with rests. Does nothing
// without a score, while a file loads or saves, or while the score plays.
void completeBarsWithRests(const Context& context);

}
