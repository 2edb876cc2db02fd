/*
 * Lets the user pick a trill's fret and period and writes both back into the trill's JSON. The
 * period lives in a hidden combo box, which the radio buttons drive and which effect() and
 * accept() read. A confirmed period goes into a static member, the starting value for the next
 * trill that stores none.
 */
#include "dialogs/effects/trill_dialog.h"

#include "dialogs/effects/effect_icons.h"
#include "dialogs/effects/effect_json.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

int TrillDialog::lastDuration = 16;

TrillDialog::TrillDialog(const tesk::Json& trill, QWidget* parent, int maxFret, int noteFret)
    : EffectDialogBase(trill, QStringLiteral("TrillDialog"), QStringLiteral("Trill"), parent)
{
    auto* group = new QGroupBox(QStringLiteral("Trill Note"), this);
    group->setMinimumWidth(270);
    auto* form = new QFormLayout(group);
    content->addWidget(group);

    const int highest = std::max(0, maxFret);
    fret_ = new QSpinBox(group);
    fret_->setObjectName(QStringLiteral("TrillFret"));
    fret_->setRange(0, highest);
    // Without a stored fret the trill starts one fret above the note, capped at the highest fret:
    // with maxFret 24, a note at 5 offers 6 and a note at 24 offers 24.
    fret_->setValue(tesk::effects::memberInt(trill, "fret").value_or(std::min(noteFret + 1, highest)));
    fret_->setMaximumWidth(70);
    form->addRow(QStringLiteral("Fret:"), fret_);

    const int current = tesk::effects::nestedInt(trill, "duration", "value").value_or(lastDuration);
    period_ = tesk::dialogs::makeValueCombo(QStringLiteral("TrillDuration"),
                                            {QStringLiteral("1/16"), QStringLiteral("1/32"), QStringLiteral("1/64"),
                                             QStringLiteral("1/128")},
                                            {16, 32, 64, 128}, current);
    tesk::effects::addNoteValueButtons(*this, period_, QStringLiteral("Period"));

    // Both connections come after the starting values are set, so opening the dialog does not mark
    // it as edited.
    connect(fret_, &QSpinBox::valueChanged, this, [this] { markEdited(); });
    connect(period_, &QComboBox::currentIndexChanged, this, [this] { markEdited(); });

    setMinimumWidth(0);
    content->setSizeConstraint(QLayout::SetFixedSize);
    addButtonBox();
    fret_->setFocus();
    fret_->selectAll();
}

void TrillDialog::accept()
{
    EffectDialogBase::accept();
    // The base accept() may leave the dialog open, so the period is remembered only when the
    // result says it really was accepted.
    if (QDialog::result() == QDialog::Accepted)
        lastDuration = period_->currentData().toInt();
}

tesk::Json TrillDialog::effect() const
{
    // Starting from a copy of the stored object keeps members this dialog does not show.
    tesk::Json trill = initial.is_object() ? initial : tesk::Json{{"$type", "TrillEffect"}};
    trill["fret"] = fret_->value();
    const int period = period_->currentData().toInt();
    if (trill.contains("duration") && trill["duration"].is_object())
        trill["duration"]["value"] = period;
    else
        trill["duration"] = tesk::effects::makeTrillDuration(period);
    return trill;
}

namespace tesk::effects {

void addNoteValueButtons(EffectDialogBase& dialog, QComboBox* combo, const QString& title)
{
    // The combo stays alive as a hidden child of the dialog, because it remains the single holder
    // of the value; the buttons only mirror its index.
    combo->setParent(&dialog);
    combo->hide();
    auto* box = new QGroupBox(title, &dialog);
    auto* row = new QHBoxLayout(box);
    auto* group = new QButtonGroup(box);
    for (int i = 0; i < combo->count(); ++i) {
        auto* button = new QRadioButton(combo->itemText(i), box);
        button->setObjectName(combo->objectName() + QStringLiteral("Button%1").arg(i));
        const int value = combo->itemData(i).toInt();
        if (!noteValueName(value).isEmpty()) {
            button->setText(QString());
            button->setIcon(noteValueIcon(value));
            button->setIconSize(QSize(20, 20));
            button->setToolTip(combo->itemText(i));
            button->setAccessibleName(button->toolTip());
        }
        group->addButton(button, i);
        button->setChecked(i == combo->currentIndex());
        row->addWidget(button);
    }
    QObject::connect(group, &QButtonGroup::idClicked, combo, [combo](int id) { combo->setCurrentIndex(id); });
    // Covers index changes made in code. A click also passes through here, but setChecked() does
    // not emit idClicked, so the two connections cannot loop. An index of -1 finds no button and
    // changes nothing.
    QObject::connect(combo, &QComboBox::currentIndexChanged, group, [group](int index) {
        if (QAbstractButton* button = group->button(index))
            button->setChecked(true);
    });
    dialog.content->addWidget(box);
}

tesk::Json makeTrillDuration(int value)
{
    return {{"$type", "Duration"},
            {"value", value},
            {"isDotted", false},
            {"tuplet", {{"$type", "Tuplet"}, {"enters", 1}, {"times", 1}}}};
}

}
