// The scale tools through the window: the scales dialog lights its scale on the keyboard panel and stores it,
// plays it on the track's channel of its port and stops however it closes; the scale detection's choice reaches
// the panels; the modal shift is one undo step "Modal Shift" that Undo takes back byte for byte, and a failure
// inside it reaches the "Menu command" box.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

#include "dialogs/scales/scale_detection_dialog.h"
#include "dialogs/scales/scales_dialog.h"
#include "model/score.h"
#include "panels/panel_holders.h"
#include "scales/scale_library.h"
#include "tests/common/modal_script.h"
#include "tests/common/recording_backend.h"
#include "tests/playback/test_score.h"
#include "tests/window/recording_window_fixture.h"
#include "tests/window/test_window.h"
#include "window/main_window.h"

namespace {

using tesk::Json;
using tesk::testing::TestScore;
namespace recording = tesk::midi::recording;

// E minor over two bars on the first track: E long and low, the scale, and E again.
TestScore scaleScore()
{
    TestScore score(1, 2);
    Json& first = score.beat(0, 0, 0, 2);
    first["notes"][0]["string"] = 6;
    first["notes"][0]["value"] = 0;
    const int frets[] = {2, 3, 5, 7};
    for (const int fret : frets) {
        Json& beat = score.beat(0, 0, 0, 8);
        beat["notes"][0]["string"] = 6;
        beat["notes"][0]["value"] = fret;
    }
    for (const int fret : {3, 5, 7}) {
        Json& beat = score.beat(0, 1, 0, 4);
        beat["notes"][0]["string"] = 5;
        beat["notes"][0]["value"] = fret;
    }
    Json& last = score.beat(0, 1, 0, 4);
    last["notes"][0]["string"] = 4;
    last["notes"][0]["value"] = 2;
    return score;
}

std::vector<int> notesOn(int device)
{
    std::vector<int> notes;
    for (const std::uint32_t message : tesk::testing::sentMessages(device))
        if (tesk::testing::noteOnMessage(message))
            notes.push_back(tesk::testing::firstData(message));
    return notes;
}

struct ScaleToolsWindow : tesk::testing::RecordingWindowFixture {
    void SetUp() override
    {
        RecordingWindowFixture::SetUp();
        window->installScore(std::make_shared<tesk::Score>(scaleScore().build()), true);
    }

