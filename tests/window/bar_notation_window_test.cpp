// The bar-header, tempo, loop and marker commands through the window, their dialogs answered by a script as a user
// would: each accepted change is one undo step that Undo takes back byte for byte, Cancel changes nothing, and a
// failing commit shows its box and leaves the score as it was.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <utility>

#include "editing/document_access.h"
#include "formats/gp/presave_checks.h"
#include "model/score.h"
#include "tests/common/modal_script.h"
#include "tests/model/score_builder.h"
#include "tests/window/quiet_window.h"
#include "view/score_page.h"
#include "window/main_window.h"

namespace {

using namespace tesk::testing;
using tesk::Json;

// Eight bars: 1-6 in 4/4, 7-8 in 3/4; four quarter notes in bar 1, whose triplet feel is an imported 4; a Segno
// on bar 2, a repeat closing at bar 4 and the marker "Verse" on bar 3.
std::shared_ptr<tesk::Score> headerScore()
{
    ScoreBuilder builder;
    builder.bar().beats(4, beat(duration(4), {note(1, 5)}));
    builder.lastHeader()["tripletFeel"]["value"] = 4;
    builder.bar();
    builder.lastHeader()["direction"] = Json{{"$type", "DirectionSign"}, {"name", "Segno"}};
    builder.bar();
    Json marker = kind("Marker");
    marker["title"] = "Verse";
    builder.lastHeader()["marker"] = marker;
    builder.bar();
    builder.lastHeader()["repeatClose"] = 2;
    builder.bar().bar().bar(3, 4).bar(3, 4);
    return std::make_shared<tesk::Score>(builder.document());
}

const Json& headerAt(const MainWindow& window, int bar)
{
    return tesk::editing::headersOf(window.score->document).at(static_cast<std::size_t>(bar));
}

struct BarNotationWindow : ::testing::Test {
    QTemporaryDir folder;
    QStringList notices;
    std::unique_ptr<MainWindow> window;

    void SetUp() override
    {
        notices.clear();
        window.reset();
        window = quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), notices);
        window->installScore(headerScore(), true);
    }

    void cursorTo(int bar)
    {
        window->scorePage->cursorBar = bar;
        window->scorePage->cursorBeat = 0;
        window->syncViewsToCursor(false);
        window->refreshActionStates();
    }

    void run(const QString& id, std::function<void(QDialog&)> script)
    {
        window->modalRunner.setScript(std::move(script));
        window->dispatch(id, id);
        window->modalRunner.setScript({});
    }
};

void pressOk(QDialog& dialog)
{
    press(dialog, QDialogButtonBox::Ok);
}

