/*
 * Drives the previous-crash dialog without a user or a desktop. A replacement for running the box
 * records its texts and buttons and then clicks one, and a replacement for opening URLs records
 * them instead. Both fill an Outcome that the tests compare with what is expected.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>

#include "app/previous_crash_dialog.h"

namespace cd = tesk::crashDiagnostics;

namespace {

// The report contains markup on purpose, since it has to appear and be copied as plain text with
// its tags intact.
const cd::PreviousCrash withDump{QStringLiteral("the <b>report</b>"), QStringLiteral("/data/crash-reports/crash-1.txt"),
                                 QStringLiteral("/data/crash-reports/crash-1.dmp")};

// Runs the dialog, clicking the button with the given text; returns what the user saw and any opened folder.
struct Outcome {
    QStringList buttons;
    QString title;
    QString text;
    QString information;
    QString detail;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    QList<QUrl> opened;
};

// An empty buttonText clicks the button with the reject role, which is Close. The replacements
// capture local variables by reference, so they must not be called after this function returns.
Outcome clicking(const QString& buttonText, const cd::PreviousCrash& previous)
{
    Outcome outcome;
    cd::DialogSeams seams;
    seams.run = [&](QMessageBox& box) {
        // The standard buttons and the details toggle have the platform's texts; Close is named by its role.
        for (QAbstractButton* button : box.buttons())
            if (box.buttonRole(button) == QMessageBox::ActionRole && !button->text().endsWith(QStringLiteral("Details...")))
                outcome.buttons << button->text();
        if (box.button(QMessageBox::Close) != nullptr)
            outcome.buttons << QStringLiteral("(Close)");
        // All texts are read before any click, while the box is still as the user would first see
        // it.
        outcome.title = box.windowTitle();
        outcome.text = box.text();
        outcome.information = box.informativeText();
        outcome.detail = box.detailedText();
        outcome.icon = box.icon();
        outcome.format = box.textFormat();
        for (QAbstractButton* button : box.buttons())
            if (button->text() == buttonText || (buttonText.isEmpty() && box.buttonRole(button) == QMessageBox::RejectRole))
                button->click();
    };
    seams.openUrl = [&](const QUrl& url) { outcome.opened << url; };
    cd::showPreviousCrashDialog(previous, nullptr, seams);
    return outcome;
}

}

TEST(PreviousCrashDialog, ShowsTheReportWithItsPathsAndButtons)
{
    const Outcome outcome = clicking(QString(), withDump);
    EXPECT_EQ(outcome.title, QStringLiteral("Previous Tesk Rivare crash"));
    EXPECT_EQ(outcome.text, QStringLiteral("The previous session ended unexpectedly. A diagnostic report has been saved."));
    EXPECT_EQ(outcome.information, QStringLiteral("Report: /data/crash-reports/crash-1.txt\n"
                                                  "Windows minidump: /data/crash-reports/crash-1.dmp"));
    EXPECT_EQ(outcome.detail, withDump.report);
    EXPECT_EQ(outcome.icon, QMessageBox::Warning);
    EXPECT_EQ(outcome.format, Qt::PlainText);
    EXPECT_EQ(outcome.buttons, (QStringList{QStringLiteral("Copy Report"), QStringLiteral("Open Report Folder"),
                                            QStringLiteral("(Close)")}));
    EXPECT_TRUE(outcome.opened.isEmpty());

    // Without a dump path the minidump line is left out altogether, along with the line break
    // before it.
    const Outcome noDump = clicking(QString(), {withDump.report, withDump.reportPath, QString()});
    EXPECT_EQ(noDump.information, QStringLiteral("Report: /data/crash-reports/crash-1.txt"));
}

TEST(PreviousCrashDialog, CopyPutsTheReportOnTheClipboardAndOpenShowsTheFolder)
{
    // Cleared first, so that text left by an earlier test cannot make this one pass.
    QApplication::clipboard()->clear();
    clicking(QStringLiteral("Copy Report"), withDump);
    EXPECT_EQ(QApplication::clipboard()->text(), withDump.report);

    const Outcome opened = clicking(QStringLiteral("Open Report Folder"), withDump);
    // The URL is that of the folder, without the name of the report file.
    EXPECT_EQ(opened.opened, (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/data/crash-reports"))}));
}
