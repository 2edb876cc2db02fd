// The audio settings dialog: which entry it shows for the output of each port, what it stores for each entry ("@none"
// for the entry without an output), the delay's range and step, and the sample note only on a real output.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <optional>
#include <vector>

#include "common/modal_script.h"
#include "dialogs/audio/audio_settings_dialog.h"
#include "dialogs/modal_runner.h"

namespace {

using tesk::dialogs::AudioOutput;
using tesk::dialogs::AudioSettings;
using tesk::dialogs::PortOutputs;
using tesk::testing::widgetNamed;

// Port 1 as given, the others without an output.
PortOutputs firstPort(const char* device, int delayMs = 0)
{
    // The delay goes in as given, even outside the dialog's range, so a test can start from 900 ms
    // and see what the dialog makes of it.
    return {{{device, delayMs}, {"@none", 0}, {"@none", 0}, {"@none", 0}}};
}

// Each entry pairs the text shown with the name stored; the two differ only for "None", stored as
// "@none". The order counts: the tests below pick entries by index 0, 1 and 2.
const QList<AudioOutput> windowOutputs = {{"Synthesizer", "Synthesizer"},
                                          {"Recording Destination 1", "Recording Destination 1"},
                                          {"None", "@none"}};

TEST(AudioSettingsDialog, ShowsTheCurrentOutputAndStoresWhatTheEntryStandsFor)
{
    // `shown` is the combo box index: a name that is not listed falls back to entry 0, which is
    // then also what gets stored, and an empty list leaves -1, Qt's index for no selection.
    struct Case {
        const char* name;
        QList<AudioOutput> outputs;
        const char* current;
        int shown;
        bool sampleEnabled;
        const char* stored;
    } const cases[] = {
        {"a device", windowOutputs, "Recording Destination 1", 1, true, "Recording Destination 1"},
        {"the entry without output", windowOutputs, "@none", 2, false, "@none"},
        {"a name not listed", windowOutputs, "Gone Away", 0, true, "Synthesizer"},
        {"letter case counts", windowOutputs, "recording destination 1", 0, true, "Synthesizer"},
        {"no outputs at all", {}, "Synthesizer", -1, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each port shows and stores its own entry; the others stay as they were given.
        for (std::size_t port = 0; port < 4; ++port) {
            SCOPED_TRACE(port + 1);
            // Port 1 starts on the synthesizer, so when a later port is under test there is a
            // neighbour with an output that must come through unchanged.
            PortOutputs ports = firstPort("Synthesizer");
            ports[port].device = QLatin1String(c.current);
            AudioSettings dialog(c.outputs, ports, [](int) {}, nullptr);
            // Port 1's widgets carry no number: "AudioOutput", then "AudioOutput2" to
            // "AudioOutput4".
            const QString suffix = port == 0 ? QString() : QString::number(port + 1);
            EXPECT_EQ(widgetNamed<QComboBox>(dialog, "AudioOutput" + suffix).currentIndex(), c.shown);
            EXPECT_EQ(widgetNamed<QPushButton>(dialog, "AudioSample" + suffix).isEnabled(), c.sampleEnabled);
            // Only the port under test may differ from what was given. With "Gone Away" on port 3,
            // the ports go in as Synthesizer, @none, Gone Away, @none and come back as
            // Synthesizer, @none, Synthesizer, @none.
            PortOutputs stored = ports;
            stored[port].device = QLatin1String(c.stored);
            // Without entries no combo box has anything to store, so all four names come back
            // empty, not just that of the port under test.
            if (c.outputs.isEmpty())
                for (auto& other : stored)
                    other.device.clear();
            EXPECT_EQ(dialog.chosenPorts(), stored);
        }
    }
}

// The clicks go to the first port with an output; the dialog says which, and that they are not heard when no port
// has one, following the choices as the user makes them.
TEST(AudioSettingsDialog, SaysWhichPortTheClicksUseAsThePortsChange)
{
    AudioSettings dialog(windowOutputs, firstPort("Synthesizer"), [](int) {}, nullptr);
    // The reference is kept through all the steps, so the dialog has to change the text of this
    // same label.
    const QLabel& clicks = widgetNamed<QLabel>(dialog, "AudioClickPort");
    EXPECT_EQ(clicks.text(), QStringLiteral("Metronome and count-in: port 1 (Synthesizer)"));
    // The steps build on each other: each starts from the ports the one before left. Port 2 takes
    // the clicks over from port 3 because it comes first, not because it was set last.
    const struct {
        const char* name;
        int port;     // 1-4
        int entry;    // of windowOutputs: 0 the synthesizer, 1 the destination, 2 none
        const char* text;
    } steps[] = {
        {"port 1 set to none: nothing left", 1, 2, "Metronome and count-in: port 1, no output (not heard)"},
        {"port 3 given the destination", 3, 1, "Metronome and count-in: port 3 (Recording Destination 1)"},
        {"port 2 given the synthesizer, before port 3", 2, 0, "Metronome and count-in: port 2 (Synthesizer)"},
        {"port 1 back on the destination", 1, 1, "Metronome and count-in: port 1 (Recording Destination 1)"},
    };
    for (const auto& step : steps) {
        const QString suffix = step.port == 1 ? QString() : QString::number(step.port);
        widgetNamed<QComboBox>(dialog, "AudioOutput" + suffix).setCurrentIndex(step.entry);
        EXPECT_EQ(clicks.text(), QLatin1String(step.text)) << step.name;
    }
}

TEST(AudioSettingsDialog, DelayStepsByTenWithinHalfASecondEachWay)
{
    // Stored delays beyond the range are pulled to its nearer end: 900 becomes 500 and -700
    // becomes -500.
    struct Case {
        int stored;
        int shown;
    } const cases[] = {{0, 0}, {250, 250}, {-500, -500}, {900, 500}, {-700, -500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        AudioSettings dialog(windowOutputs, firstPort("@none", c.stored), [](int) {}, nullptr);
        auto& delay = widgetNamed<QSpinBox>(dialog, "AudioDelay");
        EXPECT_EQ(delay.value(), c.shown);
        // The limited value is also what the dialog gives back, though nobody touched the box.
        EXPECT_EQ(dialog.chosenPorts()[0].delayMs, c.shown);
        EXPECT_EQ(delay.singleStep(), 10);
        EXPECT_EQ(delay.suffix(), " ms");
        delay.stepUp();
        // A step up from 500 stays at 500, while -500 goes to -490.
        EXPECT_EQ(delay.value(), std::min(c.shown + 10, 500));
    }
}

TEST(AudioSettingsDialog, PlaySampleNamesTheChosenEntryAndNothingWithoutAnOutput)
{
    // Declared before the dialog, whose callback holds a reference to it, so that it outlives the
    // dialog.
    std::vector<int> played;
    AudioSettings dialog(windowOutputs, firstPort("Synthesizer"), [&played](int index) { played.push_back(index); },
                         nullptr);
    auto& device = widgetNamed<QComboBox>(dialog, "AudioOutput");
    auto& sample = widgetNamed<QPushButton>(dialog, "AudioSample");
    sample.click();
    device.setCurrentIndex(1);
    sample.click();
    sample.click();
    device.setCurrentIndex(2);
    EXPECT_FALSE(sample.isEnabled());
    // Qt ignores click() on a disabled button, so this one never reaches the callback.
    sample.click();
    // Even a button enabled by mistake plays nothing on the entry without an output.
    sample.setEnabled(true);
    sample.click();
    // One click on entry 0 and two on entry 1; neither click on entry 2 left a trace.
    EXPECT_EQ(played, (std::vector<int>{0, 1, 1}));
    device.setCurrentIndex(0);
    EXPECT_TRUE(sample.isEnabled());

    // Port 3's own button plays its own entry.
    auto& third = widgetNamed<QComboBox>(dialog, "AudioOutput3");
    auto& thirdSample = widgetNamed<QPushButton>(dialog, "AudioSample3");
    EXPECT_FALSE(thirdSample.isEnabled()) << "port 3 has no output";
    third.setCurrentIndex(1);
    thirdSample.click();
    // The callback gets the index of the entry, not the number of the port: port 3 adds a 1.
    EXPECT_EQ(played, (std::vector<int>{0, 1, 1, 1}));
}

TEST(AudioSettingsDialog, SaysWhatTheLiveInputDoesNowAndWhereItIsChosen)
{
    // The first case names a device although the input is off: the switch decides, and the box
    // still shows "None".
    struct Case {
        const char* name;
        tesk::dialogs::LiveInput input;
        const char* says;
        const char* shown;
    } const cases[] = {
        {"off", {false, "Keystation 49"}, "Live MIDI note input is off.", "None"},
        {"on with a device", {true, "Keystation 49"}, "Notes played on Keystation 49 are entered at the cursor.",
         "Keystation 49"},
        {"on without a device", {true, ""}, "Live MIDI note input is on, but no input device is chosen.", "None"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioSettings dialog(windowOutputs, firstPort("@none"), [](int) {}, nullptr, c.input);
        const QString text = widgetNamed<QLabel>(dialog, "AudioInputState").text();
        // Only the start and the end of the text are fixed; the wording between them is free.
        EXPECT_TRUE(text.startsWith(QLatin1String(c.says))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("set in Settings \u25b8 MIDI Inputs."))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("not available")));
        const auto& device = widgetNamed<QComboBox>(dialog, "AudioInput");
        EXPECT_EQ(device.currentText().toStdString(), c.shown);
        // The box only displays the device, so it is disabled in all three cases, even with the
        // input on.
        EXPECT_FALSE(device.isEnabled());
    }
}

TEST(AudioSettingsDialog, OnlyAnAcceptedDialogGivesItsChoice)
{
    // The script has to be set before the call that opens the dialog, and the button it presses
    // last decides whether a choice comes back.
    tesk::dialogs::ModalRunner runner;
    runner.setScript([](QDialog& dialog) {
        // Entries are chosen by the text shown, "None", while the result below holds the stored
        // name, "@none".
        tesk::testing::choose(dialog, "AudioOutput", "None");
        widgetNamed<QSpinBox>(dialog, "AudioDelay").setValue(-120);
        tesk::testing::choose(dialog, "AudioOutput4", "Recording Destination 1");
        widgetNamed<QSpinBox>(dialog, "AudioDelay4").setValue(50);
        tesk::testing::press(dialog, QDialogButtonBox::Ok);
    });
    const auto accepted =
        tesk::dialogs::chooseAudioSettings(runner, windowOutputs, firstPort("Synthesizer", 30), {}, nullptr);
    ASSERT_TRUE(accepted.has_value());
    // Port 1 keeps its new delay even without an output, and ports 2 and 3, which the script left
    // alone, come back as given.
    EXPECT_EQ(*accepted, (PortOutputs{{{"@none", -120}, {"@none", 0}, {"@none", 0}, {"Recording Destination 1", 50}}}));

    runner.setScript([](QDialog& dialog) {
        // The choice really changes before Cancel, so the empty result shows that the change was
        // dropped.
        tesk::testing::choose(dialog, "AudioOutput", "Recording Destination 1");
        tesk::testing::press(dialog, QDialogButtonBox::Cancel);
    });
    EXPECT_FALSE(
        tesk::dialogs::chooseAudioSettings(runner, windowOutputs, firstPort("Synthesizer", 30), {}, nullptr).has_value());
}

}
