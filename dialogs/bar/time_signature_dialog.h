#pragma once
// The time signature of the cursor bar: numerator, denominator, how far it reaches, and the grouping of the
// bar's eighth notes into up to four beam groups, which must add up to the bar's length in eighths.
#include "model/json.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QSpinBox;

namespace tesk {

class TimeSignatureDialog : public QDialog {
public:
    TimeSignatureDialog(const Json& header, QWidget* parent);

    // The texts of the two combo boxes as integers, 0 when they are not one.
    int numerator() const;
    int denominator() const;
    // The four beam groups, group 1 first.
    Json beamGroups() const;

    QComboBox* numeratorBox = nullptr;
    QComboBox* denominatorBox = nullptr;
    QButtonGroup* extent = nullptr;
    std::array<QSpinBox*, 4> beamGroup{};
    QLabel* total = nullptr;
    QLabel* message = nullptr;
    QDialogButtonBox* buttons = nullptr;

private:
    void resetBeamGroups();
    void validate();

    bool updating = false;
};

}
