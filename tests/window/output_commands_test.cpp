// Score information, page setup, printing and the page exports through the window, every dialog answered by a
// script as a user would; exported files read back by tools that owe nothing to our code.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>

#include <functional>
#include <memory>

#include "common/corpus_folder.h"
#include "common/modal_script.h"
#include "common/poppler.h"
#include "dialogs/ascii_export_dialog.h"
#include "dialogs/score_information_dialog.h"
#include "export/ascii_tab.h"
#include "formats/gp/read_score.h"
#include "model/score.h"
#include "model/score_builder.h"
#include "view/score_page.h"
#include "view/score_scroll_area.h"
#include "window/main_window.h"
#include "window/quiet_window.h"

namespace {

using tesk::Json;
using tesk::testing::widgetNamed;

// Drives a real window without a user. `run` triggers a menu action, the modal runner hands the
// dialogs it opens to the script built in `SetUp`, and the script notes them in `seen` and answers
// them. A test sets `answer` and `target` before calling `run`, since the dialog has come and gone
// by the time `run` returns. `folder` and `messages` are declared before `window`, so they outlive
// it.
struct OutputCommands : ::testing::Test {
    QTemporaryDir folder;
    // Box texts collected by the quiet window, title first, as in "Print! Could not start printing
    // or PDF export."; an empty list means that nothing was reported.
    QStringList messages;
    std::unique_ptr<MainWindow> window;
    // What the script does with each dialog; file dialogs get `target`.
    std::function<void(QDialog&)> answer = [](QDialog& dialog) { dialog.reject(); };
    QString target;
    QStringList seen;

    void SetUp() override
    {
        // The settings file lies in this test's own temporary folder, so settings saved by one
        // test cannot reach another.
        window = tesk::testing::quietWindow(folder.filePath("TeskRivare.ini"), messages);
        // Tests assign `answer` and `target` after this call, so the script has to work on the
        // members themselves and not on their values at this moment.
        window->modalRunner.setScript(tesk::testing::fileAnsweringScript(seen, target, answer));
    }

    // Installs the score directly instead of through the open command, so no file dialog gets into
    // `seen`. Events are processed so that work queued by the install is done before the test goes
    // on.
    void open(const QString& corpusFile)
    {
        window->installScore(std::make_shared<tesk::Score>(tesk::gp::readFile(corpusFolder() + "/" + corpusFile)), true);
        QCoreApplication::processEvents();
    }

    // Triggering a disabled action does nothing, so the enabled check keeps a command that never
    // ran from looking like one without effect. A failed assertion leaves this helper only; the
    // calling test continues.
    void run(const char* id)
    {
        QAction* action = window->actions.value(QLatin1String(id));
        ASSERT_NE(action, nullptr) << id;
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
    }

