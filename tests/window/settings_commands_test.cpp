// "Settings_Midi" and "Settings_Shortcuts" through the window, each dialog answered by a script as a user would:
// the sample note on the recording backend, what OK stores and Cancel keeps, the preview player stopped on close,
// shortcuts applied, stored and found again by the next window, and a settings file that cannot be written.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeySequenceEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>

#include "app/preferences.h"
#include "common/modal_script.h"
#include "model/score.h"
#include "tests/common/recording_backend.h"
#include "tests/playback/test_score.h"
#include "tests/window/event_settling.h"
#include "window/main_window.h"
#include "window/quiet_window.h"

namespace {

using tesk::testing::pumpEventsFor;
using tesk::testing::widgetNamed;
namespace recording = tesk::midi::recording;

// Each test triggers a settings command on a window, answers the dialog from code, then compares
// the preferences in memory, those read back from the settings file and the messages that reached
// the recording devices. The fixture builds the window on a file in a temporary folder and hands
// its dialogs to the answer function, so a test has to assign answer before it calls run. The
// dialog has closed by the time run returns, and results can be checked straight away. SetUp ends
// by emptying the recording, which lets tests count notes from zero.
constexpr int destinationTwo = 2;

// Packs a MIDI message with the status in the lowest byte, to compare with recorded ones: 0x90,
// 64, 95 gives 0x5F4090. Each argument must lie in 0 to 255, or its bits spill into the next byte.
std::uint32_t settingsMessage(int status, int data1, int data2)
{
    return std::uint32_t(status) | std::uint32_t(data1) << 8 | std::uint32_t(data2) << 16;
}

long noteOnsOn(int device)
{
    const auto sent = tesk::testing::sentMessages(device);
    return long(std::count_if(sent.begin(), sent.end(), tesk::testing::noteOnMessage));
}

// Members are destroyed in reverse order, so the window goes before the message list, the folder
// and the backend it was built on. The folder must also stand before settingsPath, whose
// initializer asks it for the path.
struct SettingsCommands : ::testing::Test {
    tesk::testing::RecordingBackendScope backend;
    QTemporaryDir folder;
    QString settingsPath = folder.filePath("TeskRivare.ini");
    QStringList messages;
    std::unique_ptr<MainWindow> window;
    std::function<void(QDialog&)> answer = [](QDialog& dialog) { dialog.reject(); };

    void SetUp() override
    {
        window = tesk::testing::quietWindow(settingsPath, messages);
        window->installScore(std::make_shared<tesk::Score>(tesk::testing::TestScore(1, 1).build()), true);
        // The script looks answer up when a dialog opens, so a function assigned later in the test
        // body is the one that runs.
        window->modalRunner.setScript([this](QDialog& dialog) { answer(dialog); });
        pumpEventsFor(50);
        // Whatever the start-up warm-up sent is not the sample's.
        window->previewPlayer.stop();
        // Cleared after the player has stopped, so that no start-up note is counted: the Cancel
        // test expects exactly one note-on.
        recording::clear();
    }

    // A failed ASSERT here leaves run but not the calling test. The enabled check matters because
    // trigger() on a disabled action does nothing, and the test would go on without its dialog
    // having opened.
    void run(const char* id)
    {
        QAction* action = window->actions.value(QLatin1String(id));
        ASSERT_NE(action, nullptr) << id;
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
    }

