#pragma once
// The bar-header commands at the cursor bar, from dialog to undo step: double bar lines, repeats, alternate
// endings, triplet feel, key and time signature, direction signs, line breaks, the starting tempo and the section
// markers. Each reads the live score through the edit host, runs its dialog through the runner and commits one
// undoable edit; a cancelled dialog changes nothing. Failures are thrown with their sentence.
#include "dialogs/track/color_combo.h"
#include "model/json.h"

#include <QString>

#include <functional>

class QWidget;

namespace tesk::editing {
class EditHost;
}

namespace tesk::dialogs {
class ModalRunner;
}

namespace tesk::barCommands {

// Built from the host and the runner; every member after them starts empty, so a caller names only what it uses.
struct Context {
    editing::EditHost& host;
    const dialogs::ModalRunner& runner;
    QWidget* parent = nullptr;
    QString musicFontFamily{};
    // Puts the repeat-close action's check back after its dialog was cancelled.
    std::function<void()> repeatCloseCancelled{};
    // The colour chooser of the marker dialog's "Custom" item.
    ColorChooser chooseColor{};
};

// Whether the id is one of the header commands that `run` takes: "BarNotation_DoubleBar",
// "BarNotation_RepeatOpen", "BarNotation_AlternateEndings", "BarNotation_RepeatClose", "BarNotation_TripletFeel",
// "BarNotation_KeySignature", the three line-break commands and the direction signs.
bool handles(const QString& id);
void run(const QString& id, const Context& context);

// "BarNotation_TimeSignature"; the caller shows a failure in its "Time signature" box.
void changeTimeSignature(const Context& context);

// "Tempo_StartingTempo": true when the user asked for the mix table instead.
bool startingTempo(const Context& context);

// The marker dialog on a bar; a bar outside the score does nothing.
void editMarker(const Context& context, int bar);
// Removes the marker of a bar as one undo step.
void deleteMarker(const Context& context, int bar);

// The pieces of the commands, on plain JSON.
// A copy of a header whose repeat members are well-typed: "repeatClose" and "repeatAlternative" integers (-1 and
// 0 where missing or not numbers), "hasDoubleBar" and "isRepeatOpen" booleans (false likewise).
Json normalizedHeader(const Json& header);
// Toggles the sign of the id at `bar`: off when it stands there, else moved there from wherever it stood under
// the same key. Throws for an id that is no direction sign.
void toggleDirection(Json& headers, int bar, const QString& id);
// "BarNotation_ResetLineBreaks" clears every measure's break; "BarNotation_ForceBreakLine" (1) and
// "BarNotation_PreventBreakLine" (2) toggle the target on measure `bar`.
void changeLineBreaks(Json& measures, int bar, const QString& id);

}