TEST_F(BarNotationWindow, EachAcceptedChangeIsOneStepThatUndoTakesBackExactly)
{
    struct Case {
        const char* name;
        int bar;
        const char* id;
        std::function<void(QDialog&)> script;
        int steps;
        std::function<void(const MainWindow&)> check;
    };
    const Case cases[] = {
        {"7/8 until next change rewrites exactly the old-signature run", 2, "BarNotation_TimeSignature",
         [](QDialog& dialog) {
             widgetNamed<QComboBox>(dialog, "Numerator").setEditText("7");
             choose(dialog, "Denominator", "8");
             pressOk(dialog);
         },
         1,
         [](const MainWindow& w) {
             for (int bar = 0; bar < 8; ++bar) {
                 const Json& signature = headerAt(w, bar).at("timeSignature");
                 const bool changed = bar >= 2 && bar <= 5;
                 EXPECT_EQ(signature.at("numerator"), changed ? 7 : bar < 2 ? 4 : 3) << "bar " << bar + 1;
                 EXPECT_EQ(signature.at("denominator").at("value"), changed ? 8 : 4) << "bar " << bar + 1;
                 if (changed) {
                     EXPECT_EQ(signature.at("beams"), Json::array({2, 2, 2, 1})) << "bar " << bar + 1;
                 }
             }
             EXPECT_EQ(w.score->tracks[0].measures[6].start - w.score->tracks[0].measures[5].start, 3360);
         }},
        {"a key on bar 1 also sets the song key", 0, "BarNotation_KeySignature",
         [](QDialog& dialog) {
             choose(dialog, "KeyTonic", "D");
             pressOk(dialog);
         },
         1,
         [](const MainWindow& w) {
             EXPECT_EQ(w.score->document["song"]["key"]["value"], Json::array({2, 0}));
             for (int bar = 0; bar < 8; ++bar)
                 EXPECT_EQ(headerAt(w, bar)["keySignature"]["value"][0], 2) << "bar " << bar + 1;
         }},
        {"a key on bar 3 leaves the song key", 2, "BarNotation_KeySignature",
         [](QDialog& dialog) {
             choose(dialog, "KeyTonic", "E\u266D");
             widgetNamed<QRadioButton>(dialog, "KeyExtent0").click();
             pressOk(dialog);
         },
         1,
         [](const MainWindow& w) {
             EXPECT_EQ(w.score->document["song"]["key"]["value"], Json::array({0, 0}));
             EXPECT_EQ(headerAt(w, 2)["keySignature"]["value"], Json::array({-3, 0}));
             EXPECT_EQ(headerAt(w, 3)["keySignature"]["value"], Json::array({0, 0}));
         }},
        {"a Segno set on bar 5 leaves bar 2 in the same step", 4, "BarNotation_Segno", {}, 1,
         [](const MainWindow& w) {
             EXPECT_TRUE(headerAt(w, 1)["direction"].is_null());
             EXPECT_EQ(headerAt(w, 4)["direction"]["name"], "Segno");
         }},
        {"repeat close on a closing bar removes it without a dialog", 3, "BarNotation_RepeatClose",
         [](QDialog& dialog) { ADD_FAILURE() << "a dialog opened: " << dialog.objectName().toStdString(); }, 1,
         [](const MainWindow& w) { EXPECT_EQ(headerAt(w, 3)["repeatClose"], -1); }},
        {"repeat close on an open bar asks how often", 5, "BarNotation_RepeatClose",
         [](QDialog& dialog) {
             widgetNamed<QSpinBox>(dialog, "RepeatCount").setValue(4);
             pressOk(dialog);
         },
         1, [](const MainWindow& w) { EXPECT_EQ(headerAt(w, 5)["repeatClose"], 3); }},
        {"alternate endings 1 and 3", 5, "BarNotation_AlternateEndings",
         [](QDialog& dialog) {
             tick(dialog, "AlternateEnding_1", true);
             tick(dialog, "AlternateEnding_3", true);
             pressOk(dialog);
         },
         1, [](const MainWindow& w) { EXPECT_EQ(headerAt(w, 5)["repeatAlternative"], 5); }},
        {"an imported triplet feel 4 survives OK untouched", 0, "BarNotation_TripletFeel", pressOk, 0,
         [](const MainWindow& w) { EXPECT_EQ(headerAt(w, 0)["tripletFeel"]["value"], 4); }},
        {"triplet 8th until the end", 1, "BarNotation_TripletFeel",
         [](QDialog& dialog) {
             widgetNamed<QRadioButton>(dialog, "TripletFeel1").click();
             widgetNamed<QRadioButton>(dialog, "TripletExtent2").click();
             pressOk(dialog);
         },
         1,
         [](const MainWindow& w) {
             EXPECT_EQ(headerAt(w, 0)["tripletFeel"]["value"], 4);
             for (int bar = 1; bar < 8; ++bar)
                 EXPECT_EQ(headerAt(w, bar)["tripletFeel"]["value"], 1) << "bar " << bar + 1;
         }},
        {"a double bar toggles on", 6, "BarNotation_DoubleBar", {}, 1,
         [](const MainWindow& w) { EXPECT_EQ(headerAt(w, 6)["hasDoubleBar"], true); }},
        {"a forced line break on the cursor track", 3, "BarNotation_ForceBreakLine", {}, 1,
         [](const MainWindow& w) {
             EXPECT_EQ(w.score->document["song"]["tracks"][0]["measures"][3]["lineBreak"]["value"], 1);
         }},
        {"the starting tempo", 0, "Tempo_StartingTempo",
         [](QDialog& dialog) {
             widgetNamed<QSpinBox>(dialog, "TempoBpm").setValue(96);
             widgetNamed<QLineEdit>(dialog, "TempoName").setText("Moderate");
             pressOk(dialog);
         },
         1,
         [](const MainWindow& w) {
             EXPECT_EQ(w.score->document["song"]["tempo"], 96);
             EXPECT_EQ(w.score->document["song"]["tempoName"], "Moderate");
             EXPECT_EQ(w.score->tempo, 96);
         }},
        {"a marker moves in one step", 2, "Marker_Insert",
         [](QDialog& dialog) {
             EXPECT_EQ(widgetNamed<QLineEdit>(dialog, "MarkerName").text(), "Verse");
             widgetNamed<QSpinBox>(dialog, "MarkerBar").setValue(6);
             pressOk(dialog);
         },
         1,
         [](const MainWindow& w) {
             EXPECT_TRUE(headerAt(w, 2)["marker"].is_null());
             EXPECT_EQ(headerAt(w, 5)["marker"]["title"], "Verse");
         }},
        {"a new marker proposes the next section name", 6, "Marker_Insert",
         [](QDialog& dialog) {
             EXPECT_EQ(widgetNamed<QLineEdit>(dialog, "MarkerName").text(), "Section 2");
             pressOk(dialog);
         },
         1,
         [](const MainWindow& w) {
             EXPECT_EQ(headerAt(w, 6)["marker"]["title"], "Section 2");
             EXPECT_EQ(headerAt(w, 6)["marker"]["color"], Json({{"$type", "Color"}, {"r", 255}, {"g", 0}, {"b", 0}}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        cursorTo(c.bar);
        const std::string before = window->score->document.dump();
        const int index = window->undoStack.index;
        run(QLatin1String(c.id), c.script);
        EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(window->undoStack.index, index + c.steps);
        c.check(*window);
        if (c.steps > 0) {
            EXPECT_NE(window->score->document.dump(), before);
            window->undoStack.undo();
            EXPECT_EQ(window->score->document.dump(), before);
        } else {
            EXPECT_EQ(window->score->document.dump(), before);
        }
    }
}

TEST_F(BarNotationWindow, CancelLeavesDocumentAndHistoryUntouched)
{
    const struct {
        const char* id;
        int bar;
    } cases[] = {
        {"BarNotation_TimeSignature", 2}, {"BarNotation_KeySignature", 0}, {"BarNotation_TripletFeel", 0},
        {"BarNotation_AlternateEndings", 1}, {"BarNotation_RepeatClose", 1}, {"Tempo_StartingTempo", 0},
        {"Marker_Insert", 2}, {"Transport_Loop", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        cursorTo(c.bar);
        const std::string before = window->score->document.dump();
        const int index = window->undoStack.index;
        bool opened = false;
        run(QLatin1String(c.id), [&](QDialog& dialog) {
            opened = true;
            // A change that Cancel must throw away.
            if (auto* numerator = dialog.findChild<QComboBox*>(QStringLiteral("Numerator")))
                numerator->setEditText(QStringLiteral("5"));
            press(dialog, QDialogButtonBox::Cancel);
        });
        EXPECT_TRUE(opened);
        EXPECT_EQ(window->score->document.dump(), before);
        EXPECT_EQ(window->undoStack.index, index);
        EXPECT_FALSE(window->loopSettings.enabled);
    }
}

TEST_F(BarNotationWindow, LoopOverAPartialSelectionEndsAtTheLastSelectedBeat)
{
    ScorePage& page = *window->scorePage;
    page.selectionActive = true;
    page.wholeBarSelection = false;
    page.selectionAnchor = {0, 960 + 960};
    page.selectionEnd = {0, 960 + 2 * 960};
    run(QStringLiteral("Transport_Loop"), [](QDialog& dialog) {
        EXPECT_TRUE(widgetNamed<QRadioButton>(dialog, "LoopSelection").isChecked());
        EXPECT_FALSE(widgetNamed<QSpinBox>(dialog, "LoopFirstBar").isEnabled());
        pressOk(dialog);
    });
    EXPECT_TRUE(window->loopSettings.enabled);
    EXPECT_EQ(window->loopSettings.rangeMode, 2);
    EXPECT_FALSE(window->loopSettings.wholeBars);
    EXPECT_EQ(window->loopSettings.startTick, 1920);
    // The third quarter, which starts at the selection's end, ends at 3840.
    EXPECT_EQ(window->loopSettings.endTick, 3840);
    EXPECT_EQ(page.loopStartTick, 1920);
    EXPECT_EQ(page.loopLastTick, 3839);
    EXPECT_FALSE(page.loopWholeBars);
    EXPECT_TRUE(window->isActionChecked(QStringLiteral("Transport_Loop")));

    // A second use turns the loop off without a dialog and clears the display.
    page.selectionActive = false;
    run(QStringLiteral("Transport_Loop"), [](QDialog&) { ADD_FAILURE() << "a dialog opened"; });
    EXPECT_FALSE(window->loopSettings.enabled);
    EXPECT_EQ(page.loopStartTick, -1);
    EXPECT_FALSE(window->isActionChecked(QStringLiteral("Transport_Loop")));

    // A bar range uses the first track's bar boundaries.
    run(QStringLiteral("Transport_Loop"), [](QDialog& dialog) {
        widgetNamed<QRadioButton>(dialog, "LoopBarRange").click();
        widgetNamed<QSpinBox>(dialog, "LoopLastBar").setValue(3);
        widgetNamed<QSpinBox>(dialog, "LoopFirstBar").setValue(2);
        widgetNamed<QRadioButton>(dialog, "SpeedTrainer").click();
        widgetNamed<QSpinBox>(dialog, "StartTempoPercent").setValue(60);
        pressOk(dialog);
    });
    EXPECT_TRUE(window->loopSettings.enabled);
    EXPECT_TRUE(window->loopSettings.speedTrainer);
    EXPECT_EQ(window->loopSettings.startPercent, 60);
    EXPECT_EQ(window->loopSettings.startTick, 960 + 3840);
    EXPECT_EQ(window->loopSettings.endTick, 960 + 3 * 3840);
}

TEST_F(BarNotationWindow, AFailingCommitShowsItsBoxAndLeavesTheScore)
{
    // A live header the score would no longer build a bar from: any commit of it is refused.
    window->score->document["song"]["measureHeaders"][4]["keySignature"]["value"][0] = 9;
    const std::string before = window->score->document.dump();
    cursorTo(4);
    run(QStringLiteral("BarNotation_Segno"), {});
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].startsWith(QStringLiteral("Menu command! "))) << notices[0].toStdString();
    EXPECT_EQ(window->score->document.dump(), before);
    EXPECT_EQ(window->undoStack.index, 0);

    notices.clear();
    run(QStringLiteral("BarNotation_TimeSignature"), [](QDialog& dialog) {
        widgetNamed<QComboBox>(dialog, "Numerator").setEditText("5");
        pressOk(dialog);
    });
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].startsWith(QStringLiteral("Time signature: "))) << notices[0].toStdString();
    EXPECT_EQ(window->score->document.dump(), before);
}

TEST_F(BarNotationWindow, ATextTheSaveCannotHoldIsRefusedInTheDialog)
{
    cursorTo(6);
    bool refused = false;
    run(QStringLiteral("Marker_Insert"), [&](QDialog& dialog) {
        widgetNamed<QLineEdit>(dialog, "MarkerName").setText(QStringLiteral("Chorus \U0001F3B8"));
        pressOk(dialog);
        refused = dialog.result() != QDialog::Accepted && widgetNamed<QLabel>(dialog, "MarkerMessage").isVisibleTo(&dialog);
        press(dialog, QDialogButtonBox::Cancel);
    });
    EXPECT_TRUE(refused);
    EXPECT_TRUE(headerAt(*window, 6)["marker"].is_null());
    EXPECT_EQ(window->undoStack.index, 0);
}

TEST_F(BarNotationWindow, TheMarkersListDeletesAndGoes)
{
    cursorTo(0);
    run(QStringLiteral("Marker_List"), [](QDialog& dialog) {
        auto& table = widgetNamed<QTableWidget>(dialog, "MarkersTable");
        EXPECT_EQ(table.rowCount(), 1);
        EXPECT_EQ(table.item(0, 0)->text(), "3");
        EXPECT_EQ(table.item(0, 1)->text(), "Verse");
        widgetNamed<QPushButton>(dialog, "MarkerDelete").click();
        EXPECT_EQ(table.rowCount(), 0);
        EXPECT_FALSE(widgetNamed<QPushButton>(dialog, "MarkerGo").isEnabled());
        widgetNamed<QPushButton>(dialog, "MarkerClose").click();
    });
    EXPECT_TRUE(headerAt(*window, 2)["marker"].is_null());
    EXPECT_EQ(window->undoStack.index, 1);
    window->undoStack.undo();

    run(QStringLiteral("Marker_List"), [](QDialog& dialog) {
        widgetNamed<QPushButton>(dialog, "MarkerGo").click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    EXPECT_EQ(window->scorePage->cursorBar, 2);
}

// A score read with a sign on two bars cannot be saved as .gp5 until all but one are gone: the direction chosen on
// one of those bars takes it off there alone, as the save's refusal advises, and the score then saves.
TEST_F(BarNotationWindow, ADirectionChosenOnOneOfTwoBarsHoldingItComesOffThatBarAlone)
{
    Json document = window->score->document;
    document["song"]["measureHeaders"][5]["direction"] = Json{{"$type", "DirectionSign"}, {"name", "Segno"}};
    window->installScore(std::make_shared<tesk::Score>(std::move(document)), true);
    EXPECT_THROW(tesk::gp::checkDirectionSigns(window->score->document, nullptr), std::runtime_error);
    cursorTo(5);
    run(QStringLiteral("BarNotation_Segno"), {});
    EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(headerAt(*window, 1)["direction"]["name"], "Segno");
    EXPECT_TRUE(headerAt(*window, 5)["direction"].is_null());
    EXPECT_NO_THROW(tesk::gp::checkDirectionSigns(window->score->document, nullptr));
}

}
