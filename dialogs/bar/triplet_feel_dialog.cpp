/*
 * Offers the triplet feel as three radio buttons backed by a hidden combo box that holds the
 * value. Clicking a radio button moves the combo, and a change of the combo checks the matching
 * button and marks the dialog as edited. The result is read from the combo alone, so code that
 * sets the combo gets the same outcome as a click.
 */
#include "dialogs/bar/triplet_feel_dialog.h"

#include "dialogs/bar/bar_dialog_frame.h"
#include "editing/json_read.h"
#include "model/defaults.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

TripletFeelDialog::TripletFeelDialog(const tesk::Json& header, QWidget* parent)
    : EffectDialogBase(header, QStringLiteral("TripletFeelDialog"), QStringLiteral("Triplet Feel"), parent)
{
    setMinimumWidth(0);
    const tesk::Json* stored = tesk::editing::memberOf(header, "tripletFeel");
    // The stored number is 64 bits wide, so it is clamped before the cast to int can wrap it into
    // another value.
    const int value = stored != nullptr && stored->is_object()
                          ? static_cast<int>(std::clamp<std::int64_t>(tesk::editing::integerOr(*stored, "value", 0),
                                                                      -1000000, 1000000))
                          : 0;
    combo = tesk::dialogs::makeValueCombo(
        QStringLiteral("TripletFeelCombo"),
        {QStringLiteral("No Triplet Feel"), QStringLiteral("Triplet 8th"), QStringLiteral("Triplet 16th")}, {0, 1, 2},
        value);
    combo->setParent(this);
    combo->hide();

    auto* box = new QGroupBox(QStringLiteral("Triplet Feel"), this);
    auto* boxLayout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(combo->itemText(i), box);
        radio->setObjectName(QStringLiteral("TripletFeel%1").arg(i));
        group->addButton(radio, i);
        boxLayout->addWidget(radio);
        radio->setChecked(combo->currentIndex() == i);
    }
    // Button ids equal combo indexes. idClicked comes from clicks only, so the setChecked() below
    // does not feed back into the combo.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { combo->setCurrentIndex(id); });
    connect(combo, &QComboBox::currentIndexChanged, this, [group](int index) {
        if (QAbstractButton* button = group->button(index))
            button->setChecked(true);
    });
    content->addWidget(box);
    extent = tesk::barDialogs::addApplyToGroup(content, this, QStringLiteral("TripletExtent"));
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { markEdited(); });
    addButtonBox();
    content->setSizeConstraint(QLayout::SetFixedSize);
}

TripletFeelDialog::~TripletFeelDialog() = default;

// Starts from a copy of the opened header, so its other members pass through unchanged.
tesk::Json TripletFeelDialog::effect() const
{
    tesk::Json header = initial;
    tesk::editing::setEnum(header, "tripletFeel", "TripletFeel", combo->currentData().toInt());
    return header;
}
