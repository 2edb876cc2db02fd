// File ▸ Import ▸ MIDI File through the window, every dialog answered by a script: the file chosen, the import
// dialog confirmed or cancelled, and the score it builds installed as one undo step.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "common/modal_script.h"
#include "common/recording_backend.h"
#include "dialogs/midi_import_dialog.h"
#include "dialogs/track/track_properties_dialog.h"
#include "model/score.h"
#include "tests/common/midi_bytes.h"
#include "window/files/new_score.h"
#include "window/main_window.h"
#include "window/quiet_window.h"

namespace {

using tesk::Json;
using tesk::testing::MidiChunk;

// The import command runs against a window whose message boxes go to a list and whose dialogs are
// answered by a script. A test writes a MIDI file, points target at it, chooses an answer and
// calls dialogCommand, then checks the score document, the undo stack, the settings and the
// messages. SetUp hands seen, target and answer to the script once, and the tests assign them
// afterwards, so the script has to work on these members themselves. The last two tests read the
// bytes sent to the recording backend instead of the imported score.
struct MidiImportCommand : ::testing::Test {
    // Declared before the window, so it is in place when the window is built and still there when
    // the window goes.
    tesk::testing::RecordingBackendScope backend;
    QTemporaryDir folder;
    QStringList messages;
    std::unique_ptr<MainWindow> window;
    QString target;
    QStringList seen;
    // Unless a test sets another answer, the import dialog is cancelled.
    std::function<void(QDialog&)> answer = [](QDialog& dialog) { dialog.reject(); };

    void SetUp() override
    {
        window = tesk::testing::quietWindow(folder.filePath("TeskRivare.ini"), messages);
        window->modalRunner.setScript(tesk::testing::fileAnsweringScript(seen, target, answer));
        // Handles the events that building the window queued, so they do not run in the middle of
        // a test.
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        // Playback stops while the window still exists. The window then goes before the members
        // that its script uses.
        window->stopPlayback();
        window.reset();
    }

    // Returns the path even when the file could not be opened, and creates no folders, so a name
    // with a subfolder needs that folder beforehand.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }

