/*
 * Builds the time signature dialog and keeps the two combo boxes, the four beam groups and the OK
 * button in step. A change of numerator or denominator runs resetBeamGroups(), which deals the
 * bar's eighths out afresh and ends in validate(); a change to one group runs validate() alone.
 * The shared `updating` flag holds validation back while the code itself fills several groups. On
 * opening, the default groups are set first and the stored beams are laid over them.
 */
#include "dialogs/bar/time_signature_dialog.h"

#include "dialogs/bar/bar_dialog_frame.h"
#include "editing/json_read.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace tesk {

namespace {

// The .gp5 file keeps the numerator in a signed byte.
constexpr int largestNumerator = 127;

// Empty or unreadable text becomes 0, which validate() turns into a message and a disabled OK
// button.
int comboInteger(const QComboBox* box)
{
    bool ok = false;
    const int value = box->currentText().toInt(&ok);
    return ok ? value : 0;
}

}

TimeSignatureDialog::TimeSignatureDialog(const Json& header, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TimeSignatureDialog"));
    setWindowTitle(QStringLiteral("Time Signature"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 10);
    layout->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* signatureBox = new QGroupBox(QStringLiteral("Time Signature"), this);
    auto* signatureLayout = new QHBoxLayout(signatureBox);
    signatureLayout->setContentsMargins(10, 10, 10, 10);
    signatureLayout->setSpacing(6);
    numeratorBox = new QComboBox(signatureBox);
    numeratorBox->setObjectName(QStringLiteral("Numerator"));
    numeratorBox->setAccessibleName(QStringLiteral("Numerator"));
    numeratorBox->setEditable(true);
    numeratorBox->setInsertPolicy(QComboBox::NoInsert);
    // The validator limits what is typed but not setEditText(), so a stored numerator outside 1 to
    // 127 still appears in the box and is left for validate() to refuse.
    numeratorBox->setValidator(new QIntValidator(1, largestNumerator, numeratorBox));
    for (int n = 1; n <= 32; ++n)
        numeratorBox->addItem(QString::number(n));
    numeratorBox->setFixedWidth(60);
    signatureLayout->addWidget(numeratorBox);
    signatureLayout->addWidget(new QLabel(QStringLiteral("/"), signatureBox));
    denominatorBox = new QComboBox(signatureBox);
    denominatorBox->setObjectName(QStringLiteral("Denominator"));
    denominatorBox->setAccessibleName(QStringLiteral("Denominator"));
    for (const char* text : {"1", "2", "4", "8", "16", "32"})
        denominatorBox->addItem(QString::fromLatin1(text));
    denominatorBox->setFixedWidth(60);
    signatureLayout->addWidget(denominatorBox);
    top->addWidget(signatureBox);
    auto* extentColumn = new QVBoxLayout;
    extent = barDialogs::addApplyToGroup(extentColumn, this, QStringLiteral("MeterExtent"));
    top->addLayout(extentColumn);
    layout->addLayout(top);

    auto* beamBox = new QGroupBox(QStringLiteral("Beam Eighth Notes By"), this);
    auto* beamLayout = new QHBoxLayout(beamBox);
    beamLayout->setSpacing(4);
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            beamLayout->addWidget(new QLabel(QStringLiteral("+"), beamBox));
        auto* spin = new QSpinBox(beamBox);
        spin->setObjectName(QStringLiteral("BeamGroup%1").arg(i + 1));
        spin->setRange(0, 128);
        spin->setFixedWidth(48);
        connect(spin, &QSpinBox::valueChanged, this, [this] {
            if (!updating)
                validate();
        });
        beamGroup[static_cast<std::size_t>(i)] = spin;
        beamLayout->addWidget(spin);
    }
    beamLayout->addWidget(new QLabel(QStringLiteral("="), beamBox));
    total = new QLabel(beamBox);
    total->setObjectName(QStringLiteral("TotalEighthNotes"));
    total->setMinimumWidth(28);
    beamLayout->addWidget(total);
    layout->addWidget(beamBox);

    message = new QLabel(this);
    message->setObjectName(QStringLiteral("TimeSignatureMessage"));
    message->setWordWrap(true);
    layout->addWidget(message);
    buttons = barDialogs::addButtonBox(this, layout);

    // Checked reads: a header without a usable signature opens on 4/4.
    const Json* signature = editing::memberOf(header, "timeSignature");
    // This has to be a named local, because `stored` may refer to it for the rest of the
    // constructor.
    const Json none = Json::object();
    const Json& stored = signature != nullptr && signature->is_object() ? *signature : none;
    const std::int64_t storedNumerator = editing::integerOr(stored, "numerator", 4);
    const Json* storedDuration = editing::memberOf(stored, "denominator");
    const std::int64_t storedDenominator =
        storedDuration != nullptr && storedDuration->is_object() ? editing::integerOr(*storedDuration, "value", 4) : 4;
    numeratorBox->setEditText(QString::number(storedNumerator));
    int found = denominatorBox->findText(QString::number(storedDenominator));
    if (found < 0) {
        // An imported denominator outside the list stays what it is unless the user picks another.
        denominatorBox->addItem(QString::number(storedDenominator));
        found = denominatorBox->count() - 1;
    }
    denominatorBox->setCurrentIndex(found);

    // The defaults go in first, so a stored beam list that is missing, shorter than four or partly
    // non-numeric leaves a default in each place it does not fill.
    resetBeamGroups();
    const Json* beams = editing::memberOf(stored, "beams");
    if (beams != nullptr && beams->is_array()) {
        updating = true;
        // The clamp works on the double, before the cast, because converting a double beyond the
        // range of int is undefined.
        for (std::size_t i = 0; i < 4 && i < beams->size(); ++i)
            if ((*beams)[i].is_number())
                beamGroup[i]->setValue(static_cast<int>(std::clamp<double>((*beams)[i].get<double>(), 0, 128)));
        updating = false;
    }
    validate();

    // From here on a new numerator or denominator replaces the groups with the default split,
    // including groups the user set by hand.
    connect(numeratorBox, &QComboBox::currentTextChanged, this, [this] { resetBeamGroups(); });
    connect(denominatorBox, &QComboBox::currentTextChanged, this, [this] { resetBeamGroups(); });
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int TimeSignatureDialog::numerator() const
{
    return comboInteger(numeratorBox);
}

int TimeSignatureDialog::denominator() const
{
    return comboInteger(denominatorBox);
}

Json TimeSignatureDialog::beamGroups() const
{
    Json groups = Json::array();
    for (const QSpinBox* spin : beamGroup)
        groups.push_back(spin->value());
    return groups;
}

// The first three groups take up to `size` eighths each and the fourth takes the rest. 4/4 has 8
// eighths and becomes 2+2+2+2, 5/4 has 10 and becomes 2+2+2+4, and 6/8 becomes 3+3+0+0.
void TimeSignatureDialog::resetBeamGroups()
{
    if (updating)
        return;
    updating = true;
    const int n = numerator();
    const int d = denominator();
    bool valid = false;
    int size = 2;
    int remaining = 0;
    if (d >= 1) {
        // A bar that is not a whole number of eighths cannot be split: 5/16 leaves 40 % 16 = 8, so
        // its groups drop to 0 and are disabled.
        valid = (8 * n) % d == 0;
        size = d == 8 && n % 3 == 0 ? 3 : 2;
        remaining = valid ? 8 * n / d : 0;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        const int value = std::min(size, remaining);
        remaining -= value;
        beamGroup[i]->setValue(value);
        beamGroup[i]->setEnabled(valid);
    }
    beamGroup[3]->setValue(std::min(remaining, 128));
    beamGroup[3]->setEnabled(valid);
    // Lowering the flag only now gives one validation of the finished sum instead of one for each
    // value set above.
    updating = false;
    validate();
}

// Relies on `total`, `message` and `buttons` being built already, and reports one problem at a
// time.
void TimeSignatureDialog::validate()
{
    const int n = numerator();
    const int d = denominator();
    int sum = 0;
    for (const QSpinBox* spin : beamGroup)
        sum += spin->value();
    // What is wrong, the numerator first: with no bar to fill, the beam groups cannot be right either.
    QString problem;
    if (d < 1) {
        total->clear();
        problem = QStringLiteral("Beam groups must add up to the total.");
    } else {
        // The division is done in floating point to show parts of an eighth, such as 2.5 for 5/16.
        // For such a bar the sum test below is skipped, since whole groups could not meet it.
        total->setText(QString::number(8.0 * n / d, 'g', 5));
        if (n < 1)
            problem = QStringLiteral("The numerator must be at least 1.");
        else if (n > largestNumerator)
            problem = QStringLiteral("The numerator must be at most %1.").arg(largestNumerator);
        else if ((8 * n) % d == 0 && sum != 8 * n / d)
            problem = QStringLiteral("Beam groups must add up to the total.");
    }
    const bool valid = problem.isEmpty();
    message->setText(problem);
    message->setVisible(!valid);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(valid);
}

}
