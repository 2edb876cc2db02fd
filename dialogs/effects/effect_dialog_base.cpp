/*
 * Carries an effect through a modal edit with three ways out. OK goes to accept(), which decides
 * what `result` becomes; Clear sets it to null directly; Cancel rejects and leaves it at its
 * opening value. A derived dialog fills `content` from top to bottom, marks its edits and adds one
 * of the two button rows. Whoever ran the dialog then reads `result`.
 */
#include "dialogs/effects/effect_dialog_base.h"

#include "dialogs/dialog_failure.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

EffectDialogBase::EffectDialogBase(const tesk::Json& effect, const QString& objectName, const QString& title,
                                   QWidget* parent)
    : QDialog(parent)
    , initial(effect)
    , result(effect)
{
    setObjectName(objectName);
    setWindowTitle(title);
    content = new QVBoxLayout(this);
    setMinimumWidth(380);
}

EffectDialogBase::~EffectDialogBase() = default;

// The order of the tests matters: an unchecked box wins over any edit, and an untouched stored
// effect is returned as it was instead of being rebuilt from widgets that may not show all of it.
// When effect() throws, QDialog::accept() is not reached.
void EffectDialogBase::accept()
{
    tesk::dialogs::guardedReaction(*this, [this] {
        if (enableBox != nullptr && !enableBox->isChecked())
            result = nullptr;
        else if (edited || initial.is_null())
            result = effect();
        else
            result = initial;
        QDialog::accept();
    });
}

void EffectDialogBase::addButtonBox()
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("EffectButtons"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    content->addWidget(buttons);
}

void EffectDialogBase::addEnableCheckBox()
{
    enableBox = new QCheckBox(QStringLiteral("Enable effect"), this);
    enableBox->setObjectName(QStringLiteral("EffectEnabled"));
    enableBox->setChecked(true);
    // Connected after the box is checked, so that the initial state does not count as an edit and
    // force a rebuild.
    connect(enableBox, &QCheckBox::toggled, this, [this] { markEdited(); });
    content->addWidget(enableBox);
}

void EffectDialogBase::addPreviewButtons()
{
    auto* row = new QHBoxLayout;
    auto* clearButton = new QPushButton(QStringLiteral("Clear"), this);
    clearButton->setObjectName(QStringLiteral("EffectClear"));
    auto* previewButton = new QToolButton(this);
    previewButton->setObjectName(QStringLiteral("EffectPreview"));
    previewButton->setCheckable(true);
    previewButton->setToolTip(QStringLiteral("Preview"));
    previewButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("EffectButtons"));
    row->addWidget(clearButton);
    row->addWidget(previewButton);
    row->addStretch();
    row->addWidget(buttons);
    content->addLayout(row);
    connect(clearButton, &QPushButton::clicked, this, [this] { clear(); });
    // Exceptions are held here because Qt does not support throwing through the delivery of a
    // signal.
    connect(previewButton, &QToolButton::toggled, this, [this](bool on) {
        try {
            previewToggled(on);
        } catch (const std::exception&) {
            // A preview that cannot be built is not heard; the dialog stays open and its OK still decides.
        }
    });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
}

void EffectDialogBase::clear()
{
    result = nullptr;
    // Calls the base class directly: the dialog's own accept() would replace the null with
    // effect() once something was edited.
    QDialog::accept();
}

void EffectDialogBase::previewToggled(bool on)
{
    if (!preview)
        return;
    // Built from the widgets as they stand, without touching `result`.
    preview(on ? effect() : tesk::Json(nullptr));
}

namespace tesk::dialogs {

QComboBox* makeValueCombo(const QString& objectName, const QStringList& labels, const QList<int>& values,
                          int current)
{
    auto* combo = new QComboBox;
    combo->setObjectName(objectName);
    // Stops at the end of the shorter list, so a label without a value is left out.
    for (qsizetype i = 0; i < labels.size() && i < values.size(); ++i)
        combo->addItem(labels[i], values[i]);
    // With the values 1 and 2 and a current 7 nothing is found; the 7 is appended and selected at
    // index 2.
    int found = combo->findData(current);
    if (found < 0) {
        combo->addItem(QStringLiteral("Imported value (%1)").arg(current), current);
        found = combo->count() - 1;
    }
    combo->setCurrentIndex(found);
    return combo;
}

}
