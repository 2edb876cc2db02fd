/*
 * Fills a message box from the crash record, hands it to the run seam, and acts on the chosen
 * button only after that returns.
 */
#include "app/previous_crash_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace tesk::crashDiagnostics {

void showPreviousCrashDialog(const PreviousCrash& previous, QWidget* parent, DialogSeams seams)
{
    if (!seams.run)
        seams.run = [](QMessageBox& box) { box.exec(); };
    if (!seams.openUrl)
        seams.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };

    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QStringLiteral("Previous Tesk Rivare crash"));
    // Paths and the report come from the file system and are never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(QStringLiteral("The previous session ended unexpectedly. A diagnostic report has been saved."));
    QString information = QStringLiteral("Report: ") + previous.reportPath;
    // The dump line is added only when a dump path is known, while the report line is there in
    // either case.
    if (!previous.dumpPath.isEmpty())
        information += QStringLiteral("\nWindows minidump: ") + previous.dumpPath;
    box.setInformativeText(information);
    box.setDetailedText(previous.report);
    // The button pointers are kept because the choice is read later by comparing clickedButton()
    // with them.
    QPushButton* copy = box.addButton(QStringLiteral("Copy Report"), QMessageBox::ActionRole);
    QPushButton* openFolder = box.addButton(QStringLiteral("Open Report Folder"), QMessageBox::ActionRole);
    box.addButton(QMessageBox::Close);

    // run must return only once the user has chosen, since the button is read right after it.
    // Close matches neither pointer, so nothing more happens.
    seams.run(box);
    if (box.clickedButton() == copy)
        QApplication::clipboard()->setText(previous.report);
    else if (box.clickedButton() == openFolder)
        seams.openUrl(QUrl::fromLocalFile(QFileInfo(previous.reportPath).absolutePath()));
}

}
