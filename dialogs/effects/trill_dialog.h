#pragma once
// The trill of a note ("NoteEffect_Trill"): the fret of the trill note and its period as a note value; the period
// confirmed last is offered to the next trill.
#include "dialogs/effects/effect_dialog_base.h"

class QComboBox;
class QSpinBox;

class TrillDialog : public EffectDialogBase {
public:
    TrillDialog(const tesk::Json& trill, QWidget* parent, int maxFret, int noteFret);

    // As the base, and remembers the chosen period once the dialog is accepted.
    void accept() override;
    // The "TrillEffect": a stored "duration" object keeps its other members.
    tesk::Json effect() const override;

    // The period confirmed by the last OK, for the life of the process; 1/16 at start.
    static int lastDuration;

private:
    QSpinBox* fret_ = nullptr;
    QComboBox* period_ = nullptr;
};

namespace tesk::effects {

// Hides the value combo and shows its items as a row of radio buttons in a group box titled `title`: a note
// icon for values with a note name, the item text otherwise. Buttons and combo always agree.
void addNoteValueButtons(EffectDialogBase& dialog, QComboBox* combo, const QString& title);

// {"$type": "Duration", "value", "isDotted": false, "tuplet": 1:1}.
tesk::Json makeTrillDuration(int value);

}
