/*
 * Creates the button row as a child of the dialog, which therefore deletes it; the returned
 * pointer is for adjusting the buttons, not for owning them.
 */
#include "dialogs/button_box.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>

namespace tesk::dialogs {

QDialogButtonBox* addButtonBox(QDialog* dialog, QBoxLayout* layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog] { dialog->accept(); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, [dialog] { dialog->reject(); });
    layout->addWidget(buttons);
    return buttons;
}

}
