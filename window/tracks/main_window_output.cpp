// The window's printing, page exports, score information and toolbar reset: thin shells over the print page and
// the page output of export/, and the dialogs of dialogs/, each run through the window's modal runner.
#include <QAction>
#include <QFileDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

#include <exception>
#include <memory>

#include "dialogs/ascii_export_dialog.h"
#include "dialogs/format_dialog.h"
#include "dialogs/page_setup_editor.h"
#include "dialogs/score_information_dialog.h"
#include "export/page_output.h"
#include "model/defaults.h"
#include "model/failure_text.h"
#include "model/score.h"
#include "view/score_page.h"
#include "view/score_scroll_area.h"
#include "window/files/export_files.h"
#include "window/main_window.h"

using tesk::Json;

namespace {

// A file question of an export dialog, through the window's runner so that tests answer it.
QString askOutputFile(const tesk::dialogs::ModalRunner& runner, bool opening, QWidget* parent, const QString& caption,
                      const QString& start, const QString& filter)
{
    QFileDialog dialog(parent, caption, start, filter);
    dialog.setObjectName(opening ? QStringLiteral("FormatOpenDialog") : QStringLiteral("FormatSaveDialog"));
    dialog.setAcceptMode(opening ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(opening ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Selecting the start path proposes its file name as well as its folder.
    if (!start.isEmpty())
        dialog.selectFile(start);
    // Cancelling and accepting without a file both give an empty path, which stands for no choice.
    if (runner.run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

// Goes by the end of the command id, so whatever precedes the format name does not matter: an id
// ending in "GP400" gives "gp4", and an id with none of the three endings gives "mid".
QString suffixOfFormatCommand(const QString& id)
{
    if (id.endsWith(QLatin1String("WAVE")))
        return QStringLiteral("wav");
    if (id.endsWith(QLatin1String("MusicXML")))
        return QStringLiteral("musicxml");
    if (id.endsWith(QLatin1String("GP400")))
        return QStringLiteral("gp4");
    return QStringLiteral("mid");
}

}

bool MainWindow::askToReplace(const QString& title, const QString& question)
{
    // An empty question means that nothing would be replaced, so the answer is yes without a
    // dialog.
    if (question.isEmpty())
        return true;
    QMessageBox box(QMessageBox::Question, title, question, QMessageBox::Yes | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("ReplaceFilesQuestion"));
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Replace"));
    box.setDefaultButton(QMessageBox::Cancel);
    modalRunner.run(box);
    // Only a click on the renamed Yes button counts as consent; Cancel, Escape or closing the box
    // gives false. Cancel is also the default, so pressing Enter at once replaces nothing.
    return box.clickedButton() == box.button(QMessageBox::Yes);
}

std::unique_ptr<ScorePage> MainWindow::createPrintPage(int track, bool printing)
{
    // The leading :: picks the free function; without it the name would find this method and its
    // two arguments would not fit the call's three.
    return ::createPrintPage(*scorePage, track, printing);
}

void MainWindow::printPages(QPrinter* printer, int track)
{
    // The page is built afresh for each call and freed on return, so every redraw of a preview
    // lays the score out again.
    const std::unique_ptr<ScorePage> page = createPrintPage(track, true);
    tesk::pageOutput::printPages(*page, *printer);
}

// Takes the command by its id. Each branch returns when done, and an id that matches none of them
// goes to the format dialog at the end. A score must be loaded, and at("song") throws if its
// document has no song.
void MainWindow::outputCommand(const QString& id)
{
    const int track = scorePage->currentTrack;
    const Json& song = score->document.at("song");
    if (id == QLatin1String("File_PrintSetup")) {
        // Works on the window's own printer object, so the choices made here are still there when
        // the print branch uses the same printer.
        QPageSetupDialog dialog(&printer, this);
        dialog.setObjectName(QStringLiteral("PrintSetupDialog"));
        modalRunner.run(dialog);
        return;
    }
    if (id == QLatin1String("File_Print") || id == QLatin1String("File_PrintPreview")) {
        const QPageLayout paper = tesk::pageOutput::paperLayout(song);
        // Size and margins are taken anew for each print, before the preview is built, and replace
        // those left by the setup dialog; the printer's other settings stay.
        printer.setPageSize(paper.pageSize());
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        QPrintPreviewDialog dialog(&printer, this);
        // Printing and previewing use the same kind of dialog and the same drawing code, and
        // differ only in object name, title and size.
        if (id == QLatin1String("File_Print")) {
            dialog.setObjectName(QStringLiteral("PrintDialog"));
            dialog.setWindowTitle(QStringLiteral("Print"));
            dialog.resize(1000, 750);
        } else {
            dialog.setObjectName(QStringLiteral("PrintPreviewDialog"));
            dialog.resize(900, 700);
        }
        // The preview asks again at every redraw; a failure is told once per preview, not at every redraw.
        bool reported = false;
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this, track, &reported](QPrinter* target) {
            // Qt does not support exceptions leaving a slot, so they are caught inside the handler
            // instead of by a caller of this method.
            try {
                printPages(target, track);
            } catch (const std::exception& error) {
                if (!reported) {
                    reported = true;
                    showWarning(QStringLiteral("Print"), QString::fromUtf8(error.what()));
                }
            }
        });
        modalRunner.run(dialog);
        return;
    }
    if (id == QLatin1String("File_Export_ASCII")) {
        tesk::dialogs::AsciiExport dialog(song, track, this, defaultExportPath(QStringLiteral("txt")));
        dialog.chooseFile = [this](QWidget* parent, const QString& caption, const QString& start, const QString& filter) {
            const QString path = askOutputFile(modalRunner, false, parent, caption, start, filter);
            // The path is passed on even when it is empty, so exportChosen is also called after a
            // cancelled file dialog.
            exportChosen(path);
            return path;
        };
        modalRunner.run(dialog);
        return;
    }
    if (id == QLatin1String("File_Export_PDF") || id == QLatin1String("File_Export_PNG")) {
        const bool pdf = id == QLatin1String("File_Export_PDF");
        // A failed export says so under its own name, not under the menu's.
        try {
            // The file dialog would ask about the name chosen, which a PNG export of several pages never writes:
            // the export asks about the pages it replaces instead.
            const QString path = pdf ? chooseExportFile(QStringLiteral("Export PDF"), QStringLiteral("pdf"),
                                                        QStringLiteral("PDF document (*.pdf)"))
                                     : chooseExportFile(QStringLiteral("Export PNG"), QStringLiteral("png"),
                                                        QStringLiteral("PNG image (*.png)"), false);
            if (path.isEmpty())
                return;
            // The printing flag is on for PDF and off for PNG.
            const std::unique_ptr<ScorePage> page = createPrintPage(track, pdf);
            if (pdf) {
                tesk::pageOutput::writePdf(*page, song, path);
            } else {
                // The file names depend on the number of pages, so the page has to be laid out
                // before the question can be asked. Declining returns before anything is written.
                const QStringList pages = tesk::pageOutput::pngPagePaths(path, static_cast<int>(page->pages.size()));
                if (!askToReplace(QStringLiteral("Export PNG"), tesk::exportFiles::replaceQuestion(pages)))
                    return;
                tesk::pageOutput::writePngPages(*page, path);
            }
            statusBar()->showMessage(QStringLiteral("Export complete: ") + path);
        } catch (const std::exception& error) {
            showWarning(pdf ? QStringLiteral("PDF export") : QStringLiteral("PNG export"), QString::fromUtf8(error.what()));
        }
        return;
    }
    const QAction* action = actions.value(id);
    // The dialog's title is the action's text, or the bare command id when no action is registered
    // under it.
    tesk::dialogs::FormatDialog dialog(id, action != nullptr ? action->text() : id, song, track, false, this);
    dialog.chooseFile = [this](bool opening, QWidget* parent, const QString& caption, const QString& start,
                               const QString& filter) {
        return askOutputFile(modalRunner, opening, parent, caption, start, filter);
    };
    dialog.setPath(defaultExportPath(suffixOfFormatCommand(id)));
    modalRunner.run(dialog);
}

void MainWindow::scoreInformation(bool pageSetup)
{
    if (score == nullptr || loading || saving)
        return;
    // The pages change under playback, which follows them: stop it first.
    if (pageSetup)
        stopPlayback();
    // Holding a share in the score keeps it alive while the dialog is open, even if the window
    // takes another one; song below refers into its document.
    const std::shared_ptr<tesk::Score> opening = score;
    const int scrollPosition = scrollArea->verticalScrollBar()->value();
    const Json& song = opening->document.at("song");
    bool committed = false;
    try {
        ScoreInformationDialog dialog(song, tesk::editing::blankScore().at("song"), settingsPath, this);
        if (pageSetup)
            dialog.tabs()->setCurrentWidget(dialog.pageSetupTab());
        PageSetupEditor* editor = dialog.pageSetupEditor();
        editor->showWarning = [this](const QString& title, const QString& text) { showWarning(title, text); };
        // Each edit of the page setup is shown at once on the page as a preview. The score's
        // document is not touched, so dropping the preview is enough to undo it.
        editor->changed = [this, opening](const Json& setup) {
            scorePage->setScore(opening);
            scorePage->previewPageSetup(setup);
        };
        const int answer = modalRunner.run(dialog);
        // The callback is cleared before the page is put back, so a late change from the editor
        // cannot start the preview again. The null setup then ends it.
        editor->changed = nullptr;
        scorePage->setScore(opening);
        scorePage->previewPageSetup(nullptr);
        if (answer == QDialog::Accepted) {
            // The result goes into a copy, which leaves the original for the comparison: accepting
            // the dialog without having changed anything commits nothing.
            Json document = opening->document;
            document["song"] = std::move(dialog.result);
            if (document != opening->document) {
                committed = true;
                // The cursor is read before the commit, so the selection handed over is where the
                // user stood when the dialog closed.
                const Selection cursor{scorePage->currentTrack, scorePage->cursorBar, scorePage->cursorVoice,
                                       scorePage->cursorBeat, scorePage->cursorString};
                commitDocument(pageSetup ? QStringLiteral("Page setup") : QStringLiteral("Score information"),
                               std::move(document), cursor);
            }
        } else {
            // Previews may have changed the height of the pages and with it the scroll position,
            // so cancelling returns to where the user was.
            scrollArea->verticalScrollBar()->setValue(scrollPosition);
        }
    } catch (const std::exception& error) {
        // The page shows the window's score on its own page setup again, which nothing has changed unless the
        // commit went through.
        if (!committed && (scorePage->score != score || !scorePage->previewedPageSetup.is_null())) {
            scorePage->setScore(score);
            scorePage->previewPageSetup(nullptr);
        }
        showWarning(QStringLiteral("Menu command"), tesk::failureText(error));
    }
}

void MainWindow::resetToolbars()
{
    // restoreState takes a saved state only if its version number matches, so the 0 must equal the
    // one used when defaultToolbarLayout was saved.
    toolbarHost->restoreState(defaultToolbarLayout, 0);
    QSettings settings(settingsPath, QSettings::IniFormat);
    // The settings are brought in line with the reset as well, so the former layout and the three
    // panels' visibility do not survive in the file.
    settings.setValue(QStringLiteral("Toolbars/UnifiedLayout"), defaultToolbarLayout);
    settings.remove(QStringLiteral("Toolbars/UpperLayout"));
    for (const char* key : {"Keyboard/Visible", "Fretboard/Visible", "Percussion/Visible"})
        settings.setValue(QLatin1String(key), false);
    toolbarHost->relayoutToolbars();
    // A zero timer waits until control is back in the event loop, so the lower pane is fitted
    // after pending layout work. With the window as context the call is dropped if the window is
    // destroyed first.
    QTimer::singleShot(0, this, [this] { runGuarded(QStringLiteral("Reset Toolbars"), [this] { fitLowerPane(); }); });
}