    // Plays the sample of the chosen entry and waits for its note, as a user listening before OK.
    static void listen(QDialog& dialog, const char* entry)
    {
        // The entry is chosen before the click because the sample goes to the device selected at
        // that moment. Waiting for the note is left to the caller, which needs the dialog still
        // open for it.
        tesk::testing::choose(dialog, "AudioOutput", QLatin1String(entry));
        widgetNamed<QPushButton>(dialog, "AudioSample").click();
    }
};

TEST_F(SettingsCommands, PlaySampleSendsTheNylonGuitarNoteToTheChosenDeviceAndOkStoresIt)
{
    bool heard = false;
    answer = [&heard](QDialog& dialog) {
        listen(dialog, "Recording Destination 2");
        // The wait comes before OK, since closing the dialog stops the sample. The result goes
        // into a flag that is asserted after run: an ASSERT in here would leave the script with
        // the dialog unanswered.
        heard = tesk::testing::waitForMessages(tesk::testing::noteOnMessage, 1);
        widgetNamed<QSpinBox>(dialog, "AudioDelay").setValue(40);
        tesk::testing::press(dialog, QDialogButtonBox::Ok);
    };
    run("Settings_Midi");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    ASSERT_TRUE(heard);
    const auto sent = tesk::testing::sentMessages(destinationTwo);
    // 0xC0 is a program change and 0x90 a note-on, both with 0 in the low four bits, which is
    // channel 1. Note 64 lies four semitones above middle C, 60.
    EXPECT_NE(std::find(sent.begin(), sent.end(), settingsMessage(0xC0, 24, 0)), sent.end()) << "program 24, channel 1";
    EXPECT_NE(std::find(sent.begin(), sent.end(), settingsMessage(0x90, 64, 95)), sent.end()) << "E above middle C";
    for (const int other : {0, 1})
        EXPECT_EQ(noteOnsOn(other), 0) << "device " << other;
    EXPECT_FALSE(window->previewPlayer.running()) << "closing stops the sample";

    EXPECT_EQ(window->preferences.outputDevice, "Recording Destination 2");
    EXPECT_EQ(window->preferences.outputDelays[0], 40);
    const Preferences stored = Preferences::load(settingsPath);
    EXPECT_EQ(stored.outputDevice, "Recording Destination 2");
    EXPECT_EQ(stored.outputDelays[0], 40);
    EXPECT_EQ(window->outputDeviceId(window->preferences.outputDevice), destinationTwo);
}

TEST_F(SettingsCommands, NoneStoresNoOutputAndPlaysNothing)
{
    answer = [](QDialog& dialog) {
        listen(dialog, "None");
        // Gives a note time to arrive; without this pause, the zero counts below could merely mean
        // that the check came too early.
        pumpEventsFor(300);
        tesk::testing::press(dialog, QDialogButtonBox::Ok);
    };
    run("Settings_Midi");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    for (const int device : {0, 1, 2})
        EXPECT_EQ(noteOnsOn(device), 0) << "device " << device;
    // The entry shown as "None" is stored as "@none", which outputDeviceId turns into -1, no
    // device.
    EXPECT_EQ(window->preferences.outputDevice, "@none");
    EXPECT_EQ(Preferences::load(settingsPath).outputDevice, "@none");
    EXPECT_EQ(window->outputDeviceId(window->preferences.outputDevice), -1);
}

TEST_F(SettingsCommands, CancelKeepsTheRecordAfterASampleAndStopsIt)
{
    window->preferences.outputDevice = QStringLiteral("Recording Destination 1");
    window->preferences.outputDelays[0] = -30;
    window->showOutputDevice();
    // Saved before the dialog opens, so that the file and the memory hold the same known values
    // and a write made by Cancel would show up in the comparison.
    ASSERT_TRUE(window->preferences.save(settingsPath));
    bool playing = false;
    answer = [this, &playing](QDialog& dialog) {
        EXPECT_EQ(widgetNamed<QComboBox>(dialog, "AudioOutput").currentText(), "Recording Destination 1");
        EXPECT_EQ(widgetNamed<QSpinBox>(dialog, "AudioDelay").value(), -30);
        listen(dialog, "Recording Destination 2");
        tesk::testing::waitForMessages(tesk::testing::noteOnMessage, 1);
        // Read while the dialog is open: that the player is stopped afterwards proves something
        // only if it was running here.
        playing = window->previewPlayer.running();
        widgetNamed<QSpinBox>(dialog, "AudioDelay").setValue(200);
        tesk::testing::press(dialog, QDialogButtonBox::Cancel);
    };
    run("Settings_Midi");
    EXPECT_TRUE(playing) << "the sample was still sounding when the dialog closed";
    EXPECT_FALSE(window->previewPlayer.running());
    EXPECT_EQ(noteOnsOn(destinationTwo), 1);
    EXPECT_EQ(window->preferences.outputDevice, "Recording Destination 1");
    EXPECT_EQ(window->preferences.outputDelays[0], -30);
    const Preferences stored = Preferences::load(settingsPath);
    EXPECT_EQ(stored.outputDevice, "Recording Destination 1");
    EXPECT_EQ(stored.outputDelays[0], -30);
}

TEST_F(SettingsCommands, EveryPortsOutputIsShownAndStored)
{
    // outputDevices starts at port 2, as port 1 has its own field outputDevice, while outputDelays
    // starts at port 1. So AudioOutput2 shows outputDevices[0], and AudioDelay2 shows
    // outputDelays[1], 20.
    window->preferences.outputDevices = {QStringLiteral("Recording Destination 2"), QStringLiteral("@none"),
                                         QStringLiteral("@none")};
    window->preferences.outputDelays = {0, 20, 0, 0};
    answer = [](QDialog& dialog) {
        EXPECT_EQ(widgetNamed<QComboBox>(dialog, "AudioOutput2").currentText(), "Recording Destination 2");
        EXPECT_EQ(widgetNamed<QSpinBox>(dialog, "AudioDelay2").value(), 20);
        EXPECT_EQ(widgetNamed<QComboBox>(dialog, "AudioOutput3").currentText(), "None");
        tesk::testing::choose(dialog, "AudioOutput2", "None");
        tesk::testing::choose(dialog, "AudioOutput3", "Recording Destination 1");
        widgetNamed<QSpinBox>(dialog, "AudioDelay3").setValue(70);
        tesk::testing::press(dialog, QDialogButtonBox::Ok);
    };
    run("Settings_Midi");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    const std::array<QString, 3> expected{QStringLiteral("@none"), QStringLiteral("Recording Destination 1"),
                                          QStringLiteral("@none")};
    EXPECT_EQ(window->preferences.outputDevices, expected);
    // Port 3's new delay of 70 lands at index 2. Port 2 keeps its 20 although its output is now
    // "None".
    EXPECT_EQ(window->preferences.outputDelays, (std::array<int, 4>{0, 20, 70, 0}));
    const Preferences stored = Preferences::load(settingsPath);
    EXPECT_EQ(stored.outputDevices, expected);
    EXPECT_EQ(stored.outputDelays, (std::array<int, 4>{0, 20, 70, 0}));
    EXPECT_EQ(window->outputPortDevices()[2], 1) << "port 3 plays on Recording Destination 1";
}

TEST_F(SettingsCommands, AcceptedShortcutsReachTheActionsTheFileAndTheNextWindow)
{
    QAction* open = window->actions.value("File_Open");
    ASSERT_NE(open, nullptr);
    const QKeySequence openBefore = open->shortcut();
    answer = [](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), "ShortcutsDialog");
        widgetNamed<QKeySequenceEdit>(dialog, "Shortcut_File_Open").setKeySequence(QKeySequence("Ctrl+Shift+F12"));
        // A cleared shortcut is stored as an empty value under its key and not left out, so the
        // next window also opens without one for File_Save.
        widgetNamed<QKeySequenceEdit>(dialog, "Shortcut_File_Save").clear();
        tesk::testing::press(dialog, QDialogButtonBox::Ok);
    };
    run("Settings_Shortcuts");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_NE(openBefore, QKeySequence("Ctrl+Shift+F12"));
    EXPECT_EQ(open->shortcut(), QKeySequence("Ctrl+Shift+F12"));
    EXPECT_TRUE(window->actions.value("File_Save")->shortcut().isEmpty());
    {
        // The inner block closes this QSettings before the next window reads the same file.
        QSettings stored(settingsPath, QSettings::IniFormat);
        for (QAction* action : window->actions)
            EXPECT_TRUE(stored.contains("Shortcuts/" + action->objectName())) << action->objectName().toStdString();
        EXPECT_EQ(stored.value("Shortcuts/File_Open").toString(), "Ctrl+Shift+F12");
        EXPECT_EQ(stored.value("Shortcuts/File_Save").toString(), "");
    }
    QStringList otherMessages;
    const auto next = tesk::testing::quietWindow(settingsPath, otherMessages);
    EXPECT_EQ(next->actions.value("File_Open")->shortcut(), QKeySequence("Ctrl+Shift+F12"));
    EXPECT_TRUE(next->actions.value("File_Save")->shortcut().isEmpty());
}

