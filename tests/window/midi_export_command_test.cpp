// File ▸ Export ▸ MIDI File through the window: the dialog and the save dialog answered by a script, as a user
// would, and what the written file holds read back by an independent reader.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>

#include <memory>

#include "dialogs/export_midi_dialog.h"
#include "model/score.h"
#include "tests/common/mido_reader.h"
#include "tests/common/modal_script.h"
#include "tests/formats/midi/export_fixture.h"
#include "tests/window/window_test_app.h"
#include "window/main_window.h"

namespace {

using tesk::Json;
using tesk::testing::ExportFixture;
using tesk::testing::midoMessages;

// A script answers the modal dialogs that the export command opens, so a test sets its answers
// first, triggers the menu action and then checks the window, the settings file and the written
// file. makeWindow installs the score and the script, which logs the dialog names, keeps the
// options shown and then runs exportDialog or picks target. The script reads those members when a
// dialog opens, so a test can change them between two exports on one window. It captures the
// fixture, so the window must not outlive it. The last test skips the dialogs and asks the window
// for its playback sequence.
struct MidiExportWindow : ::testing::Test {
    // Settings and exports share this folder, which is new for each test, so no stored options
    // carry over from one test to the next.
    QTemporaryDir folder;
    QStringList warnings;
    // What the script does in each dialog, by the dialog's object name.
    std::function<void(QDialog&)> exportDialog = [](QDialog& dialog) {
        tesk::testing::press(dialog, QDialogButtonBox::Ok);
    };
    // While this is empty the script rejects the save dialog, which stands for a user who cancels
    // the file choice.
    QString target;
    QStringList dialogsSeen;
    tesk::midiExport::Options shownOptions;

    QString settingsPath() const { return folder.filePath(QStringLiteral("TeskRivare.ini")); }

    std::unique_ptr<MainWindow> makeWindow(const tesk::Score& score)
    {
        tesk::testing::windowApplication();
        auto window = std::make_unique<MainWindow>(settingsPath(),
                                                   QCoreApplication::applicationDirPath() + QStringLiteral("/assets/"));
        // Fixed to light, so the result does not depend on the theme of the machine that runs the
        // test.
        window->systemDark = [] { return false; };
        // Both kinds of box land in one list, told apart by the separator: ": " for information
        // and "! " for a warning.
        window->showInformation = [this](const QString& title, const QString& text) { warnings << title + ": " + text; };
        window->showWarning = [this](const QString& title, const QString& text) { warnings << title + "! " + text; };
        window->installScore(std::make_shared<tesk::Score>(score), true);
        window->modalRunner.setScript([this](QDialog& dialog) {
            dialogsSeen << dialog.objectName();
            if (auto* midi = dynamic_cast<tesk::midiExport::ExportMidiDialog*>(&dialog)) {
                // Read before exportDialog touches the dialog, so this holds what the dialog
                // opened with and not what the script picks in it.
                shownOptions = midi->options();
                exportDialog(dialog);
            } else if (auto* files = dynamic_cast<QFileDialog*>(&dialog)) {
                if (target.isEmpty()) {
                    files->reject();
                    return;
                }
                tesk::testing::chooseFile(*files, target);
            }
        });
        return window;
    }

    static void exportMidi(MainWindow& window)
    {
        QAction* action = window.actions.value(QStringLiteral("File_Export_MIDI"));
        // A failed assertion here leaves just this helper; the calling test goes on to its own
        // checks.
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
    }

    QString storedDrumMap() const
    {
        // A separate QSettings object on the same path, so the check does not rest on a value the
        // window holds. A missing key gives an empty string.
        return QSettings(settingsPath(), QSettings::IniFormat).value(QStringLiteral("MidiExport/DrumMap")).toString();
    }
};

TEST_F(MidiExportWindow, TheCommandWritesTheScoreAndRemembersTheOptions)
{
    const auto window = makeWindow(ExportFixture::score().build());
    exportDialog = [](QDialog& dialog) {
        tesk::testing::choose(dialog, QStringLiteral("MidiExportDrumMap"), QStringLiteral("Basic Kit"));
        tesk::testing::press(dialog, QDialogButtonBox::Ok);
    };
    target = folder.filePath(QStringLiteral("out/fixture.mid"));
    // Opening a file for writing does not create its folder, so the folder must be there first.
    // Being a subfolder, it also differs from the settings folder, which makes the exportFolder
    // check below meaningful.
    QDir(folder.path()).mkpath(QStringLiteral("out"));
    // A copy by value, so a change made to the live document during the export would show in the
    // comparison.
    const Json before = window->score->document;
    exportMidi(*window);

    EXPECT_EQ(dialogsSeen, (QStringList{"ExportMidiDialog", "ExportSaveDialog"}));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("MIDI exported: ") + target);
    // The dialog is answered with the shown name "Basic Kit", while the settings keep the file
    // name with its suffix.
    EXPECT_EQ(storedDrumMap(), QStringLiteral("Basic Kit.txt"));
    EXPECT_TRUE(QSettings(settingsPath(), QSettings::IniFormat).value(QStringLiteral("MidiExport/IncludeMarkers")).toBool());
    EXPECT_EQ(window->exportFolder(), folder.filePath(QStringLiteral("out")));
    EXPECT_EQ(window->score->document, before) << "an export leaves the score as it was";

