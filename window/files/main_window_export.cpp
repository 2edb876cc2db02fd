// The window's exports: the MIDI file command, and the export folder, proposed name and save dialog that every
// export shares.
#include <QDialog>
#include <QStatusBar>

#include <exception>

#include "dialogs/export_midi_dialog.h"
#include "formats/midi/midi_export.h"
#include "model/score.h"
#include "window/files/export_files.h"
#include "window/main_window.h"

// Asks for the MIDI options first and the file second; cancelling either one ends the command with
// nothing exported.
void MainWindow::exportMidi()
{
    if (score == nullptr)
        return;
    const tesk::midiExport::Options stored = tesk::midiExport::readOptions(settingsPath);
    tesk::midiExport::ExportMidiDialog dialog(*score, stored, this, assetsDirectory);
    if (modalRunner.run(dialog) != QDialog::Accepted)
        return;
    const QString path = chooseExportFile(QStringLiteral("Export MIDI"), QStringLiteral("mid"),
                                          QStringLiteral("MIDI file (*.mid)"));
    if (path.isEmpty())
        return;
    try {
        tesk::midiExport::ExportChoices choices;
        choices.trackOptions = dialog.trackOptions();
        choices.includedTracks = dialog.includedTracks();
        choices.options = dialog.options();
        choices.drumMap = dialog.drumMap();
        tesk::midiExport::exportMidiFile(*score, choices, path);
        // Reached only when exportMidiFile did not throw, so a failed export leaves the stored
        // options as they were. The track choices and the drum map are not passed on for storing.
        tesk::midiExport::storeOptions(settingsPath, choices.options);
        statusBar()->showMessage(QStringLiteral("MIDI exported: ") + path);
    } catch (const std::exception& error) {
        showWarning(QStringLiteral("MIDI export"), QString::fromUtf8(error.what()));
    }
}

QString MainWindow::exportFolder() const
{
    // The full qualification is needed here and in the members below: the unqualified name would
    // find the member itself.
    return tesk::exportFiles::exportFolder(settingsPath, lastFolder());
}

void MainWindow::rememberExportFolder(const QString& file)
{
    tesk::exportFiles::rememberExportFolder(settingsPath, file);
}

QString MainWindow::defaultExportPath(const QString& suffix) const
{
    // currentPath is used twice: compared with exportedScorePath to pick the folder, and as the
    // source of the proposed name. The title serves only when there is no path, and is empty
    // without a score.
    const QString folder = tesk::exportFiles::startFolder(exportFolder(), currentPath, exportedScorePath);
    return tesk::exportFiles::defaultExportPath(folder, currentPath, score ? score->title : std::string(), suffix);
}

QString MainWindow::chooseExportFile(const QString& caption, const QString& suffix, const QString& filter,
                                     bool confirmOverwrite)
{
    const QString path = tesk::exportFiles::chooseExportFile(modalRunner, this, settingsPath, defaultExportPath(suffix),
                                                             caption, suffix, filter, confirmOverwrite);
    // Set as soon as a file is chosen, before anything is written, so the next proposal uses the
    // export folder even if the export then fails. Cancelling leaves it alone.
    if (!path.isEmpty())
        exportedScorePath = currentPath;
    return path;
}

// Does the same bookkeeping as chooseExportFile for a path that is already known; an empty path
// counts as cancelled and changes nothing.
void MainWindow::exportChosen(const QString& path)
{
    if (path.isEmpty())
        return;
    rememberExportFolder(path);
    // The next export of this score starts where this one went.
    exportedScorePath = currentPath;
}