    // The whole document as text, so a before and after comparison also notices changes in fields
    // that the test does not name.
    std::string documentBytes() const { return window->score->document.dump(); }
};

TEST_F(OutputCommands, ScoreInformationIsOneUndoStepThatGivesTheBytesBack)
{
    open("gp5/Key.gp5");
    const std::string before = documentBytes();
    const int steps = window->undoStack.index;
    answer = [](QDialog& dialog) {
        widgetNamed<QLineEdit>(dialog, "Info_title").setText("Renamed");
        widgetNamed<QPlainTextEdit>(dialog, "Info_notice").setPlainText("first\nsecond");
        widgetNamed<QPlainTextEdit>(dialog, "LyricsLine_1").setPlainText("sing a song");
        tesk::testing::press(dialog, QDialogButtonBox::Ok);
    };
    run("File_ScoreInformation");
    // Title, notice and lyrics change in three different widgets, yet the index may rise by just
    // one; a step per field would give `steps + 3`.
    ASSERT_EQ(window->undoStack.index, steps + 1) << messages.join('\n').toStdString();
    EXPECT_EQ(window->score->title, "Renamed");
    // The notice is stored as one array element per line, so the text with one line break becomes
    // two strings.
    EXPECT_EQ(window->score->document["song"]["notice"], (Json{"first", "second"}));
    window->undoStack.undo();
    EXPECT_EQ(documentBytes(), before);

    // OK without a change adds nothing.
    answer = [](QDialog& dialog) { tesk::testing::press(dialog, QDialogButtonBox::Ok); };
    run("File_ScoreInformation");
    // The undo above brought the index back to `steps`; recording even an empty step would make it
    // `steps + 1`.
    EXPECT_EQ(window->undoStack.index, steps);
    EXPECT_EQ(documentBytes(), before);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(OutputCommands, PageSetupPreviewsWhileOpenAndCancelRestoresPagesAndScroll)
{
    tesk::testing::ScoreBuilder builder;
    // 120 bars fill more than one page and make the view scrollable; without that, restoring the
    // scroll position would prove nothing.
    for (int bar = 0; bar < 120; ++bar)
        builder.bar().beats(4, tesk::testing::beat(tesk::testing::duration(4), {tesk::testing::note(2, bar % 12)}));
    window->installScore(std::make_shared<tesk::Score>(builder.take()), true);
    window->resize(1100, 800);
    window->show();
    QCoreApplication::processEvents();
    // Lays the pages out now, so that the rectangles kept for comparison are current ones.
    window->scorePage->relayout(false);
    const std::vector<QRectF> pages = window->scorePage->pages;
    ASSERT_GT(pages.size(), 1u);
    window->scrollArea->verticalScrollBar()->setValue(300);
    // Read back instead of assuming 300, because a scroll bar limits the value to its range.
    const int scroll = window->scrollArea->verticalScrollBar()->value();
    const int steps = window->undoStack.index;
    std::vector<QRectF> previewed;
    answer = [&](QDialog& dialog) {
        auto& information = dynamic_cast<ScoreInformationDialog&>(dialog);
        // Page setup is a tab of the score information dialog; the command has to open that dialog
        // with this tab in front.
        EXPECT_EQ(information.tabs()->currentWidget(), static_cast<QWidget*>(information.pageSetupTab()));
        tesk::testing::choose(dialog, "PageFormat", "Letter");
        tesk::testing::choose(dialog, "PageOrientation", "Landscape");
        // Lets the preview's queued work run, then copies the pages while the dialog is still
        // open, since rejecting it puts the old ones back.
        QCoreApplication::processEvents();
        previewed = window->scorePage->pages;
        // Moves the view away from the remembered position, so that the check after Cancel can
        // pass only if the position is really restored.
        window->scrollArea->verticalScrollBar()->setValue(0);
        dialog.reject();
    };
    run("File_PageSetup");
    ASSERT_FALSE(previewed.empty());
    EXPECT_GT(previewed.front().width(), previewed.front().height()) << "landscape pages while open";
    EXPECT_EQ(window->scorePage->pages, pages);
    EXPECT_EQ(window->scrollArea->verticalScrollBar()->value(), scroll);
    EXPECT_EQ(window->undoStack.index, steps);
    // The page must show the window's own score again, not one made for the preview.
    EXPECT_EQ(window->scorePage->score, window->score);
}

TEST_F(OutputCommands, PageSetupAcceptedIsOneStepAndBadMarginsRefuse)
{
    open("gp5/Key.gp5");
    const int steps = window->undoStack.index;
    bool refused = false;
    answer = [&](QDialog& dialog) {
        // One dialog gets both attempts: OK with 900 must leave it unaccepted, then OK with 20
        // closes it. The refused attempt must add no step, so the index rises by one in all.
        widgetNamed<QSpinBox>(dialog, "Margin_left").setValue(900);
        tesk::testing::press(dialog, QDialogButtonBox::Ok);
        refused = dialog.result() != QDialog::Accepted;
        widgetNamed<QSpinBox>(dialog, "Margin_left").setValue(20);
        tesk::testing::press(dialog, QDialogButtonBox::Ok);
    };
    run("File_PageSetup");
    EXPECT_TRUE(refused);
    ASSERT_EQ(window->undoStack.index, steps + 1);
    EXPECT_EQ(window->score->document["song"]["pageSetup"]["pageMargin"]["left"], 20);
}

TEST_F(OutputCommands, PageSetupStopsPlaybackAndScoreInformationDoesNot)
{
    open("gp5/Key.gp5");
    // The commands are disabled while playing; the window's own callers still reach the dialog then.
    long long shownDuringDialog = 0;
    answer = [&](QDialog& dialog) {
        shownDuringDialog = window->scorePage->playbackTick;
        dialog.reject();
    };
    // Setting the tick stands in for running playback. It is not set again between the two calls,
    // so the -1 seen in the second dialog can come only from opening page setup.
    window->scorePage->playbackTick = 960;
    window->scoreInformation(false);
    EXPECT_EQ(shownDuringDialog, 960);
    window->scoreInformation(true);
    EXPECT_EQ(shownDuringDialog, -1);
}

TEST_F(OutputCommands, DefaultSetupReachesTheNextNewScore)
{
    open("gp5/Key.gp5");
    answer = [](QDialog& dialog) {
        tesk::testing::choose(dialog, "PageFormat", "Letter");
        widgetNamed<QPushButton>(dialog, "SaveDefaultSetup").click();
        // The dialog is cancelled after the default is saved, so the default has to be stored by
        // the button itself and not by OK.
        dialog.reject();
    };
    run("File_PageSetup");
    run("File_New");
    // Letter paper in whole millimetres, 216 by 279, coming from the saved default and not from
    // the score that was open before.
    EXPECT_EQ(window->score->document["song"]["pageSetup"]["pageSize"]["x"], 216);
    EXPECT_EQ(window->score->document["song"]["pageSetup"]["pageSize"]["y"], 279);
}

TEST_F(OutputCommands, PdfExportWritesThePrintPagesOnTheScoresPaper)
{
    open("gp5/001_Funky_Guy.gp5");
    target = folder.filePath("out.pdf");
    run("File_Export_PDF");
    ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(window->statusBar()->currentMessage(), "Export complete: " + target);
    // Builds the print layout for the same track again, giving the page count the PDF has to
    // match.
    const auto page = window->createPrintPage(window->scorePage->currentTrack, true);
    EXPECT_EQ(tesk::testing::pdfInfo(target, "Pages").toInt(), static_cast<int>(page->pages.size()));
    EXPECT_TRUE(tesk::testing::pdfInfo(target, "Page size").endsWith("(A4)"));
    EXPECT_TRUE(tesk::testing::pdfText(target).contains(QString::fromStdString(window->score->title)));
    // Leaves a picture of the first page beside the test program for viewing; no expectation here
    // reads it.
    tesk::testing::poppler("pdftoppm", {"-png", "-r", "50", "-f", "1", "-l", "1", target,
                                        QCoreApplication::applicationDirPath() + "/window_pdf_export"});
}

TEST_F(OutputCommands, PdfExportToAFolderFailsInABoxNamedAfterTheExport)
{
    open("gp5/Key.gp5");
    // A folder already bears the chosen name, so opening it for writing fails whatever rights the
    // user has.
    QDir(folder.path()).mkdir("sub.pdf");
    target = folder.filePath("sub.pdf");
    // Cleared first, so that the last check sees only what this export writes to the status bar.
    window->statusBar()->clearMessage();
    run("File_Export_PDF");
    EXPECT_EQ(messages, QStringList{"PDF export! Could not write the PDF export to \"" + target
                                    + "\": Filename refers to a directory."});
    EXPECT_FALSE(window->statusBar()->currentMessage().startsWith("Export complete"));
}

TEST_F(OutputCommands, PngExportOfOnePageWritesTheChosenFile)
{
    open("gp5/Key.gp5");
    // The case rests on the score filling a single page, so this is checked before the export.
    ASSERT_EQ(window->createPrintPage(0, false)->pages.size(), 1u);
    target = folder.filePath("key.png");
    run("File_Export_PNG");
    EXPECT_TRUE(QFile::exists(target)) << messages.join('\n').toStdString();
    // Listing the folder also catches additional page files that an existence check would miss.
    EXPECT_EQ(QDir(folder.path()).entryList({"*.png"}), QStringList{"key.png"});
}

TEST_F(OutputCommands, PrintPreviewDrawsEveryPage)
{
    open("gp5/001_Funky_Guy.gp5");
    int previewPages = -1;
    answer = [&](QDialog& dialog) {
        auto* preview = dialog.findChild<QPrintPreviewWidget*>();
        ASSERT_NE(preview, nullptr);
        // Redraws the preview before counting, so the count belongs to finished pages. The
        // starting value of -1 cannot pass for a real count if this answer never runs.
        preview->updatePreview();
        previewPages = preview->pageCount();
        dialog.reject();
    };
    run("File_PrintPreview");
    EXPECT_EQ(seen.last(), "PrintPreviewDialog");
    EXPECT_EQ(previewPages, static_cast<int>(window->createPrintPage(0, true)->pages.size()));
    run("File_Print");
    EXPECT_EQ(seen.last(), "PrintDialog");
    answer = [](QDialog& dialog) { dialog.reject(); };
    run("File_PrintSetup");
    EXPECT_EQ(seen.last(), "PrintSetupDialog");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// The preview asks for its pages again at every redraw; a request whose painting fails shows the failure once per
// preview run, and the preview and the window go on.
TEST_F(OutputCommands, PrintPreviewShowsAFailedPaintRequestOncePerRun)
{
    open("gp5/001_Funky_Guy.gp5");
    const std::string before = documentBytes();
    const QString failure = QStringLiteral("Print! Could not start printing or PDF export.");
    int previewPages = -1;
    QStringList afterRequests;
    answer = [&](QDialog& dialog) {
        auto* preview = dialog.findChild<QPrintPreviewWidget*>();
        ASSERT_NE(preview, nullptr);
        // A printer whose painter cannot begin: its file lies in a folder that does not exist.
        QPrinter unwritable(QPrinter::HighResolution);
        unwritable.setOutputFormat(QPrinter::PdfFormat);
        unwritable.setOutputFileName(folder.filePath("missing/preview.pdf"));
        auto& printDialog = dynamic_cast<QPrintPreviewDialog&>(dialog);
        // Two failing requests within one run must give one message. The list is copied right
        // after them, before the preview redraws on its own printer, which must still produce all
        // its pages.
        Q_EMIT printDialog.paintRequested(&unwritable);
        Q_EMIT printDialog.paintRequested(&unwritable);
        afterRequests = messages;
        preview->updatePreview();
        previewPages = preview->pageCount();
        dialog.reject();
    };
    run("File_PrintPreview");
    EXPECT_EQ(afterRequests, QStringList{failure});
    EXPECT_EQ(previewPages, static_cast<int>(window->createPrintPage(0, true)->pages.size()));
    // The failed request must not create the folder it could not write to.
    EXPECT_FALSE(QDir(folder.filePath("missing")).exists());
    run("File_Print");
    EXPECT_EQ(messages, (QStringList{failure, failure})) << "told again in the next run";
    EXPECT_EQ(documentBytes(), before);
}

TEST_F(OutputCommands, AsciiExportWritesThePreview)
{
    open("gp5/001_Funky_Guy.gp5");
    QString shown;
    // The target has no suffix, and the file is then looked for as "funky.txt", so the export has
    // to add the ending.
    target = folder.filePath("funky");
    answer = [&](QDialog& dialog) {
        shown = widgetNamed<QPlainTextEdit>(dialog, "AsciiPreview").toPlainText();
        tesk::testing::press(dialog, QDialogButtonBox::Save);
    };
    run("File_Export_ASCII");
    QFile file(folder.filePath("funky.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << messages.join('\n').toStdString();
    EXPECT_EQ(QString::fromUtf8(file.readAll()), shown);
    // Rendering directly with 80 and false has to give the same text, which ties the options the
    // dialog opens with to these arguments.
    EXPECT_EQ(shown, tesk::asciiTab::render(window->score->document["song"], window->scorePage->currentTrack, 80, false));
    QFile::copy(folder.filePath("funky.txt"), QCoreApplication::applicationDirPath() + "/window_ascii_export.txt");
}

TEST_F(OutputCommands, OtherFormatsOpenTheirOptions)
{
    open("gp5/Key.gp5");
    QString path;
    answer = [&](QDialog& dialog) {
        path = widgetNamed<QLineEdit>(dialog, "FormatPath").text();
        dialog.reject();
    };
    // Called directly because the returned value matters here: it has to be true for the command
    // to count as handled.
    ASSERT_TRUE(window->dialogCommand("File_Export_MusicXML"));
    EXPECT_EQ(seen.last(), "File_Export_MusicXMLDialog");
    EXPECT_TRUE(path.endsWith(".musicxml"));
    // The MIDI import has a flow of its own: its file dialog, not the format options.
    ASSERT_TRUE(window->dialogCommand("File_Import_MIDI"));
    EXPECT_EQ(seen.last(), "MidiImportFileDialog");
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(OutputCommands, ResetToolbarsHidesThePanelsForGood)
{
    // A toolbar in a hidden window is never visible, so the window has to be shown or the checks
    // below would pass without proving anything.
    window->show();
    QCoreApplication::processEvents();
    window->keyboardToolbar->show();
    window->fretboardToolbar->show();
    {
        // The inner block ends the settings object before the command runs, and its destructor
        // writes the old layout to the file.
        QSettings settings(window->settingsPath, QSettings::IniFormat);
        settings.setValue("Toolbars/UpperLayout", QByteArray("old"));
    }
    run("View_ResetToolbars");
    EXPECT_FALSE(window->keyboardToolbar->isVisible());
    EXPECT_FALSE(window->fretboardToolbar->isVisible());
    EXPECT_FALSE(QSettings(window->settingsPath, QSettings::IniFormat).contains("Toolbars/UpperLayout"));
    const QString settingsPath = window->settingsPath;
    // The first window is destroyed before the second is built, so whatever it stores on closing
    // is there to be read. Assigning alone would build the new window while the old one still
    // lived. The path is copied beforehand because it belongs to the window.
    window.reset();
    window = tesk::testing::quietWindow(settingsPath, messages);
    window->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->keyboardToolbar->isVisible());
    EXPECT_FALSE(window->fretboardToolbar->isVisible());
    EXPECT_FALSE(window->percussionToolbar->isVisible());
}

}
