/*
 * Runs the online dialogs modally; a message box goes through the given runner, or its own exec
 * when that is empty.
 */
#include "online/dialog_runner.h"

namespace tesk::online {

int execDialog(QDialog& dialog)
{
    return dialog.exec();
}

int showMessage(const DialogRunner& run, QWidget* parent, QMessageBox::Icon icon, const QString& title,
                const QString& text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    return run ? run(box) : box.exec();
}

}
