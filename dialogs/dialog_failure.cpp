/*
 * Carries an exception's message out of a dialog as a dynamic property of it, to be thrown again
 * as a std::runtime_error.
 */
#include "dialogs/dialog_failure.h"

#include <QVariant>

#include <stdexcept>

namespace tesk::dialogs {

namespace {

constexpr char failureProperty[] = "TeskKeptFailure";

}

void keepFailure(QDialog& dialog, const std::exception& error)
{
    try {
        dialog.setProperty(failureProperty, QString::fromUtf8(error.what()));
        dialog.done(QDialog::Rejected);
    } catch (...) {
        // Out of memory while keeping the message: the dialog still closes without committing.
        dialog.setResult(QDialog::Rejected);
    }
}

void throwKeptFailure(QDialog& dialog)
{
    const QVariant kept = dialog.property(failureProperty);
    if (!kept.isValid())
        return;
    // An invalid QVariant removes the dynamic property, so a second call finds nothing and
    // returns.
    dialog.setProperty(failureProperty, QVariant());
    throw std::runtime_error(kept.toString().toStdString());
}

}
