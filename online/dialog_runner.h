#pragma once
// The one way the online dialogs and their message boxes run modally, so that the window can hand in its
// own runner and tests can answer them with a script.
#include <QMessageBox>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace tesk::online {

// Runs a built dialog modally and returns its result, as QDialog::exec does.
using DialogRunner = std::function<int(QDialog&)>;

// The default runner: exec().
int execDialog(QDialog& dialog);

// A message box with an OK button whose text is shown as plain text (it may quote a server's reply).
int showMessage(const DialogRunner& run, QWidget* parent, QMessageBox::Icon icon, const QString& title,
                const QString& text);

}