    const Json mido = tesk::testing::readWithMido(target);
    EXPECT_EQ(mido["type"], 1);
    EXPECT_EQ(mido["ticks_per_beat"], 960);
    ASSERT_EQ(mido["tracks"].size(), 3u);
    EXPECT_EQ(mido["tracks"][1]["name"], "Lead");
    // Markers are looked up in track 0, apart from the notes: "Lead" is track 1 and the kicks are
    // read from track 2.
    EXPECT_EQ(midoMessages(mido["tracks"][0], "marker").at(0)["tick"], ExportFixture::bar1);
    const auto kicks = midoMessages(mido["tracks"][2], "note_on");
    ASSERT_FALSE(kicks.empty());
    EXPECT_EQ(kicks[0]["note"], 36) << "the chosen drum map folded the kick";
    EXPECT_EQ(kicks[0]["tick"], ExportFixture::bar1);

    // The next export opens where this one went and starts from the stored options.
    target.clear();
    // With target empty this run ends at the save dialog, but the options dialog comes before it,
    // so shownOptions is filled afresh from what the first export stored.
    exportMidi(*window);
    EXPECT_EQ(shownOptions.drumMap, QStringLiteral("Basic Kit.txt"));
    // Just the folder carries over: the suggested name is "Export fixture", not the "fixture.mid"
    // chosen before.
    EXPECT_EQ(window->defaultExportPath(QStringLiteral("mid")), folder.filePath(QStringLiteral("out/Export fixture.mid")));
}

TEST_F(MidiExportWindow, WithoutStoredOptionsMarkersAreIncludedAndNothingElse)
{
    const auto window = makeWindow(ExportFixture::score().build());
    exportDialog = [](QDialog& dialog) { tesk::testing::press(dialog, QDialogButtonBox::Cancel); };
    exportMidi(*window);
    EXPECT_EQ(dialogsSeen, QStringList{"ExportMidiDialog"}) << "a cancelled dialog asks for no file";
    EXPECT_TRUE(shownOptions.includeMarkers);
    EXPECT_FALSE(shownOptions.splitUnmapped || shownOptions.alwaysCleanCC || shownOptions.alwaysShreddage ||
                 shownOptions.alwaysSplitProgramChanges);
    EXPECT_TRUE(shownOptions.drumMap.isEmpty());
    // Passes both when no settings file exists and when one exists without the key, since the
    // window may write other settings there.
    EXPECT_FALSE(QFile::exists(settingsPath()) &&
                 QSettings(settingsPath(), QSettings::IniFormat).contains(QStringLiteral("MidiExport/DrumMap")));

    // The script calls the member, not a copy of it, so the new answer applies to the window
    // already made. dialogsSeen keeps growing, which is why the next check looks at its last
    // entry.
    exportDialog = [](QDialog& dialog) { tesk::testing::press(dialog, QDialogButtonBox::Ok); };
    exportMidi(*window);
    EXPECT_EQ(dialogsSeen.last(), QStringLiteral("ExportSaveDialog"));
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty()) << "a cancelled file choice exports nothing";
}

TEST_F(MidiExportWindow, AFailedExportKeepsTheOldFileAndStoresNoOptions)
{
    tesk::testing::TestScore broken(1, 1);
    // A tempo of 5000 on the first bar makes the export fail after both dialogs were confirmed,
    // the point at which a file or options could already have been written.
    tesk::testing::TestScore::setMixChange(broken.beat(0, 0, 0, 1),
                                           tesk::testing::TestScore::mixChange({{"tempo", tesk::testing::TestScore::mixItem(5000)}}));
    const auto window = makeWindow(broken.build());
    exportDialog = [](QDialog& dialog) {
        // Ticked so that the dialog is confirmed with a changed option, whose key must then be
        // absent from the settings.
        tesk::testing::tick(dialog, QStringLiteral("MidiExportAlwaysClean"), true);
        tesk::testing::press(dialog, QDialogButtonBox::Ok);
    };
    target = folder.filePath(QStringLiteral("kept.mid"));
    {
        // The inner scope closes the file, which flushes it and releases it before the export gets
        // the same path.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the last good export");
    }
    exportMidi(*window);
    // The "!" shows that the text came through showWarning and not showInformation.
    EXPECT_EQ(warnings, QStringList{"MIDI export! Invalid playback tempo"});
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the last good export"));
    EXPECT_FALSE(QSettings(settingsPath(), QSettings::IniFormat).contains(QStringLiteral("MidiExport/AlwaysCleanCC")));
    EXPECT_FALSE(window->statusBar()->currentMessage().startsWith(QStringLiteral("MIDI exported")));
}

TEST_F(MidiExportWindow, ThePlaybackSequenceCarriesTheWindowsClicksAndCoefficient)
{
    const auto window = makeWindow(ExportFixture::score().build());
    window->preferences.metronomeNotes = {76, 77};
    window->interface.tempoCoefficient = 50;
    ASSERT_NE(window->interface.tempoCoefficientToggle, nullptr);
    // Qt ignores setChecked on something that is not checkable, so this must come before it.
    window->interface.tempoCoefficientToggle->setCheckable(true);
    window->interface.tempoCoefficientToggle->setChecked(true);
    const PlaybackSequence sequence = window->preparePlayback(true);
    EXPECT_EQ(sequence.clickAccentNote, 76);
    // The pair in the preferences is ordered: 76 is the accented click and 77 the plain one.
    EXPECT_EQ(sequence.clickNote, 77);
    ASSERT_FALSE(sequence.tempos.empty());
    EXPECT_EQ(sequence.tempos.front().bpm, 60);
    EXPECT_FALSE(sequence.loopEnabled) << "the loop is off until its dialog sets it";
    EXPECT_EQ(sequence.segments.size(), 6u) << "repeats unrolled";
    // Clicks are told from the score's notes by the track number -2, which is no index of a track.
    const bool clicks = std::any_of(sequence.events.begin(), sequence.events.end(),
                                    [](const PlaybackEvent& event) { return event.track == -2; });
    EXPECT_TRUE(clicks);
}

}