TEST_F(SettingsCommands, ASettingsFileThatCannotBeWrittenIsReported)
{
    // The settings file turns into a folder: nothing can be written there any more.
    ASSERT_TRUE(QFile::remove(settingsPath) || !QFile::exists(settingsPath));
    // A folder at the settings path makes opening it as a file fail, whatever the user's rights
    // are.
    ASSERT_TRUE(QDir().mkpath(settingsPath));
    const QString expected = "Menu command! Could not save preferences to " + QDir::toNativeSeparators(settingsPath);
    answer = [](QDialog& dialog) {
        // One script answers both dialogs, and only the shortcuts dialog is asked for the
        // File_Open editor.
        if (dialog.objectName() == QLatin1String("ShortcutsDialog"))
            widgetNamed<QKeySequenceEdit>(dialog, "Shortcut_File_Open").setKeySequence(QKeySequence("Ctrl+Shift+F11"));
        tesk::testing::press(dialog, QDialogButtonBox::Ok);
    };
    run("Settings_Shortcuts");
    EXPECT_EQ(messages, QStringList{expected});
    // Emptied so that the second command has to report the failure itself, again with exactly one
    // message.
    messages.clear();
    run("Settings_Midi");
    EXPECT_EQ(messages, QStringList{expected});
    EXPECT_FALSE(window->previewPlayer.running());
}

}
