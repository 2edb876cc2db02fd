/*
 * Builds a form with a sound list and a string box, filled from the pad's current assignment. Ok
 * and Cancel merely close the dialog with their result; nothing is stored here, so the caller
 * reads assignment() after an accepted run.
 */
#include "panels/percussion_pad_editor.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

#include "instruments/percussion_name.h"

namespace tesk::panels {

PercussionPadEditor::PercussionPadEditor(const PercussionPadAssignment& pad, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PercussionPadEditor"));
    setWindowTitle(QStringLiteral("Edit Drum Pad"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    sound = new QComboBox(this);
    sound->setObjectName(QStringLiteral("PercussionPadSound"));
    for (int note = 0; note <= 127; ++note)
        sound->addItem(QStringLiteral("%1 - %2").arg(note).arg(tesk::percussionName(note)), note);
    // The list holds notes 0 to 127 in order, so a note is also its row: note 38 selects row 38.
    // Adding or sorting rows would break this.
    sound->setCurrentIndex(pad.note);
    sound->setMaxVisibleItems(16);
    form->addRow(QStringLiteral("Sound"), sound);

    string = new QSpinBox(this);
    string->setObjectName(QStringLiteral("PercussionPadString"));
    string->setRange(1, 16);
    string->setValue(pad.string);
    form->addRow(QStringLiteral("Preferred string"), string);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

PercussionPadAssignment PercussionPadEditor::assignment() const
{
    // Reads the note from the row's data, not from its position or its text.
    return {sound->currentData().toInt(), string->value()};
}

}
