// File ▸ Import ▸ MIDI File: the chosen file read, its tracks chosen in the import dialog, and the score it builds
// installed as one undo step; the dialog's track editor heard on the preview player.
#include <QFileDialog>
#include <QFileInfo>

#include <exception>

#include "app/patch_library.h"
#include "dialogs/midi_import_dialog.h"
#include "editing/document_commit.h"
#include "formats/midi/import_folder.h"
#include "formats/midi/midi_file_reader.h"
#include "model/defaults.h"
#include "playback/preview/audition_sequence.h"
#include "window/main_window.h"

QString MainWindow::importFolder() const
{
    return tesk::midiImport::importFolder(settingsPath, lastFolder());
}

void MainWindow::setImportFolder(const QString& filePath)
{
    tesk::midiImport::rememberImportFolder(settingsPath, filePath);
}

void MainWindow::importMidi()
{
    QFileDialog chooser(this, QStringLiteral("Import MIDI"), importFolder(),
                        QStringLiteral("MIDI files (*.mid *.midi);;All files (*)"));
    chooser.setObjectName(QStringLiteral("MidiImportFileDialog"));
    chooser.setFileMode(QFileDialog::ExistingFile);
    if (modalRunner.run(chooser) != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    const QString path = chooser.selectedFiles().first();
    setImportFolder(path);

    tesk::midiImport::MidiFile file = tesk::midiImport::readMidiFile(tesk::midiImport::readMidiFileBytes(path));
    tesk::Json blank = tesk::editing::blankScore();
    blank["song"]["title"] = QFileInfo(path).completeBaseName().toStdString();
    tesk::dialogs::PortPatchNames portNames;
    for (std::size_t port = 0; port < portNames.size(); ++port)
        portNames[port] = tesk::patchLibrary::programNames(patchLibrary->sets, preferences.patchSets[port]);

    tesk::dialogs::MidiImport dialog(std::move(file), std::move(blank), portNames, settingsPath, this);
    dialog.runner = &modalRunner;
    dialog.audition = [this](QList<int> pitches, int port, int channel, int program, int bank, bool doubling) {
        auditionImport(pitches, port, channel, program, bank, doubling);
    };
    if (modalRunner.run(dialog) != QDialog::Accepted || dialog.result == nullptr)
        return;
    // The file path goes only once the import is on the undo stack: a refused commit leaves the open score as
    // it was, file included.
    const auto install = [this, imported = dialog.result] {
        stopPlayback();
        tesk::editing::commitScore(edits(), QStringLiteral("Import MIDI"), imported, Selection{0, 0, 0, 0, 1});
        currentPath.clear();
        updateWindowTitle();
    };
    // Unsaved work is asked about first, as opening a score does; a save it starts installs the import after.
    if (promptSaveChanges(install))
        install();
}

void MainWindow::auditionImport(const QList<int>& pitches, int port, int channel, int program, int bank,
                                bool octaveDoubling)
{
    try {
        const QString device = port <= 1 ? (port < 1 ? preferences.outputDevices[0] : preferences.outputDevice)
                                         : preferences.outputDevices[std::size_t(std::min(port, 4) - 2)];
        const int id = outputDeviceId(device);
        if (id < 0 || pitches.isEmpty())
            return;
        previewPlayer.stop();
        const std::vector<std::int32_t> list(pitches.begin(), pitches.end());
        playPreview(tesk::preview::buildAuditionSequence(list, channel, program, bank, octaveDoubling), id);
    } catch (const std::exception& error) {
        showWarning(QStringLiteral("Import MIDI"), QString::fromUtf8(error.what()));
    }
}
