#pragma once
// The free text of a beat ("Beat_Text"): a line of text, null when emptied.
#include "dialogs/effects/effect_dialog_base.h"

class QLabel;
class QLineEdit;

class TextEffectDialog : public EffectDialogBase {
public:
    TextEffectDialog(const tesk::Json& text, QWidget* parent);

    // Refuses, with a message in the dialog, a text the ".gp5" save could not hold; otherwise as the base.
    void accept() override;
    // The text as a JSON string, null when the line is empty; blanks typed by the user stay.
    tesk::Json effect() const override;

private:
    QLineEdit* line_ = nullptr;
    QLabel* message_ = nullptr;
};
