// Pictures of the "Import MIDI" dialog in the light and dark themes at 100 % and 200 %, written beside the test
// binary for a look by eye: tracks that fit, a drum track, a track below its tuning and one no tuning of the
// library holds (red dots, their reasons and the offers to tune its strings or leave it out) and an empty
// conductor track; with checks that the ink shows against the ground and that no text is wider than its widget.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "dialogs/midi_import_dialog.h"
#include "formats/midi/import_rows.h"
#include "formats/midi/midi_import.h"
#include "model/defaults.h"
#include "tests/window/dialog_pictures.h"
#include "tests/window/window_test_app.h"
#include "window/interface/theme.h"

namespace {

tesk::midiImport::MidiTrack pictureMidiTrack(const QString& name, int channel, int program, std::vector<int> pitches)
{
    tesk::midiImport::MidiTrack track;
    track.name = name;
    track.channel = channel;
    track.program = program;
    for (int pitch : pitches) {
        const int start = int(track.notes.size()) * 480;
        track.notes.push_back({start, start + 480, pitch, 90, channel, int(track.notes.size())});
    }
    return track;
}

TEST(MidiImportPictures, TheImportDialogIsLegibleInBothThemesAndNothingIsClipped)
{
    tesk::testing::windowApplication();
    qApp->setStyleSheet(QString());
    const QPalette applicationPalette = qApp->palette();
    QTemporaryDir settingsFolder;
    const QString settings = settingsFolder.filePath(QStringLiteral("TeskRivare.ini"));
    tesk::dialogs::PortPatchNames names;
    for (QStringList& port : names)
        for (int program = 0; program < 128; ++program)
            port << QStringLiteral("Instrument %1").arg(program);
    const auto makeDialog = [&] {
        tesk::midiImport::MidiFile file;
        file.tracks.push_back(pictureMidiTrack(QStringLiteral("Tempo"), 0, 0, {}));
        file.tracks.push_back(pictureMidiTrack(QStringLiteral("Lead guitar"), 0, 29, {64, 67, 69, 71, 76}));
        file.tracks.push_back(pictureMidiTrack(QStringLiteral("Bass"), 1, 33, {40, 43, 45}));
        file.tracks.push_back(pictureMidiTrack(QStringLiteral("Drums"), tesk::midiImport::percussionSourceChannel, 0,
                                               {36, 38, 42}));
        // E0 and F#0: below every tuning of the library at the file's octave.
        file.tracks.push_back(pictureMidiTrack(QStringLiteral("Contrabass line far below the lowest string"), 2, 29, {16, 18}));
        file.tracks.push_back(pictureMidiTrack(QStringLiteral("Grand piano"), 3, 0, {21, 108}));
        return std::make_unique<tesk::dialogs::MidiImport>(std::move(file), tesk::editing::blankScore(), names,
                                                           settings, nullptr);
    };
    const std::vector<tesk::testing::DialogPicture> pictures = {{"import", makeDialog}};
    tesk::testing::checkDialogPictures(pictures, QStringLiteral("midi_"), true, [](QDialog& dialog) {
        // The rows the tuning does not hold show the failing dot, the others the fitting one.
        auto& import = dynamic_cast<tesk::dialogs::MidiImport&>(dialog);
        EXPECT_EQ((std::vector<bool>{import.rowFits(1), import.rowFits(2), import.rowFits(3), import.rowFits(4),
                                     import.rowFits(5)}),
                  (std::vector<bool>{true, true, true, false, false}));
    });
    qApp->setPalette(applicationPalette);
}

}
