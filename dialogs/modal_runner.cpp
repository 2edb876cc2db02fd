#include "dialogs/modal_runner.h"

#include "dialogs/dialog_failure.h"
#include "dialogs/screen_fit_dialog.h"

namespace tesk::dialogs {

int ModalRunner::run(QDialog& dialog) const
{
    int result = QDialog::Rejected;
    if (availableArea_)
        fitDialogToScreen(dialog, availableArea_());
    else if (!script_)
        fitDialogToScreen(dialog, availableScreenArea(dialog));
    if (!script_) {
        result = dialog.exec();
    } else {
        dialog.setResult(QDialog::Rejected);
        script_(dialog);
        result = dialog.result();
    }
    // A reaction that failed inside the loop closed the dialog; its message belongs to the command now.
    throwKeptFailure(dialog);
    return result;
}

void ModalRunner::progressShown(QProgressDialog& progress) const
{
    if (progressScript_)
        progressScript_(progress);
}

}
