/*
 * Builds the grace note editor from stored JSON and writes the widgets back into JSON. The
 * constructor turns each member into a widget state, with defaults for missing or unusable values,
 * and connects signals only after that. Each later edit goes through changed(), which marks the
 * dialog as edited and, while the preview switch is on, plays the result of effect() at once.
 * effect() starts from the stored object and overwrites the members that the widgets show. Button
 * group ids carry the values, so the ids given here must match what effect() writes.
 */
#include "dialogs/effects/grace_note_dialog.h"

#include "dialogs/dialog_failure.h"
#include "dialogs/effects/effect_icons.h"
#include "dialogs/effects/effect_json.h"
#include "model/defaults.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// The position in this table is the button id, which graceVelocity turns into a velocity.
constexpr std::array<const char*, 8> graceDynamicLabels{"ppp", "pp", "p", "mp", "mf", "f", "ff", "fff"};
// The position here is the number stored as the transition's value.
constexpr std::array<const char*, 4> graceTransitionLabels{"None", "Slide", "Bend", "Hammer"};
constexpr std::array<int, 3> graceDurations{16, 32, 64};
constexpr int graceDefaultDuration = 32;
// An index into the labels, here "f", which graceVelocity writes as 95.
constexpr int graceDefaultDynamic = 5;

// Maps the eight dynamics 0 to 7 onto velocities 15, 31 and so on up to 127. The constructor holds
// the inverse, so the two must change together.
int graceVelocity(int dynamic)
{
    return 16 * dynamic + 15;
}

}

