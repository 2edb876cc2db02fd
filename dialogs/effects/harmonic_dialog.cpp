/*
 * Edits an artificial, tapped, pinch or semi harmonic and writes it back as JSON. A hidden combo
 * box holds the type and a hidden spin box the tapping fret; the visible radio buttons and the
 * right-hand combo are kept in step with them in both directions. updateEnabling follows the type
 * and leaves only the fields of that kind usable. effect() reads the hidden widgets, so a change
 * made in a visible one has to reach them first. Pitch spellings are packed into one number in the
 * constructor and unpacked in effect(), and both sides must use the same formula.
 */
#include "dialogs/effects/harmonic_dialog.h"

#include "dialogs/effects/effect_json.h"
#include "model/defaults.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

constexpr int artificialHarmonic = 2;
constexpr int tappedHarmonic = 3;
constexpr int pinchHarmonic = 4;

// Indexed by the stored type. The combo offers 2 to 5, and effect() returns early for anything
// outside that range, so the first two entries are not written.
constexpr std::array<const char*, 6> harmonicKindNames{"",           "NaturalHarmonic", "ArtificialHarmonic",
                                                       "TappedHarmonic", "PinchHarmonic", "SemiHarmonic"};
// Begins at type 2, so entry i belongs to type i + 2.
constexpr std::array<const char*, 4> harmonicLongNames{"Artificial Harmonic", "Tapped Harmonic", "Pinch Harmonic",
                                                       "Semi Harmonic"};
// The natural (letter) of each pitch class when spelled with sharps.
constexpr std::array<int, 12> harmonicNaturals{0, 0, 2, 2, 4, 5, 5, 7, 7, 9, 9, 11};

// Rounds down for a positive divisor, where C++ division rounds toward zero: -1 / 3 is 0, but this
// gives -1. It keeps the remainder used by the pitch unpacking from going negative.
int floorDivide(int value, int divisor)
{
    const int quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

// The panel's layout is a QHBoxLayout, and the constructor casts it to that type without a check,
// so the two must stay in agreement.
QFrame* harmonicPanel(QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(14, 9, 14, 9);
    return panel;
}

}

