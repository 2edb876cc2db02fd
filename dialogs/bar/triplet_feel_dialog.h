#pragma once
// The triplet feel of the cursor bar and, through "Apply To", of following bars: straight, swung eighths or
// swung sixteenths. An effect dialog: a header opened and accepted untouched comes back exactly as stored.
#include "dialogs/effects/effect_dialog_base.h"

class QButtonGroup;
class QComboBox;

class TripletFeelDialog : public EffectDialogBase {
public:
    TripletFeelDialog(const tesk::Json& header, QWidget* parent);
    ~TripletFeelDialog() override;
    // The header with the chosen "tripletFeel".
    tesk::Json effect() const override;

    // The single place the chosen value lives; hidden.
    QComboBox* combo = nullptr;
    QButtonGroup* extent = nullptr;
};