GraceNoteDialog::GraceNoteDialog(const tesk::Json& grace, QWidget* parent, int maxFret, int noteFret)
    : EffectDialogBase(grace, QStringLiteral("GraceNoteDialog"), QStringLiteral("Grace Note"), parent)
{
    using tesk::effects::memberInt;
    using tesk::effects::nestedInt;
    setMinimumWidth(0);
    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    content->addLayout(grid);

    auto* noteBox = new QGroupBox(QStringLiteral("Note"), this);
    auto* noteLayout = new QVBoxLayout(noteBox);
    auto* fretRow = new QHBoxLayout;
    fretRow->addWidget(new QLabel(QStringLiteral("Fret:"), noteBox));
    fret_ = new QSpinBox(noteBox);
    fret_->setObjectName(QStringLiteral("GraceFret"));
    // Set before the value, which is then clamped to it; a negative maxFret leaves fret 0 as the
    // only choice.
    fret_->setRange(0, std::max(0, maxFret));
    fret_->setFixedWidth(65);
    fret_->setValue(std::max(0, memberInt(grace, "fret").value_or(noteFret)));
    fretRow->addWidget(fret_);
    noteLayout->addLayout(fretRow);
    dead_ = new QCheckBox(QStringLiteral("Dead note: X"), noteBox);
    dead_->setObjectName(QStringLiteral("GraceDead"));
    // The object check comes first because value() throws on other JSON types. Only a boolean true
    // ticks the box; a missing member compares as null and leaves it clear.
    dead_->setChecked(grace.is_object() && grace.value("isDead", tesk::Json()) == true);
    noteLayout->addWidget(dead_);
    grid->addWidget(noteBox, 0, 0, 1, 1);

    auto* positionBox = new QGroupBox(QStringLiteral("Position"), this);
    auto* positionLayout = new QVBoxLayout(positionBox);
    auto* beforeBeat = new QRadioButton(QStringLiteral("Before the Beat"), positionBox);
    beforeBeat->setObjectName(QStringLiteral("GraceBeforeBeat"));
    // Only this button of the pair is kept as a member: the two exclude each other, so its state
    // alone tells the position.
    onBeat_ = new QRadioButton(QStringLiteral("On the Beat"), positionBox);
    onBeat_->setObjectName(QStringLiteral("GraceOnBeat"));
    (grace.is_object() && grace.value("isOnBeat", tesk::Json()) == true ? onBeat_ : beforeBeat)->setChecked(true);
    positionLayout->addWidget(beforeBeat);
    positionLayout->addWidget(onBeat_);
    grid->addWidget(positionBox, 0, 1, 1, 1);

    auto* durationBox = new QGroupBox(QStringLiteral("Duration"), this);
    auto* durationLayout = new QHBoxLayout(durationBox);
    durations_ = new QButtonGroup(this);
    int storedDuration = memberInt(grace, "duration").value_or(graceDefaultDuration);
    // A length without a button falls back to the default, so that one button is checked and
    // checkedId() in effect() yields a real duration instead of -1. A stored 8 is shown, and later
    // written, as 32.
    if (std::find(graceDurations.begin(), graceDurations.end(), storedDuration) == graceDurations.end())
        storedDuration = graceDefaultDuration;
    for (int value : graceDurations) {
        auto* button = new QRadioButton(durationBox);
        button->setObjectName(QStringLiteral("GraceDuration%1").arg(value));
        button->setIcon(tesk::effects::noteValueIcon(value));
        button->setIconSize(QSize(20, 20));
        button->setToolTip(QStringLiteral("1/%1").arg(value));
        // The button has an icon but no text, so the tool tip, such as "1/32", also serves as its
        // name for assistive tools.
        button->setAccessibleName(button->toolTip());
        // The duration itself is the id, which lets effect() store checkedId() unchanged.
        durations_->addButton(button, value);
        button->setChecked(value == storedDuration);
        durationLayout->addWidget(button);
    }
    grid->addWidget(durationBox, 1, 0, 1, 2);

    auto* dynamicBox = new QGroupBox(QStringLiteral("Dynamic"), this);
    auto* dynamicLayout = new QGridLayout(dynamicBox);
    dynamics_ = new QButtonGroup(this);
    const auto velocity = memberInt(grace, "velocity");
    // Finds the dynamic whose velocity is nearest, in steps of 16: 95 gives 88 / 16 = 5, and so
    // does everything from 87 to 102. Values below 7 take the -1 branch and are clamped to 0, and
    // large ones are clamped to 7.
    const int storedDynamic = velocity ? std::clamp((*velocity - 7) >= 0 ? (*velocity - 7) / 16 : -1, 0, 7)
                                       : graceDefaultDynamic;
    QFont dynamicFont(QStringLiteral("Times New Roman"), 12, QFont::Bold, true);
    for (int i = 0; i < static_cast<int>(graceDynamicLabels.size()); ++i) {
        auto* button = new QToolButton(dynamicBox);
        button->setText(QString::fromLatin1(graceDynamicLabels[i]));
        button->setObjectName(QStringLiteral("GraceDynamic%1").arg(i));
        button->setFont(dynamicFont);
        button->setCheckable(true);
        button->setFixedSize(40, 24);
        dynamics_->addButton(button, i);
        button->setChecked(i == storedDynamic);
        // Fills the grid by columns: "ppp" to "mp" go down the first and "mf" to "fff" down the
        // second, so index 5 lands in row 1, column 1.
        dynamicLayout->addWidget(button, i % 4, i / 4);
    }
    grid->addWidget(dynamicBox, 2, 0, 1, 1);

    auto* transitionBox = new QGroupBox(QStringLiteral("Transition"), this);
    auto* transitionLayout = new QVBoxLayout(transitionBox);
    transitions_ = new QButtonGroup(this);
    // A value outside 0 to 3 checks no button below, which effect() recognizes by an id of -1.
    const int storedTransition = nestedInt(grace, "transition", "value").value_or(0);
    for (int j = 0; j < static_cast<int>(graceTransitionLabels.size()); ++j) {
        auto* button = new QRadioButton(QString::fromLatin1(graceTransitionLabels[j]), transitionBox);
        button->setObjectName(QStringLiteral("GraceTransition%1").arg(j));
        transitions_->addButton(button, j);
        button->setChecked(j == storedTransition);
        transitionLayout->addWidget(button);
    }
    grid->addWidget(transitionBox, 2, 1, 1, 1);

    auto* row = new QHBoxLayout;
    previewButton_ = new QToolButton(this);
    previewButton_->setObjectName(QStringLiteral("GracePreview"));
    previewButton_->setCheckable(true);
    previewButton_->setToolTip(QStringLiteral("Preview"));
    previewButton_->setIcon(tesk::effects::assetIcon(QStringLiteral("Sound_PlayFromTheCurrentPosition.png")));
    auto* clearButton = new QPushButton(QStringLiteral("Clear"), this);
    clearButton->setObjectName(QStringLiteral("GraceClear"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("EffectButtons"));
    row->addWidget(previewButton_);
    row->addWidget(clearButton);
    row->addStretch();
    row->addWidget(buttons);
    content->addLayout(row);

    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    connect(clearButton, &QPushButton::clicked, this, [this] { clear(); });
    // Switching on plays the current effect, and switching off passes null in its place. The
    // switch is not an edit, so it does not go through changed().
    connect(previewButton_, &QToolButton::toggled, this, [this](bool on) {
        try {
            if (gracePreview)
                gracePreview(on ? effect() : tesk::Json(nullptr));
        } catch (const std::exception&) {
            // A preview that cannot be built is not heard; the dialog stays as it is.
        }
    });
    // Connected only now, after the stored values are in place, so that filling in the widgets
    // does not count as an edit.
    connect(fret_, &QSpinBox::valueChanged, this, [this] { changed(); });
    connect(dead_, &QCheckBox::toggled, this, [this] { changed(); });
    connect(onBeat_, &QRadioButton::toggled, this, [this] { changed(); });
    // Choosing another button toggles two of them, the old one off and the new one on; reacting
    // only to the checked one gives a single call per choice.
    for (QButtonGroup* group : {durations_, dynamics_, transitions_})
        connect(group, &QButtonGroup::idToggled, this, [this](int, bool checked) {
            if (checked)
                changed();
        });

    content->setSizeConstraint(QLayout::SetFixedSize);
    // With the fret focused and selected, typing a number replaces it straight away.
    fret_->setFocus();
    fret_->selectAll();
}

GraceNoteDialog::~GraceNoteDialog() = default;

// The edit is marked first, so it counts with the preview switched off and also when building the
// preview throws. gracePreview may be empty, and calling an empty std::function would throw.
void GraceNoteDialog::changed()
{
    markEdited();
    if (!previewButton_->isChecked() || !gracePreview)
        return;
    try {
        gracePreview(effect());
    } catch (const std::exception&) {
        // As for the preview switch: nothing is heard, the edit itself stands.
    }
}

tesk::Json GraceNoteDialog::effect() const
{
    // Starting from the stored object keeps the members that have no widget; without one, a new
    // object gets only its "$type" before the fields below.
    tesk::Json grace = initial.is_object() ? initial : tesk::Json{{"$type", "GraceEffect"}};
    grace["fret"] = fret_->value();
    // checkedId() is -1 when no button is checked; the lower bound then gives the velocity of
    // "ppp".
    grace["velocity"] = graceVelocity(std::max(0, dynamics_->checkedId()));
    grace["duration"] = durations_->checkedId();
    grace["isDead"] = dead_->isChecked();
    grace["isOnBeat"] = onBeat_->isChecked();
    // A stored transition no button stands for is kept rather than replaced by "no button".
    if (const int transition = transitions_->checkedId(); transition >= 0)
        tesk::editing::setEnum(grace, "transition", "GraceEffectTransition", transition);
    else if (!grace.contains("transition"))
        tesk::editing::setEnum(grace, "transition", "GraceEffectTransition", 0);
    return grace;
}

namespace tesk::effects {

// For an open pitch of 64 the result is 63, since 64 + 63 = 127. A pitch of 20 would allow 107 and
// is cut to 99, and one above 127 gives 0.
int highestPlayableFret(int openPitchWithOffset)
{
    return std::clamp(127 - openPitchWithOffset, 0, 99);
}

}