HarmonicDialog::HarmonicDialog(const tesk::Json& harmonic, QWidget* parent, int maxFret, int tapFret,
                               int notePitch, int noteFret)
    : EffectDialogBase(harmonic, QStringLiteral("HarmonicDialog"), QStringLiteral("Artificial Harmonic"), parent)
{
    using tesk::effects::memberInt;
    using tesk::effects::nestedInt;
    addEnableCheckBox();
    // The box is created but not shown; previewDialogNow still reads its checked state, because
    // enableBox is not null.
    enableBox->hide();
    content->setContentsMargins(18, 16, 18, 18);
    content->setSpacing(18);

    const bool stored = harmonic.is_object();
    const auto storedType = memberInt(harmonic, "type");
    // A missing type opens as pinch harmonic, and a stored type below 2, such as natural, is
    // raised to artificial.
    const int type = storedType ? std::max(*storedType, artificialHarmonic) : pinchHarmonic;
    type_ = tesk::dialogs::makeValueCombo(QStringLiteral("HarmonicType"),
                                          {QStringLiteral("A.H."), QStringLiteral("T.H."), QStringLiteral("P.H."),
                                           QStringLiteral("S.H.")},
                                          {2, 3, 4, 5}, type);
    type_->setParent(this);
    type_->hide();

    // The second step corrects the negative remainder C++ gives for a negative pitch: -1 becomes
    // 11, while 61 becomes 1.
    const int pitchClass = ((notePitch % 12) + 12) % 12;
    const int natural = harmonicNaturals[static_cast<std::size_t>(pitchClass)];
    const tesk::Json storedPitch = stored ? harmonic.value("pitch", tesk::Json()) : tesk::Json();
    const int just = memberInt(storedPitch, "just").value_or(natural);
    // Without a stored spelling the pitch class is spelled with a sharp: class 1 has natural 0 and
    // so accidental 1.
    const int accidental = memberInt(storedPitch, "accidental").value_or(pitchClass - natural);
    // Each item value is 3 * natural + accidental + 1, which keeps enharmonic spellings apart: C
    // sharp is 0 + 1 + 1 = 2, while D flat is 6 - 1 + 1 = 6. The labels and the values are
    // parallel lists and must keep the same order.
    pitch_ = tesk::dialogs::makeValueCombo(
        QStringLiteral("HarmonicPitch"),
        {QStringLiteral("C"), QStringLiteral("C\u266F"), QStringLiteral("D\u266D"), QStringLiteral("D"),
         QStringLiteral("D\u266F"), QStringLiteral("E\u266D"), QStringLiteral("E"), QStringLiteral("F"),
         QStringLiteral("F\u266F"), QStringLiteral("G\u266D"), QStringLiteral("G"), QStringLiteral("G\u266F"),
         QStringLiteral("A\u266D"), QStringLiteral("A"), QStringLiteral("A\u266F"), QStringLiteral("B\u266D"),
         QStringLiteral("B")},
        {1, 2, 6, 7, 8, 12, 13, 16, 17, 21, 22, 23, 27, 28, 29, 33, 34}, 3 * just + accidental + 1);
    pitch_->setAccessibleName(QStringLiteral("Harmonic note"));

    // A new harmonic starts at "8va", but a stored one without an octave is shown as "Loco".
    const int octave = stored ? nestedInt(harmonic, "octave", "value").value_or(0) : 1;
    octave_ = tesk::dialogs::makeValueCombo(QStringLiteral("HarmonicOctave"),
                                            {QStringLiteral("Loco"), QStringLiteral("8va"), QStringLiteral("15ma")},
                                            {0, 1, 2}, octave);

    const int highest = std::max(0, maxFret);
    tapFret_ = new QSpinBox(this);
    tapFret_->setObjectName(QStringLiteral("HarmonicTapFret"));
    // The range precedes the value, so a stored fret above the highest is lowered to it.
    tapFret_->setRange(0, highest);
    tapFret_->setValue(memberInt(harmonic, "fret").value_or(tapFret));
    tapFret_->hide();

    auto* group = new QGroupBox(QStringLiteral(" Select a type of Artificial Harmonic "), this);
    auto* rows = new QVBoxLayout(group);
    rows->setContentsMargins(18, 12, 18, 12);
    rows->setSpacing(7);
    auto* radios = new QButtonGroup(group);
    for (int i = 0; i < 4; ++i) {
        auto* row = new QHBoxLayout;
        auto* radio = new QRadioButton(type_->itemText(i) + QStringLiteral("    ")
                                           + QString::fromLatin1(harmonicLongNames[static_cast<std::size_t>(i)]),
                                       group);
        radio->setObjectName(QStringLiteral("HarmonicRadio%1").arg(i + 2));
        radio->setMinimumWidth(48);
        // The id equals the index in the type combo, not the type itself; the connections below
        // rely on this.
        radios->addButton(radio, i);
        radio->setChecked(i == type_->currentIndex());
        row->addWidget(radio);
        row->addStretch();
        rows->addLayout(row);
        if (i == 0) {
            QFrame* panel = harmonicPanel(group);
            pitch_->setMinimumWidth(84);
            octave_->setMinimumWidth(92);
            panel->layout()->addWidget(pitch_);
            panel->layout()->addWidget(octave_);
            static_cast<QHBoxLayout*>(panel->layout())->addStretch();
            rows->addWidget(panel);
        } else if (i == 1) {
            QFrame* panel = harmonicPanel(group);
            auto* layout = static_cast<QHBoxLayout*>(panel->layout());
            auto* leftHand = new QLabel(QStringLiteral("Left Hand : %1").arg(noteFret), panel);
            leftHand->setObjectName(QStringLiteral("HarmonicLeftHand"));
            layout->addWidget(leftHand);
            layout->addSpacing(10);
            layout->addWidget(new QLabel(QStringLiteral("Right Hand :"), panel));
            rightHand_ = new QComboBox(panel);
            rightHand_->setObjectName(QStringLiteral("HarmonicRightHand"));
            // One item for each fret from 0 upward makes the item index equal to the fret, so the
            // two can be exchanged directly below.
            for (int fret = 0; fret <= highest; ++fret)
                rightHand_->addItem(QString::number(fret), fret);
            rightHand_->setCurrentIndex(tapFret_->value());
            layout->addWidget(rightHand_);
            rows->addWidget(panel);
        }
    }
    content->addWidget(group);

    // idClicked comes only from the user, so checking a radio in the opposite connection does not
    // return here.
    connect(radios, &QButtonGroup::idClicked, type_, [this](int id) { type_->setCurrentIndex(id); });
    connect(type_, &QComboBox::currentIndexChanged, radios, [radios](int index) {
        if (QAbstractButton* radio = radios->button(index))
            radio->setChecked(true);
    });
    connect(rightHand_, &QComboBox::currentIndexChanged, tapFret_, [this](int index) { tapFret_->setValue(index); });
    // This pair does not loop, because setting a value that is already current emits no change.
    connect(tapFret_, &QSpinBox::valueChanged, rightHand_, [this](int fret) { rightHand_->setCurrentIndex(fret); });
    // The right-hand combo is left out, since its changes reach markEdited through the spin box
    // connected next.
    for (QComboBox* combo : {type_, pitch_, octave_})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { markEdited(); });
    connect(tapFret_, &QSpinBox::valueChanged, this, [this] { markEdited(); });
    connect(type_, &QComboBox::currentIndexChanged, this, [this] { updateEnabling(); });

    // The first type was set before the signal was connected, so the fields need this one call by
    // hand.
    updateEnabling();
    setMinimumWidth(0);
    content->setSizeConstraint(QLayout::SetFixedSize);
    addPreviewButtons();
}