    QByteArray twoTracks()
    {
        // A tempo of 600000 microseconds per quarter is 60000000 / 600000 = 100 beats per minute.
        // The first chunk has no notes, so a test can tell source tracks from imported ones.
        return tesk::testing::midiFileBytes(1, 480,
                                            {MidiChunk().name(0, "Tempo").tempo(0, 600000).end(),
                                             MidiChunk().name(0, "Lead").program(0, 0, 27).on(0, 0, 64).off(480, 0, 64)
                                                 .on(0, 0, 67).off(960, 0, 67).end(),
                                             MidiChunk().name(0, "Bass").program(0, 1, 33).on(0, 1, 40).off(1920, 1, 40).end()});
    }
};

TEST_F(MidiImportCommand, ImportIsOneUndoStepWithoutAFile)
{
    // Set to a path so that the check for an empty one after the import proves that the import
    // cleared it.
    window->currentPath = folder.filePath("previous.gp5");
    const std::string before = window->score->document.dump();
    // Counted before the import, so the check below is about the growth by one and not about a
    // total.
    const int steps = int(window->undoStack.entries.size());
    target = writeFile("my.song.mid", twoTracks());
    answer = [](QDialog& dialog) { tesk::testing::press(dialog, QDialogButtonBox::Ok); };
    ASSERT_TRUE(window->dialogCommand("File_Import_MIDI"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(seen, QStringList({"MidiImportFileDialog", "MidiImportDialog"}));

    const Json& song = window->score->document.at("song");
    // Just the last suffix is cut from "my.song.mid"; the dot inside the name stays.
    EXPECT_EQ(song.at("title"), "my.song");
    EXPECT_EQ(song.at("tempo"), 100);
    // Three chunks give two tracks: the "Tempo" chunk has no notes and supplies the song's tempo
    // instead of a track.
    ASSERT_EQ(song.at("tracks").size(), 2u);
    EXPECT_EQ(song.at("tracks")[0].at("name"), "Lead");
    EXPECT_EQ(song.at("tracks")[1].at("strings").size(), 4u);
    EXPECT_TRUE(window->currentPath.isEmpty());
    EXPECT_TRUE(window->windowTitle().contains("my.song"));
    ASSERT_EQ(int(window->undoStack.entries.size()), steps + 1);
    EXPECT_EQ(window->undoStack.entries.back().command->text(), QStringLiteral("Import MIDI"));
    EXPECT_EQ(QSettings(window->settingsPath, QSettings::IniFormat).value("Files/ImportFolder").toString(), folder.path());

    window->undoStack.undo();
    // Comparing the dumped text covers the whole document, so a leftover field would fail as well
    // as a wrong note.
    EXPECT_EQ(window->score->document.dump(), before);
    window->undoStack.redo();
    EXPECT_EQ(window->score->document.at("song").at("title"), "my.song");
}

TEST_F(MidiImportCommand, UnsavedWorkIsAskedAboutBeforeTheImportReplacesIt)
{
    window->currentPath = folder.filePath("work.gp5");
    // No position in the stack equals -1, so the score counts as changed without an actual edit.
    window->undoStack.cleanIndex = -1;
    const std::string before = window->score->document.dump();
    QStringList asked;
    tesk::newScore::Answer answerToAsk = tesk::newScore::Answer::Cancel;
    // Captures by reference, so changing answerToAsk later switches the reply from Cancel to
    // Discard without installing a new callback.
    window->askSaveChanges = [&](const QString& name) {
        asked << name;
        return answerToAsk;
    };
    target = writeFile("song.mid", twoTracks());
    answer = [](QDialog& dialog) { tesk::testing::press(dialog, QDialogButtonBox::Ok); };

    // The command reports true even when the user cancels, so the outcome has to be read from the
    // document and the path.
    ASSERT_TRUE(window->dialogCommand("File_Import_MIDI"));
    EXPECT_EQ(asked, QStringList({"work.gp5"}));
    EXPECT_EQ(window->score->document.dump(), before);
    EXPECT_EQ(window->currentPath, folder.filePath("work.gp5"));

    answerToAsk = tesk::newScore::Answer::Discard;
    ASSERT_TRUE(window->dialogCommand("File_Import_MIDI"));
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(window->score->document.at("song").at("title"), "song");
    EXPECT_TRUE(window->currentPath.isEmpty());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(MidiImportCommand, AnEmptyFileOrOneWithoutNotesSaysSo)
{
    target = writeFile("empty.mid", QByteArray());
    ASSERT_TRUE(window->dialogCommand("File_Import_MIDI"));
    // A well-formed file this time, with a tempo but no notes. It gets a message of its own, and
    // like the empty file it stops before the import dialog.
    target = writeFile("silent.mid", tesk::testing::midiFileBytes(1, 480, {MidiChunk().name(0, "Tempo").tempo(0, 600000).end()}));
    ASSERT_TRUE(window->dialogCommand("File_Import_MIDI"));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains("The MIDI file is empty.")) << messages[0].toStdString();
    EXPECT_TRUE(messages[1].contains("The MIDI file holds no notes to import.")) << messages[1].toStdString();
    EXPECT_EQ(seen.count("MidiImportDialog"), 0);
}

TEST_F(MidiImportCommand, CancelOrAnUnreadableFileChangesNothing)
{
    const std::string before = window->score->document.dump();
    // The file dialog cancelled.
    ASSERT_TRUE(window->dialogCommand("File_Import_MIDI"));
    EXPECT_EQ(seen, QStringList({"MidiImportFileDialog"}));
    // The import dialog cancelled.
    target = writeFile("song.mid", twoTracks());
    // No answer was set in this test, so the fixture's default rejects the import dialog.
    ASSERT_TRUE(window->dialogCommand("File_Import_MIDI"));
    EXPECT_EQ(seen.last(), "MidiImportDialog");
    EXPECT_TRUE(messages.isEmpty());
    // A file that is no MIDI file: the box says why, and its folder is still remembered.
    QDir(folder.path()).mkpath("broken");
    target = writeFile("broken/text.mid", "just text");
    ASSERT_TRUE(window->dialogCommand("File_Import_MIDI"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("Not a Standard MIDI File.")) << messages[0].toStdString();
    // The folder is stored although reading the file failed, so the next import opens where the
    // user last looked.
    EXPECT_EQ(window->importFolder(), folder.filePath("broken"));
    EXPECT_EQ(window->score->document.dump(), before);
    EXPECT_TRUE(window->undoStack.entries.empty());
}

TEST_F(MidiImportCommand, TheTrackEditorsAuditionPlaysOnThePortsDevice)
{
    tesk::midi::recording::clear();
    // The 2 ends up in the low half of the status bytes (0xC2, 0x92), 33 is the program number,
    // and the list holds the pitches.
    window->auditionImport({40, 45}, 1, 2, 33, 0, false);
    // The notes are sent while the test runs on. Once both note-offs are recorded, the program
    // change and both note-ons are in the list too.
    ASSERT_TRUE(tesk::testing::waitForMessages(tesk::testing::noteOffMessage, 2));
    const std::vector<std::uint32_t> sent = tesk::testing::sentMessages();
    const auto has = [&](int status, int data1) {
        return std::any_of(sent.begin(), sent.end(), [&](std::uint32_t message) {
            return tesk::testing::statusByte(message) == status && tesk::testing::firstData(message) == data1;
        });
    };
    EXPECT_TRUE(has(0xC2, 33));
    EXPECT_TRUE(has(0x92, 40));
    EXPECT_TRUE(has(0x92, 45));
    // Nothing is played for an empty list.
    window->previewPlayer.stop();
    // Cleared after the stop, so messages sent by the stop itself do not count against the empty
    // list.
    tesk::midi::recording::clear();
    window->auditionImport({}, 1, 2, 33, 0, false);
    EXPECT_TRUE(tesk::testing::sentMessages().empty());
}

TEST_F(MidiImportCommand, ListenInTheTrackEditorPlaysTheTuningOnTheRowsOutput)
{
    target = writeFile("song.mid", twoTracks());
    // This runs nested: editTrack opens the track editor, for which the script calls the same
    // function again. There the tuning is played and the editor rejected, then control returns
    // here and the import dialog is rejected too. Row 1 is "Lead", since row 0 is the "Tempo"
    // track.
    answer = [](QDialog& dialog) {
        if (auto* import = dynamic_cast<tesk::dialogs::MidiImport*>(&dialog))
            import->editTrack(1);
        else if (auto* editor = dynamic_cast<tesk::AddTrackPropertiesDialog*>(&dialog))
            editor->playTuning();
        dialog.reject();
    };
    tesk::midi::recording::clear();
    ASSERT_TRUE(window->dialogCommand("File_Import_MIDI"));
    EXPECT_EQ(seen, QStringList({"MidiImportFileDialog", "MidiImportDialog", "AddInstrumentPropertiesDialog"}));
    // The lead's row: port 1, channel 1, its program 27, the six strings of the standard tuning one after another.
    ASSERT_TRUE(tesk::testing::waitForMessages(tesk::testing::noteOffMessage, 6));
    const std::vector<std::uint32_t> sent = tesk::testing::sentMessages();
    // A message is packed with the status in the lowest byte and the first data byte above it: 27
    // is 0x1B, so the program change on the first channel is 0x1BC0.
    EXPECT_NE(std::find(sent.begin(), sent.end(), 0xC0u | (27u << 8)), sent.end());
    std::vector<int> ons;
    for (std::uint32_t message : sent)
        if (tesk::testing::noteOnMessage(message) && tesk::testing::statusByte(message) == 0x90)
            ons.push_back(tesk::testing::firstData(message));
    // The order counts as well as the pitches: the strings sound from the highest, 64, down to the
    // lowest, 40.
    EXPECT_EQ(ons, (std::vector<int>{64, 59, 55, 50, 45, 40}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

}
