#pragma once
// The one place the window's modal dialogs run: exec() for the user, or a script that answers instead, which is
// how tests drive a dialog as a user would (set its widgets by object name, press OK or Cancel) without a modal
// loop. File, question and input dialogs are QDialogs too and run through it the same way.
#include <QDialog>
#include <QRect>

#include <functional>

class QProgressDialog;

namespace tesk::dialogs {

class ModalRunner {
public:
    // Receives the built dialog and finishes it with accept(), reject() or done(); a dialog the script leaves
    // open counts as rejected.
    using Script = std::function<void(QDialog& dialog)>;

    // The dialog's result code: QDialog::Accepted or QDialog::Rejected. Throws the message a reaction of the
    // dialog kept (dialogs/dialog_failure.h) once the dialog is closed. The dialog first gets a size that fits
    // the screen's available area (dialogs/screen_fit_dialog.h).
    int run(QDialog& dialog) const;

    void setScript(Script script) { script_ = std::move(script); }
    // The available area dialogs are fitted into, in place of the screen's: a test states the screen it
    // pretends. Scripted dialogs are fitted only when it is given.
    void setAvailableArea(std::function<QRect()> area) { availableArea_ = std::move(area); }

    // Long work on the window's thread shows a progress box with Cancel once it has run this long; a test sets
    // it to 0 and answers the box with a progress script (cancel() presses Cancel).
    using ProgressScript = std::function<void(QProgressDialog& progress)>;
    int progressDelayMs() const { return progressDelayMs_; }
    void setProgressDelayMs(int milliseconds) { progressDelayMs_ = milliseconds; }
    void setProgressScript(ProgressScript script) { progressScript_ = std::move(script); }
    // Called once when a progress box appears.
    void progressShown(QProgressDialog& progress) const;

private:
    Script script_;
    std::function<QRect()> availableArea_;
    ProgressScript progressScript_;
    int progressDelayMs_ = 500;
};

}