// Type 2 enables pitch and octave, type 3 the tapping fret in both widgets, and any other type
// neither.
void HarmonicDialog::updateEnabling()
{
    const int type = type_->currentData().toInt();
    pitch_->setEnabled(type == artificialHarmonic);
    octave_->setEnabled(type == artificialHarmonic);
    tapFret_->setEnabled(type == tappedHarmonic);
    rightHand_->setEnabled(type == tappedHarmonic);
}

tesk::Json HarmonicDialog::effect() const
{
    const int type = type_->currentData().toInt();
    tesk::Json harmonic = initial.is_object() ? initial : tesk::Json::object();
    // An imported kind has no name here to write; it stays as it was read.
    if (type < artificialHarmonic || type > 5)
        return harmonic;
    // Compared before the new type is written below, or the change could no longer be seen. A
    // missing type counts as changed.
    const bool typeChanged = tesk::effects::memberInt(harmonic, "type") != type;
    harmonic["$type"] = harmonicKindNames[static_cast<std::size_t>(type)];
    harmonic["type"] = type;
    // Details of the previous kind would be wrong for the new one: going from tapped to artificial
    // drops "fret". With the same type they stay, along with any members this dialog does not
    // show.
    if (typeChanged) {
        harmonic.erase("pitch");
        harmonic.erase("octave");
        harmonic.erase("fret");
    }
    if (type == tappedHarmonic)
        harmonic["fret"] = tapFret_->value();
    if (type == artificialHarmonic) {
        const int spelling = pitch_->currentData().toInt();
        // An existing pitch object is extended, so its other members survive.
        tesk::Json pitch = harmonic.contains("pitch") && harmonic["pitch"].is_object() ? harmonic["pitch"]
                                                                                       : tesk::Json::object();
        // Undoes the packing of the combo values: 33 gives natural 11 and accidental 33 - 33 - 1 =
        // -1, which is B flat with value 10; 23 gives 7 and 1, which is G sharp with value 8.
        const int just = floorDivide(spelling, 3);
        const int accidental = spelling - 3 * just - 1;
        pitch["$type"] = "PitchClass";
        pitch["just"] = just;
        pitch["accidental"] = accidental;
        pitch["value"] = just + accidental;
        // A natural note, with accidental 0, is also written as "sharp".
        pitch["intonation"] = accidental < 0 ? "flat" : "sharp";
        harmonic["pitch"] = pitch;
        tesk::editing::setEnum(harmonic, "octave", "Octave", octave_->currentData().toInt());
    }
    return harmonic;
}
