#include "dialogs/modal_runner.h"

namespace tesk::dialogs {

int ModalRunner::run(QDialog& dialog) const
{
    if (!script_)
        return dialog.exec();
    dialog.setResult(QDialog::Rejected);
    script_(dialog);
    return dialog.result();
}

}
