// The range tools through the window, their dialogs answered by a script as a user would: each accepted tool is
// one undo step named after it that Undo takes back byte for byte, Cancel changes nothing, a malformed song closes
// the dialog and shows one sentence in the "Menu command" box, and the scale tools still say they are not there.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "model/score.h"
#include "tests/common/modal_script.h"
#include "tests/model/score_builder.h"
#include "tests/window/quiet_window.h"
#include "window/main_window.h"

namespace {

using tesk::Json;
namespace build = tesk::testing;

// Six bars of two quarter-note E4s on string 2 fret 5 (each bar half full) in two tracks.
std::shared_ptr<tesk::Score> rangeToolScore()
{
    build::ScoreBuilder builder;
    builder.track();
    for (int bar = 0; bar < 6; ++bar) {
        builder.bar();
        for (std::size_t track = 0; track < 2; ++track)
            builder.onTrack(track).beats(2, build::beat(build::duration(4), {build::note(2, 5)}));
    }
    return std::make_shared<tesk::Score>(builder.document());
}

struct RangeToolsWindow : ::testing::Test {
    QTemporaryDir folder;
    QStringList notices;
    std::unique_ptr<MainWindow> window;

    void SetUp() override
    {
        notices.clear();
        window.reset();
        window = build::quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), notices);
        window->installScore(rangeToolScore(), true);
        window->refreshActionStates();
    }

    void run(const QString& id, std::function<void(QDialog&)> script)
    {
        window->modalRunner.setScript(std::move(script));
        window->dispatch(id, id);
        window->modalRunner.setScript({});
    }
};

void tickStringTwoAndConfirm(QDialog& dialog)
{
    if (QCheckBox* box = dialog.findChild<QCheckBox*>(QStringLiteral("AffectedString_2")))
        box->click();
    // The dynamics: "pp", which no note has yet.
    if (QComboBox* value = dialog.findChild<QComboBox*>(QStringLiteral("StringValue_2")); value != nullptr && value->count() == 8)
        value->setCurrentIndex(1);
    if (QSpinBox* first = dialog.findChild<QSpinBox*>(QStringLiteral("FirstBar")))
        first->setValue(1);
    if (QSpinBox* last = dialog.findChild<QSpinBox*>(QStringLiteral("LastBar")))
        last->setValue(6);
    build::press(dialog, QDialogButtonBox::Ok);
}

TEST_F(RangeToolsWindow, EachToolIsOneUndoStepNamedAfterIt)
{
    struct Case {
        const char* id;
        const char* label;
        std::function<bool(const Json& firstNote, const Json& bar)> changed;
    };
    const Case cases[] = {
        {"Tools_AutomaticFingerPositioning", "Automatic Finger Positioning",
         [](const Json& note, const Json&) { return note["string"] == 1; }},
        {"Tools_LetRingSetup", "Let Ring Setup", [](const Json& note, const Json&) { return note["effect"]["letRing"] == true; }},
        {"Tools_PalmMuteSetup", "Palm Mute Setup",
         [](const Json& note, const Json&) { return note["effect"]["palmMute"] == true; }},
        {"Tools_DynamicsSetup", "Dynamics Setup", [](const Json& note, const Json&) { return note["velocity"] == 31; }},
        {"Tools_CompleteBarsWithRests", "Complete bars with rests",
         [](const Json&, const Json& bar) { return bar["voices"][0]["beats"].size() == 4; }},
    };
    for (const Case& test : cases) {
        SetUp();
        const Json before = window->score->document;
        run(QLatin1String(test.id), tickStringTwoAndConfirm);
        EXPECT_TRUE(notices.isEmpty()) << test.id << ": " << notices.join(QStringLiteral("; ")).toStdString();
        ASSERT_EQ(window->undoStack.entries.size(), 1u) << test.id;
        EXPECT_EQ(window->undoStack.entries.back().command->text(), QLatin1String(test.label));
        const Json& bar = window->score->document["song"]["tracks"][0]["measures"][5];
        EXPECT_TRUE(test.changed(bar["voices"][0]["beats"][0]["notes"][0], bar)) << test.id;
        EXPECT_EQ(window->score->document["song"]["tracks"][1], before["song"]["tracks"][1]) << test.id;
        window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Undo"));
        EXPECT_EQ(window->score->document, before) << test.id;

        run(QLatin1String(test.id), [](QDialog& dialog) { dialog.reject(); });
        EXPECT_EQ(window->undoStack.index, 0) << test.id;
        EXPECT_EQ(window->score->document, before) << test.id;
    }
}

TEST_F(RangeToolsWindow, AMalformedSongShowsOneSentenceAndCommitsNothing)
{
    for (const char* id : {"Tools_AutomaticFingerPositioning", "Tools_LetRingSetup", "Tools_CompleteBarsWithRests"}) {
        SetUp();
        // What a damaged document could hold: a note whose string is text, and a bar that lost its header.
        Json& document = window->score->document;
        document["song"]["tracks"][0]["measures"][3]["voices"][0]["beats"][0]["notes"][0]["string"] = "2";
        if (id == std::string("Tools_CompleteBarsWithRests"))
            document["song"]["measureHeaders"][3].erase("timeSignature");
        const Json before = document;
        int outcome = -1;
        run(QLatin1String(id), [&](QDialog& dialog) {
            tickStringTwoAndConfirm(dialog);
            outcome = dialog.result();
        });
        // The tools' own dialogs close on the failure of their OK; bar completion fails after its dialog closed.
        EXPECT_EQ(outcome, id == std::string("Tools_CompleteBarsWithRests") ? QDialog::Accepted : QDialog::Rejected) << id;
        ASSERT_EQ(notices.size(), 1) << id << ": " << notices.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(notices[0].startsWith(QStringLiteral("Menu command! "))) << notices[0].toStdString();
        EXPECT_FALSE(notices[0].contains(QLatin1Char('\n'))) << id;
        EXPECT_EQ(window->undoStack.entries.size(), 0u) << id;
        EXPECT_EQ(window->score->document, before) << id;
    }
}

TEST_F(RangeToolsWindow, AToolWithoutADialogOpensNothingAndChangesNothing)
{
    window->actions.insert(QStringLiteral("Tools_Unbuilt"), new QAction(QStringLiteral("Unbuilt..."), window.get()));
    const auto before = window->score->document;
    bool opened = false;
    run(QStringLiteral("Tools_Unbuilt"), [&](QDialog&) { opened = true; });
    EXPECT_FALSE(opened);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].endsWith(QStringLiteral("is not implemented yet."))) << notices[0].toStdString();
    EXPECT_EQ(window->undoStack.entries.size(), 0u);
    EXPECT_EQ(window->score->document, before);
}

}
