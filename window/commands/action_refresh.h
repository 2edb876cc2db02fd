#pragma once
// Puts the availability answers on the window's actions and widgets: every editing control, then the fixed
// pass over the tempo entry, the tuplet and effect buttons, the editing pop-ups, the instrument panels and the
// delete shortcut. Holds no state: every run recomputes everything.
#include "window/commands/action_availability.h"
#include "window/interface/interface_state.h"

class QWidget;

namespace tesk::availability {

// `window` is searched for the "TupletButton", the "TupletChoice_" actions, the "Fretboard" and "PianoKeyboard"
// panels and the "DeleteSelectedNotes" shortcut; missing ones are skipped.
void applyActionStates(ui::InterfaceState& interface, QWidget& window, const ActionContext& context,
                       const WindowFacts& facts);

}