    QVariant stored(const char* key) const
    {
        return QSettings(window->settingsPath, QSettings::IniFormat).value(QLatin1String(key));
    }
};

TEST_F(ScaleToolsWindow, ScalesDialogLightsItsScaleAndClearLeavesNone)
{
    const int dorian = tesk::scaleLibrary::indexOf(QStringLiteral("Dorian Mode"));
    window->keyboardScaleRoot = 2;
    window->keyboardScaleType = dorian;
    QStringList shown;
    window->modalRunner.setScript([&](QDialog& opened) {
        auto& dialog = dynamic_cast<tesk::dialogs::Scales&>(opened);
        for (QToolButton* button : dialog.degreeButtons)
            if (button->isVisibleTo(&dialog))
                shown << button->text() + u'=' + button->property("MidiNote").toString();
        EXPECT_EQ(window->keyboardMode, 4) << "opening changes nothing";
        dialog.rootList->setCurrentRow(9);
        EXPECT_EQ(window->keyboardMode, 5);
        EXPECT_EQ(window->keyboardScaleRoot, 9);
        EXPECT_EQ(stored("Keyboard/ScaleRoot").toInt(), 9);
        tesk::testing::widgetNamed<QPushButton>(dialog, "ScaleClear").click();
        tesk::testing::widgetNamed<QPushButton>(dialog, "ScaleClose").click();
    });
    window->dispatch(QStringLiteral("Tools_Scales"), QStringLiteral("Scales"));
    EXPECT_EQ(shown, (QStringList{"D=62", "E=64", "F=65", "G=67", "A=69", "B=71", "C=72"}));
    EXPECT_EQ(window->keyboardMode, 5);
    EXPECT_EQ(window->keyboardScaleType, -1);
    EXPECT_EQ(stored("Keyboard/ScaleType").toInt(), -1);
    EXPECT_EQ(stored("Keyboard/Mode").toInt(), 5);
    ASSERT_NE(window->keyboardPanel, nullptr);
    EXPECT_EQ(window->keyboardPanel->findChild<QToolButton*>(QStringLiteral("KeyboardDisplayMode"))->text(),
              QStringLiteral("Beat & Scale"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(ScaleToolsWindow, ListenPlaysOnTheTracksChannelRestartsOnANewRootAndStopsOnClose)
{
    window->preferences.outputDevice = QStringLiteral("Recording Destination 1");
    Json document = window->score->document;
    document["song"]["tracks"][0]["channel"]["channel"] = 17;
    document["song"]["tracks"][0]["channel"]["instrument"] = -1;
    window->installScore(std::make_shared<tesk::Score>(std::move(document)), true);
    const int device = window->outputDeviceForTrack(window->score->document["song"]["tracks"][0]);
    ASSERT_GE(device, 0);
    window->keyboardScaleRoot = 0;
    window->keyboardScaleType = 0;
    window->modalRunner.setScript([&](QDialog& opened) {
        auto& dialog = dynamic_cast<tesk::dialogs::Scales&>(opened);
        dialog.listenButton->click();
        ASSERT_TRUE(tesk::testing::waitForMessages(tesk::testing::noteOnMessage, 2));
        recording::clear();
        dialog.rootList->setCurrentRow(7);
        // Notes of the old scale may still go out between the clearing and the new root on a busy machine, so the
        // test waits for the new root and then for the run to go on: once G has sounded, only G major follows
        // (C major's F would mean the old run still plays).
        const auto isNoteOn = [](int key) {
            return [key](std::uint32_t message) {
                return tesk::testing::noteOnMessage(message) && tesk::testing::firstData(message) == key;
            };
        };
        ASSERT_TRUE(tesk::testing::waitForMessages(isNoteOn(67), 1)) << "G major from its root";
        ASSERT_TRUE(tesk::testing::waitForMessages(isNoteOn(69), 1)) << "then its second degree";
        const auto notes = notesOn(device);
        const auto root = std::find(notes.begin(), notes.end(), 67);
        ASSERT_NE(root, notes.end()) << "G major from its root";
        const std::vector<int> gMajorPitchClasses{7, 9, 11, 0, 2, 4, 6};
        for (auto note = root; note != notes.end(); ++note)
            EXPECT_NE(std::find(gMajorPitchClasses.begin(), gMajorPitchClasses.end(), *note % 12),
                      gMajorPitchClasses.end())
                << "a note of G major, not " << *note;
        opened.reject();
    });
    window->dispatch(QStringLiteral("Tools_Scales"), QStringLiteral("Scales"));
    // The notes go to the track's channel of its port; stopping may reset every channel, which is not looked at.
    for (const std::uint32_t message : tesk::testing::sentMessages(device)) {
        if (tesk::testing::noteOnMessage(message) || tesk::testing::noteOffMessage(message)) {
            EXPECT_EQ(message & 0x0F, 1u) << std::hex << message;
        }
        EXPECT_NE(message & 0xF0, 0xC0u) << "no program change without an instrument";
    }
    // Escape stopped the scale: nothing more comes.
    const std::size_t heard = notesOn(device).size();
    QThread::msleep(600);
    EXPECT_EQ(notesOn(device).size(), heard);
    EXPECT_LT(heard, 6u);
}

TEST_F(ScaleToolsWindow, DetectionChoiceReachesThePanelsWithoutTheScalesDialog)
{
    int root = -1;
    int scale = -1;
    window->modalRunner.setScript([&](QDialog& opened) {
        auto& detection = dynamic_cast<tesk::dialogs::IntelligentScaleDetection&>(opened);
        ASSERT_NE(detection.results->currentItem(), nullptr);
        EXPECT_EQ(detection.results->currentItem()->text(0), QStringLiteral("E Aeolian Mode"));
        root = detection.results->currentItem()->data(0, Qt::UserRole).toInt();
        scale = detection.results->currentItem()->data(0, Qt::UserRole + 1).toInt();
        detection.setScaleButton->click();
    });
    window->dispatch(QStringLiteral("Tools_IntelligentScaleDetection"), QStringLiteral("Intelligent Scale Detection"));
    EXPECT_EQ(root, 4);
    EXPECT_EQ(window->keyboardMode, 5);
    EXPECT_EQ(window->keyboardScaleRoot, root);
    EXPECT_EQ(window->keyboardScaleType, scale);
    EXPECT_EQ(stored("Keyboard/ScaleType").toInt(), scale);
    EXPECT_EQ(stored("Keyboard/ScaleRoot").toInt(), 4);
}

TEST_F(ScaleToolsWindow, ModalShiftIsOneUndoStepAndAFailureReachesTheMenuCommandBox)
{
    const Json before = window->score->document;
    window->keyboardScaleRoot = 7;
    window->keyboardScaleType = tesk::scaleLibrary::indexOf(QStringLiteral("Major Scale"));
    QString count;
    QString question;
    window->modalRunner.setScript([&count, &question](QDialog& dialog) {
        // G major to G minor lowers the low E below the lowest string: the shift asks before it moves anything.
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            question = box->text();
            for (QAbstractButton* button : box->buttons())
                if (button->text() == QStringLiteral("Octave Shift Unplayable Notes"))
                    button->click();
            return;
        }
        count = tesk::testing::widgetNamed<QLabel>(dialog, "ModalMatchingNotes").text();
        tesk::testing::press(dialog, QDialogButtonBox::Ok);
    });
    window->dispatch(QStringLiteral("Tools_ModalShift"), QStringLiteral("Modal Shift"));
    EXPECT_EQ(count, QStringLiteral("9/9 notes matching")) << "E minor is G major's notes";
    EXPECT_TRUE(question.contains(QStringLiteral("They lie in bar\u00A01 of track 1"))) << question.toStdString();
    ASSERT_EQ(window->undoStack.entries.size(), 1u);
    EXPECT_EQ(window->undoStack.entries.back().command->text(), QStringLiteral("Modal Shift"));
    EXPECT_NE(window->score->document, before);
    window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Undo"));
    EXPECT_EQ(window->score->document.dump(), before.dump());

    // A note on a string the track does not have: the dialog says so in its count, OK fails after it closes.
    window->score->document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"][0]["string"] = 9;
    window->dispatch(QStringLiteral("Tools_ModalShift"), QStringLiteral("Modal Shift"));
    EXPECT_FALSE(count.contains(QStringLiteral("matching")));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Menu command: "))) << messages[0].toStdString();
}

}
