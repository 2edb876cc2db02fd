// Copy, cut, paste and bar clearing through the window: the bar dialog and the tuning question answered through
// the modal runner as a user would, the paste availability following the clipboard, failures in the "Menu command"
// box with the score unchanged, and the drum machine's toolbar shown by its command.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QFontMetricsF>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/modal_script.h"
#include "tests/common/corpus_folder.h"
#include "tests/common/direction_signs.h"
#include "tests/window/event_settling.h"
#include "tests/window/status_room.h"
#include "window/status/status_message.h"
#include "editing/clipboard/shared_clipboard.h"
#include "model/score.h"
#include "tests/model/score_builder.h"
#include "tests/window/quiet_window.h"
#include "view/score_page.h"
#include "window/main_window.h"

namespace {

using namespace tesk::testing;
using tesk::Json;

// Ten bars: the lead plays four quarters of fret = bar number - 1, the bass holds a whole note on string 4.
std::shared_ptr<tesk::Score> tenBarScore()
{
    ScoreBuilder builder;
    builder.track(4);
    for (int bar = 0; bar < 10; ++bar)
        builder.bar().onTrack(0).beats(4, beat(duration(4), {note(1, bar)})).onTrack(1).beat(beat(duration(1), {note(4, 0)}));
    return std::make_shared<tesk::Score>(builder.document());
}

struct ClipboardWindow : ::testing::Test {
    QTemporaryDir folder;
    QStringList notices;
    std::unique_ptr<MainWindow> window;
    QStringList dialogs;

    void SetUp() override
    {
        window = quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), notices);
        window->installScore(tenBarScore(), true);
        QGuiApplication::clipboard()->clear();
    }

    void cursorTo(int track, int bar, int beat = 0)
    {
        window->scorePage->selectionActive = false;
        window->selectTrack(track);
        window->scorePage->cursorBar = bar;
        window->scorePage->cursorBeat = beat;
        window->scorePage->cursorString = 1;
        window->syncViewsToCursor(false);
    }

    void dispatch(const char* id) { window->dispatch(QLatin1String(id), QLatin1String(id)); }

    // Answers the bar dialog: sets the named spin boxes, checks the named button and presses OK.
    void answerBars(std::vector<std::pair<const char*, int>> spins, const char* choice)
    {
        window->modalRunner.setScript([this, spins, choice](QDialog& dialog) {
            dialogs << dialog.windowTitle();
            for (const auto& [name, value] : spins)
                widgetNamed<QSpinBox>(dialog, QLatin1String(name)).setValue(value);
            if (choice != nullptr)
                widgetNamed<QRadioButton>(dialog, QLatin1String(choice)).setChecked(true);
            if (auto* label = dialog.findChild<QLabel*>(QStringLiteral("PasteConfirmation")))
                dialogs << label->text();
            press(dialog, QDialogButtonBox::Ok);
        });
    }

    bool enabled(const char* id) const { return window->actions.value(QLatin1String(id))->isEnabled(); }
    std::string bytes() const { return window->score->document.dump(); }
    int firstFret(int track, int bar) const
    {
        return window->score->document["song"]["tracks"][static_cast<std::size_t>(track)]["measures"]
                                      [static_cast<std::size_t>(bar)]["voices"][0]["beats"][0]["notes"][0]["value"];
    }
};

TEST_F(ClipboardWindow, BarsCopiedThroughTheDialogPasteTwiceAtTheEndAsOneUndoStep)
{
    EXPECT_FALSE(enabled("Edit_Paste")) << "nothing to paste yet";
    cursorTo(0, 0);
    answerBars({{"LastBar", 3}, {"FirstBar", 1}}, "AllTracks");
    dispatch("Edit_Copy");
    EXPECT_EQ(dialogs, QStringList({"Copy"}));
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("Bars copied"));
    EXPECT_TRUE(enabled("Edit_Paste")) << "the clipboard's change reached the actions";

    const std::string before = bytes();
    cursorTo(1, 4);
    answerBars({{"PasteCount", 2}}, "PasteAtEnd");
    dispatch("Edit_Paste");
    ASSERT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
    EXPECT_EQ(dialogs, QStringList({"Copy", "Paste", "Paste 3 bars (all tracks)?"}));
    ASSERT_EQ(window->score->barCount, 16);
    std::vector<int> frets;
    for (int bar = 10; bar < 16; ++bar)
        frets.push_back(firstFret(0, bar));
    EXPECT_EQ(frets, (std::vector<int>{0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(window->scorePage->cursorBar, 10);
    EXPECT_EQ(window->trackOverview->columnCount(), 16);
    dispatch("Edit_Undo");
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(window->trackOverview->columnCount(), 10);
}

// Bar edits over direction signs, through the bar dialog and the Bar menu as a user makes them: the signs the bars
// pasted over, cut or deleted took with them and the pasted signs left out are said in the status bar, whose line is
// read whole at the window's default width, at 1000 pixels and at the narrowest that shows the bar's fields and a
// line beside them, and whose tool tip names each sign and jump with its bar; Undo gives the score back.
TEST_F(ClipboardWindow, BarEditsOverDirectionSignsSayWhatWentAndWhichJumpsGoNowhereWithTheirBars)
{
    using Signs = std::map<int, std::vector<std::string>>;
    enum class Edit { PasteAt, PasteBefore, Cut, DeleteBar, Direction };
    struct Case {
        const char* name;
        const char* file;
        Edit edit;
        int first, last, at;  // bars from 1: the bars copied, cut or deleted one after another; the paste position
        Signs signs;          // after the edit
        const char* fullest;  // the status bar's message
        const char* at1280;   // its line as shown at 1280 pixels
        const char* at1000;   // and at 1000
        const char* toolTip;
        const char* direction = nullptr;  // the Bar ▸ Musical Directions command used on bar `first`
    };
    // Directions.gp5 holds one sign a bar: Coda, Double Coda, Segno, Segno Segno and Fine on bars 1-5, the jumps
    // after bars 6 and 8-19 (Da Capo, Da Capo al Double Coda, Da Capo al Fine, Da Segno, Da Segno Segno, the four
    // Da Segno (Segno) al (Double) Coda, the two al Fine, Da Coda and Da Double Coda).
    const Signs directions = {
        {1, {"Coda"}}, {2, {"Double Coda"}}, {3, {"Segno"}}, {4, {"Segno Segno"}}, {5, {"Fine"}}, {6, {"Da Capo"}},
        {8, {"Da Capo al Double Coda"}}, {9, {"Da Capo al Fine"}}, {10, {"Da Segno"}}, {11, {"Da Segno Segno"}},
        {12, {"Da Segno al Coda"}}, {13, {"Da Segno al Double Coda"}}, {14, {"Da Segno Segno al Coda"}},
        {15, {"Da Segno Segno al Double Coda"}}, {16, {"Da Segno al Fine"}}, {17, {"Da Segno Segno al Fine"}},
        {18, {"Da Coda"}}, {19, {"Da Double Coda"}}};
    const auto changed = [&directions](std::map<int, std::vector<std::string>> changes, int shift = 0) {
        Signs signs;
        for (const auto& [bar, names] : directions)
            if (bar + shift >= 1)
                signs[bar + shift] = names;
        for (auto& [bar, names] : changes) {
            if (names.empty())
                signs.erase(bar);
            else
                signs[bar] = names;
        }
        return signs;
    };
    const Case cases[] = {
        // Bars 10-11 carry Da Segno and Da Segno Segno, which the score keeps on them; bars 1-2 carried the Coda and
        // the Double Coda that Da Coda (bar 18) and Da Double Coda (bar 19) go to.
        {"Directions.gp5, bars 10-11 pasted at bar 1", "gp5/Directions.gp5", Edit::PasteAt, 10, 11, 1,
         changed({{1, {}}, {2, {}}}),
         "The paste took off Coda and Double Coda: Da Coda and Da Double Coda jump nowhere; left out Da Segno and Da "
         "Segno Segno, which the score has.",
         "The paste took off Coda and Double Coda: Da Coda and Da Double Coda jump nowhere.",
         "The paste took off 2 signs: 2 jumps go nowhere.",
         "The paste took off Coda (bar 1) and Double Coda (bar 2): Da Coda (bar 18) and Da Double Coda (bar 19) jump "
         "nowhere.\nA score holds each direction once, so the paste left out Da Segno in bar 1 (kept in bar 10) and Da "
         "Segno Segno in bar 2 (kept in bar 11)."},
        // Over the Segno and the Segno Segno, which eight jumps go to; the Coda and the Double Coda stay on bars 1-2.
        {"Directions.gp5, bars 1-2 pasted at bar 3", "gp5/Directions.gp5", Edit::PasteAt, 1, 2, 3,
         changed({{3, {}}, {4, {}}}),
         "The paste took off Segno and Segno Segno: Da Segno, Da Segno Segno, Da Segno al Coda, Da Segno al Double "
         "Coda, Da Segno Segno al Coda, Da Segno Segno al Double Coda, Da Segno al Fine and Da Segno Segno al Fine jump "
         "nowhere; left out Coda and Double Coda, which the score has.",
         "The paste took off Segno and Segno Segno: Da Segno and 7 more jump nowhere.",
         "The paste took off 2 signs: 8 jumps go nowhere.",
         "The paste took off Segno (bar 3) and Segno Segno (bar 4): Da Segno (bar 10), Da Segno Segno (bar 11), Da "
         "Segno al Coda (bar 12), Da Segno al Double Coda (bar 13), Da Segno Segno al Coda (bar 14), Da Segno Segno al "
         "Double Coda (bar 15), Da Segno al Fine (bar 16) and Da Segno Segno al Fine (bar 17) jump nowhere.\nA score "
         "holds each direction once, so the paste left out Coda in bar 3 (kept in bar 1) and Double Coda in bar 4 "
         "(kept in bar 2)."},
        {"Directions.gp5, bars 1-2 cut", "gp5/Directions.gp5", Edit::Cut, 1, 2, 0, changed({}, -2),
         "The cut took off Coda and Double Coda: Da Coda and Da Double Coda jump nowhere.",
         "The cut took off Coda and Double Coda: Da Coda and Da Double Coda jump nowhere.",
         "The cut took off 2 signs: 2 jumps go nowhere.",
         "The cut took off Coda (bar 1) and Double Coda (bar 2): Da Coda (bar 16) and Da Double Coda (bar 17) jump "
         "nowhere."},
        // Delete Bar twice on bar 1: the second takes the Double Coda, Da Double Coda now standing on bar 17.
        {"Directions.gp5, bars 1-2 deleted", "gp5/Directions.gp5", Edit::DeleteBar, 1, 2, 0, changed({}, -2),
         "Deleting the bar took off Double Coda: Da Double Coda jumps nowhere.",
         "Deleting the bar took off Double Coda: Da Double Coda jumps nowhere.", "Da Double Coda jumps nowhere.",
         "Deleting the bar took off Double Coda (bar 1): Da Double Coda (bar 17) jumps nowhere."},
        // timer.gp's Fine stands on bar 4 and its Da Capo al Fine after bar 8: bars 1-4 pasted before bar 1 leave
        // the Fine out of the pasted bar 4, the score keeping it on bar 8.
        {"timer.gp, bars 1-4 pasted before bar 1", "gp/timer.gp", Edit::PasteBefore, 1, 4, 1,
         {{8, {"Fine"}}, {12, {"Da Capo al Fine"}}}, "The paste left out Fine, which the score has.",
         "The paste left out Fine, which the score has.", "The paste left out Fine, which the score has.",
         "A score holds each direction once, so the paste left out Fine in bar 4 (kept in bar 8)."},
        // Bars 7-8 carry Da Capo and Da Segno al Fine, kept where they are; bar 12 carried Da Double Coda, whose
        // Double Coda the file left out on opening. The notes on opening take room beside the fields.
        {"directions-symbols.gp, bars 7-8 pasted at bar 11", "gp/directions-symbols.gp", Edit::PasteAt, 7, 8, 11,
         {{3, {"Segno"}}, {5, {"Coda"}}, {7, {"Da Capo"}}, {8, {"Da Segno al Fine"}}, {10, {"Fine"}}},
         "The paste took off Da Double Coda; left out Da Capo and Da Segno al Fine, which the score has.",
         "The paste took off Da Double Coda; 2 pasted signs left out.", "Took off Da Double Coda.",
         "The paste took off Da Double Coda (bar 12).\nA score holds each direction once, so the paste left out Da Capo "
         "in bar 11 (kept in bar 7) and Da Segno al Fine in bar 12 (kept in bar 8)."},
        // Bar ▸ Musical Directions: the Coda taken off bar 1 is the user's own doing, the Da Coda it leaves going
        // nowhere is not seen there.
        {"Directions.gp5, Coda taken off bar 1", "gp5/Directions.gp5", Edit::Direction, 1, 1, 0, changed({{1, {}}}),
         "Da Coda jumps nowhere.", "Da Coda jumps nowhere.", "Da Coda jumps nowhere.", "Da Coda (bar 18) jumps nowhere.",
         "BarNotation_Coda"},
        // The Coda moves from bar 1 onto bar 3 and takes the Segno's place there, which four jumps went to.
        {"Directions.gp5, Coda placed on bar 3", "gp5/Directions.gp5", Edit::Direction, 3, 3, 0,
         changed({{1, {}}, {3, {"Coda"}}}),
         "Placing Coda took off Segno: Da Segno, Da Segno al Coda, Da Segno al Double Coda and Da Segno al Fine jump "
         "nowhere.",
         "Placing Coda took off Segno: Da Segno and 3 more jump nowhere.",
         "Placing Coda took off Segno: 4 jumps go nowhere.",
         "Placing Coda took off Segno (bar 3): Da Segno (bar 10), Da Segno al Coda (bar 12), Da Segno al Double Coda "
         "(bar 13) and Da Segno al Fine (bar 16) jump nowhere.",
         "BarNotation_Coda"},
        // Da Capo moves from bar 6 onto bar 10, where it takes the place of Da Segno; no jump loses its sign.
        {"Directions.gp5, Da Capo placed on bar 10", "gp5/Directions.gp5", Edit::Direction, 10, 10, 0,
         changed({{6, {}}, {10, {"Da Capo"}}}), "Placing Da Capo took off Da Segno.",
         "Placing Da Capo took off Da Segno.", "Placing Da Capo took off Da Segno.",
         "Placing Da Capo took off Da Segno (bar 10).", "BarNotation_DaCapo"},
    };
    const auto read = [](QString text) {
        return text.replace(QChar(0x00A0), QLatin1Char(' ')).remove(QChar(0x2060)).toStdString();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString copy = folder.filePath(QFileInfo(QString::fromUtf8(c.file)).fileName());
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(corpusFolder() + QLatin1Char('/') + QString::fromUtf8(c.file), copy))
            << "no corpus at " << corpusFolder().toStdString();
        window->load(copy, false);
        ASSERT_TRUE(pumpEventsUntil([&] { return !window->loading; }));
        window->resize(1280, 740);
        window->show();
        const std::string before = bytes();
        int steps = 1;
        switch (c.edit) {
        case Edit::PasteAt:
        case Edit::PasteBefore:
            cursorTo(0, c.first - 1);
            answerBars({{"LastBar", c.last}, {"FirstBar", c.first}}, "AllTracks");
            dispatch("Edit_Copy");
            cursorTo(0, c.at - 1);
            answerBars({}, c.edit == Edit::PasteAt ? "PasteAtSelection" : "PasteBeforeSelection");
            dispatch("Edit_Paste");
            break;
        case Edit::Cut:
            cursorTo(0, c.first - 1);
            answerBars({{"LastBar", c.last}, {"FirstBar", c.first}}, nullptr);
            dispatch("Edit_Cut");
            break;
        case Edit::Direction:
            cursorTo(0, c.first - 1);
            dispatch(c.direction);
            break;
        case Edit::DeleteBar:
            steps = c.last - c.first + 1;
            for (int each = 0; each < steps; ++each) {
                cursorTo(0, c.first - 1);
                dispatch("Bar_Delete");
            }
            break;
        }
        settleEvents(300);
        ASSERT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
        EXPECT_EQ(signsByBar(window->score->document), c.signs);
        EXPECT_EQ(window->statusBar()->currentMessage().toStdString(), c.fullest);
        const auto* message = window->statusBar()->findChild<StatusMessage*>(QStringLiteral("StatusMessage"));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(read(message->toolTip()), read(Qt::convertFromPlainText(QString::fromUtf8(c.toolTip),
                                                                          Qt::WhiteSpaceNormal)));
        const auto* title = window->statusBar()->findChild<QLabel*>(QStringLiteral("StatusTitle"));
        const int narrowest = tesk::testing::narrowestWidthForAnAccount(*window, *message);
        ASSERT_LE(narrowest, 1000) << "at 1000 pixels the bar shows its fields and a line beside them";
        for (const int width : {1280, 1000, narrowest}) {
            SCOPED_TRACE(width);
            window->resize(width, 740);
            settleEvents(50);
            ASSERT_EQ(window->width(), width);
            const QString shown = message->shownText();
            const int room = title->x() + title->width() - message->x() - 2 * message->margin();
            EXPECT_FALSE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_LE(QFontMetricsF(message->font()).horizontalAdvance(shown), room) << shown.toStdString();
            if (width == 1280)
                EXPECT_EQ(shown.toStdString(), c.at1280);
            if (width == 1000)
                EXPECT_EQ(shown.toStdString(), c.at1000);
        }
        for (int each = 0; each < steps; ++each)
            dispatch("Edit_Undo");
        EXPECT_EQ(bytes(), before);
        window->hide();
    }
}

TEST_F(ClipboardWindow, NotesFromAnotherTuningAskThroughTheRunnerAndKeepTheirPitch)
{
    cursorTo(0, 2);
    window->scorePage->selectionActive = true;
    window->scorePage->selectionAnchor = {2, window->score->tracks[0].measures[2].start};
    window->scorePage->selectionEnd = window->scorePage->selectionAnchor;
    dispatch("Edit_Copy");
    ASSERT_EQ(tesk::sharedClipboard::availableKind(), "notes");
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("Selected notes copied"));

    cursorTo(1, 5);
    QStringList buttons;
    QString defaultButton;
    window->modalRunner.setScript([&](QDialog& dialog) {
        auto& box = dynamic_cast<QMessageBox&>(dialog);
        dialogs << box.windowTitle() << box.text();
        for (QAbstractButton* button : box.buttons())
            buttons << button->text() + (button->icon().isNull() ? "" : "*");
        defaultButton = box.defaultButton() != nullptr ? box.defaultButton()->text() : QString();
        for (QAbstractButton* button : box.buttons())
            if (button->text() == QLatin1String("Keep Notes"))
                button->click();
    });
    dispatch("Edit_Paste");
    ASSERT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
    EXPECT_EQ(dialogs,
              QStringList({"Paste Notes", "The notes were copied from a track with another tuning or string count. "
                                          "Keep Notes plays the same pitches on the strings and frets of this track; "
                                          "Keep Fingerings plays the same strings and frets, which sound other "
                                          "pitches here."}));
    EXPECT_TRUE(buttons.contains("Keep Fingerings"));
    EXPECT_TRUE(buttons.contains("Keep Notes*")) << buttons.join(',').toStdString();
    EXPECT_EQ(defaultButton, "Keep Notes") << "Return keeps the pitches";
    // String 1 of the lead (64) at fret 2 sounds 66; the bass's string 1 is 55, so fret 11.
    const Json& pasted = window->score->document["song"]["tracks"][1]["measures"][5]["voices"][0]["beats"][0]["notes"][0];
    EXPECT_EQ(pasted["string"], 1);
    EXPECT_EQ(pasted["value"], 11);
    EXPECT_EQ(window->undoStack.entries.size(), 1u);

    const std::string before = bytes();
    window->modalRunner.setScript([](QDialog& dialog) { dialog.reject(); });
    dispatch("Edit_Paste");
    EXPECT_EQ(bytes(), before) << "closing the question pastes nothing";
}

// The lead's bars pasted onto a four-string track of 12 frets with Keep Notes: E4 to G4 (bars 1 to 4) lie on its
// top string, G#4 to C#5 (bars 5 to 10) past its last fret, so the paste asks about bars 5 to 10 before anything
// changes, as Transpose asks about notes beyond the neck.
TEST_F(ClipboardWindow, BarsKeepingTheirNotesAskAboutTheBarsNoStringHoldsAndPasteAsAnswered)
{
    std::shared_ptr<tesk::Score> score = tenBarScore();
    Json document = score->document;
    document["song"]["tracks"][1]["fretCount"] = 12;
    window->installScore(std::make_shared<tesk::Score>(std::move(document)), true);
    cursorTo(0, 0);
    answerBars({{"LastBar", 10}, {"FirstBar", 1}}, nullptr);
    dispatch("Edit_Copy");
    cursorTo(1, 0);
    const std::string before = bytes();

    struct Case {
        const char* answer;
        std::vector<int> frets;  // of the bass's first note in each bar afterwards; none when nothing was pasted
    } const cases[] = {
        {"Cancel", {}},
        // Each bar's E4 + n lands on fret 9 + n of the 55 string; the notes past fret 12 an octave lower.
        {"Octave Shift Unplayable Notes", {9, 10, 11, 12, 1, 2, 3, 4, 5, 6}},
        {"Keep Beyond the Neck", {9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        dialogs.clear();
        QString question;
        QStringList buttons;
        window->modalRunner.setScript([&](QDialog& dialog) {
            dialogs << dialog.windowTitle();
            auto* box = dynamic_cast<QMessageBox*>(&dialog);
            if (box == nullptr) {
                press(dialog, QDialogButtonBox::Ok);
                return;
            }
            if (box->windowTitle() == QLatin1String("Paste Notes")) {
                box->defaultButton()->click();
                return;
            }
            question = box->text();
            for (QAbstractButton* button : box->buttons())
                buttons << button->text();
            for (QAbstractButton* button : box->buttons())
                if (button->text() == QLatin1String(c.answer))
                    button->click();
        });
        dispatch("Edit_Paste");
        ASSERT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
        EXPECT_EQ(dialogs, QStringList({"Paste", "Paste Notes", "Paste Bars"}));
        EXPECT_TRUE(question.contains(QStringLiteral("bars\u00a05\u2013\u206010"))) << question.toStdString();
        buttons.sort();
        EXPECT_EQ(buttons, QStringList({"Cancel", "Delete Unplayable Notes", "Keep Beyond the Neck",
                                        "Octave Shift Unplayable Notes"}));
        if (c.frets.empty()) {
            EXPECT_EQ(bytes(), before);
            EXPECT_EQ(window->undoStack.entries.size(), 0u);
            continue;
        }
        std::vector<int> frets;
        for (int bar = 0; bar < 10; ++bar)
            frets.push_back(firstFret(1, bar));
        EXPECT_EQ(frets, c.frets);
        EXPECT_EQ(window->undoStack.entries.size(), 1u);
        dispatch("Edit_Undo");
        EXPECT_EQ(bytes(), before);
    }
}

// The lead's A4 (bar 6, fret 5 of the high E) pasted as notes onto the four-string track of 12 frets with Keep
// Notes: its G string reaches G4 at fret 12, so the paste asks about the bar the notes land in, titled for notes,
// and pastes as answered.
TEST_F(ClipboardWindow, NotesKeepingTheirPitchAskAboutTheBarNoStringHoldsAndPasteAsAnswered)
{
    std::shared_ptr<tesk::Score> score = tenBarScore();
    Json document = score->document;
    document["song"]["tracks"][1]["fretCount"] = 12;
    window->installScore(std::make_shared<tesk::Score>(std::move(document)), true);
    cursorTo(0, 5);
    window->scorePage->selectionActive = true;
    window->scorePage->selectionAnchor = {5, window->score->tracks[0].measures[5].start};
    window->scorePage->selectionEnd = window->scorePage->selectionAnchor;
    dispatch("Edit_Copy");
    ASSERT_EQ(tesk::sharedClipboard::availableKind(), "notes");
    cursorTo(1, 2);
    const std::string before = bytes();

    struct Case {
        const char* answer;
        // The bass's bar 3 afterwards as "string/fret" per beat, "-" for a beat without notes; none when nothing was
        // pasted.
        std::vector<std::string> beats;
    } const cases[] = {
        {"Cancel", {}},
        // A3, an octave down, is fret 2 of the G string, before the whole note the bar held.
        {"Octave Shift Unplayable Notes", {"1/2", "4/0"}},
        {"Delete Unplayable Notes", {"-", "4/0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        QStringList titles;
        QString question;
        QStringList buttons;
        window->modalRunner.setScript([&](QDialog& dialog) {
            auto& box = dynamic_cast<QMessageBox&>(dialog);
            titles << box.windowTitle() + "/" + box.objectName();
            if (box.objectName() != QLatin1String("UnplayablePasteDialog")) {
                box.defaultButton()->click();
                return;
            }
            question = box.text();
            for (QAbstractButton* button : box.buttons())
                buttons << button->text();
            for (QAbstractButton* button : box.buttons())
                if (button->text() == QLatin1String(c.answer))
                    button->click();
        });
        dispatch("Edit_Paste");
        ASSERT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
        ASSERT_EQ(titles.size(), 2);
        EXPECT_TRUE(titles[0].startsWith("Paste Notes/")) << "Keep Notes first";
        EXPECT_EQ(titles[1], "Paste Notes/UnplayablePasteDialog");
        EXPECT_EQ(question,
                  QStringLiteral("Some notes cannot be played after the paste within the frets of their track. They "
                                 "lie in bar\u00a03 of track 2 (\"Rivare\"). Keeping them writes them beyond the "
                                 "last fret, where the neck cannot reach them."))
            << question.toStdString();
        buttons.sort();
        EXPECT_EQ(buttons, QStringList({"Cancel", "Delete Unplayable Notes", "Keep Beyond the Neck",
                                        "Octave Shift Unplayable Notes"}));
        if (c.beats.empty()) {
            EXPECT_EQ(bytes(), before);
            EXPECT_EQ(window->undoStack.entries.size(), 0u);
            continue;
        }
        std::vector<std::string> beats;
        for (const Json& each : window->score->document["song"]["tracks"][1]["measures"][2]["voices"][0]["beats"]) {
            std::string text;
            for (const Json& pasted : each["notes"])
                text += std::to_string(pasted["string"].get<int>()) + "/" + std::to_string(pasted["value"].get<int>());
            beats.push_back(text.empty() ? "-" : text);
        }
        EXPECT_EQ(beats, c.beats);
        EXPECT_EQ(window->undoStack.entries.size(), 1u);
        dispatch("Edit_Undo");
        EXPECT_EQ(bytes(), before);
    }
}

TEST_F(ClipboardWindow, ADamagedOrMisfittingClipboardShowsMenuCommandAndChangesNothing)
{
    struct Case {
        const char* name;
        const char* kind;
        Json payload;
        const char* message;
    } const cases[] = {
        {"notes whose length is a text", "notes",
         Json{{"voices", Json::array()}, {"sourceVoice", 0}, {"percussion", false}, {"length", "960"}},
         "Menu command! The notes on the clipboard are damaged and cannot be pasted."},
        {"a table", "bars", Json::array({Json::array({1})}),
         "Menu command! The bars on the clipboard are damaged and cannot be pasted."},
        {"drum notes", "notes",
         Json{{"voices", Json::array({Json::array()})}, {"sourceVoice", 0}, {"percussion", true}, {"length", 960}},
         "Menu command! Copy instrument notes to an instrument track, or drum notes to a drum track."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        cursorTo(0, 1);
        tesk::sharedClipboard::setPacket(c.kind, c.payload);
        ASSERT_TRUE(enabled("Edit_Paste"));
        const std::string before = bytes();
        window->modalRunner.setScript([this](QDialog& dialog) {
            dialogs << dialog.windowTitle();
            dialog.reject();
        });
        dispatch("Edit_Paste");
        EXPECT_EQ(notices, QStringList({c.message}));
        EXPECT_EQ(bytes(), before);
        EXPECT_TRUE(dialogs.isEmpty());
        EXPECT_EQ(window->undoStack.entries.size(), 0u);
    }
}

TEST_F(ClipboardWindow, PasteIsOfferedOnlyForNotesOrBarsOnTheScorePage)
{
    struct Case {
        const char* name;
        std::function<void()> put;
        bool offered;
    } const cases[] = {
        {"notes", [] { tesk::sharedClipboard::setPacket("notes", Json{{"length", 1}}); }, true},
        {"text from another program", [] { QGuiApplication::clipboard()->setText(QStringLiteral("E|--3--|")); }, false},
        {"bars", [] { tesk::sharedClipboard::setPacket("bars", Json{{"allTracks", true}}); }, true},
        {"piano-roll notes", [] { tesk::sharedClipboard::setPacket("piano", Json::array()); }, false},
        {"a null payload", [] { tesk::sharedClipboard::setPacket("bars", nullptr); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.put();
        EXPECT_EQ(enabled("Edit_Paste"), c.offered);
    }
}

TEST_F(ClipboardWindow, ClearBarsEmptiesTheSelectedBarsOfTheTrackAndMovesTheCursor)
{
    cursorTo(1, 7);
    window->scorePage->selectionActive = true;
    window->scorePage->wholeBarSelection = true;
    window->scorePage->selectionAnchor = {5, window->score->tracks[1].measures[5].start};
    window->scorePage->selectionEnd = {3, window->score->tracks[1].measures[3].start};
    QList<int> preset;
    window->modalRunner.setScript([&](QDialog& dialog) {
        dialogs << dialog.windowTitle();
        preset << widgetNamed<QSpinBox>(dialog, QStringLiteral("FirstBar")).value()
               << widgetNamed<QSpinBox>(dialog, QStringLiteral("LastBar")).value();
        EXPECT_TRUE(widgetNamed<QRadioButton>(dialog, QStringLiteral("CurrentTrackOnly")).isChecked());
        press(dialog, QDialogButtonBox::Ok);
    });
    dispatch("Bar_Clear");
    ASSERT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
    EXPECT_EQ(dialogs, QStringList({"Clear Bars"}));
    EXPECT_EQ(preset, QList<int>({4, 6}));
    for (int bar = 3; bar <= 5; ++bar)
        EXPECT_TRUE(window->score->document["song"]["tracks"][1]["measures"][static_cast<std::size_t>(bar)]["voices"][0]["beats"].empty());
    EXPECT_EQ(firstFret(0, 4), 4) << "the lead keeps its notes";
    EXPECT_EQ(window->scorePage->cursorBar, 3);
    EXPECT_EQ(window->scorePage->cursorBeat, 0);
    EXPECT_FALSE(window->scorePage->selectionActive);
    EXPECT_FALSE(window->trackOverview->barHasNotes.at(1).at(4));
}

// Bars taken out under a selection, then a command that reads the selection, after the edit, its Undo and its Redo:
// the selected bars are no longer those the user chose, so the selection goes and the command acts at the cursor.
// Bars 1-2 selected and deleted with the cursor on bar 1, then Rhythm ▸ Eighth: only the lead's first beat of bar 1
// becomes an eighth. Bars 3-5 cut with the cursor on the lead's empty second string, then Transpose Up Semitone:
// no note there, nothing changes, where bars 3-5 would hold the old bars 6-8, or after Undo bars 3-5 again.
TEST_F(ClipboardWindow, AfterBarsGoOrComeBackTheNextCommandActsAtTheCursorNotOnTheOldSelection)
{
    enum class Stage { Edit, Undo, Redo };
    const auto stepTo = [this](Stage stage) {
        if (stage != Stage::Edit)
            dispatch("Edit_Undo");
        if (stage == Stage::Redo)
            dispatch("Edit_Redo");
    };
    const auto measures = [this] {
        std::vector<Json> all;
        for (const Json& track : window->score->document["song"]["tracks"])
            for (const Json& measure : track["measures"])
                all.push_back(measure);
        return all;
    };
    for (const Stage stage : {Stage::Edit, Stage::Undo, Stage::Redo}) {
        SCOPED_TRACE(stage == Stage::Edit ? "edit" : stage == Stage::Undo ? "undo" : "redo");
        const int barsLeft = stage == Stage::Undo ? 10 : 8;

        window->installScore(tenBarScore(), true);
        cursorTo(0, 0);
        window->scorePage->selectionActive = window->scorePage->wholeBarSelection = true;
        window->scorePage->selectionAnchor = {0, window->score->tracks[0].measures[0].start};
        window->scorePage->selectionEnd = {1, window->score->tracks[0].measures[2].start - 1};
        dispatch("Bar_Delete");
        ASSERT_EQ(window->score->barCount, 8);
        stepTo(stage);
        ASSERT_EQ(window->score->barCount, barsLeft);
        EXPECT_FALSE(window->scorePage->selectionActive);
        EXPECT_EQ(window->scorePage->cursorBar, 0);
        const std::vector<Json> before = measures();
        dispatch("Rhythm_Eighth");
        ASSERT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
        const std::vector<Json> after = measures();
        ASSERT_EQ(after.size(), before.size());
        const Json& first = after[0]["voices"][0]["beats"][0];
        EXPECT_EQ(first["duration"]["value"], 8) << "the beat under the cursor";
        EXPECT_EQ(first["notes"], before[0]["voices"][0]["beats"][0]["notes"]);
        for (std::size_t i = 1; i < after.size(); ++i)
            EXPECT_TRUE(after[i] == before[i]) << "measure " << i << " of " << after.size() << " is as it was";

        window->installScore(tenBarScore(), true);
        cursorTo(0, 2);
        window->scorePage->cursorString = 2;
        window->scorePage->selectionActive = window->scorePage->wholeBarSelection = true;
        window->scorePage->selectionAnchor = {2, window->score->tracks[0].measures[2].start};
        window->scorePage->selectionEnd = {4, window->score->tracks[0].measures[5].start - 1};
        answerBars({}, nullptr);
        dispatch("Edit_Cut");
        ASSERT_EQ(window->score->barCount, 7);
        EXPECT_EQ(firstFret(0, 2), 5) << "bar 3 holds what was bar 6";
        stepTo(stage);
        ASSERT_EQ(window->score->barCount, stage == Stage::Undo ? 10 : 7);
        EXPECT_FALSE(window->scorePage->selectionActive);
        EXPECT_EQ(window->scorePage->cursorBar, 2);
        EXPECT_EQ(window->scorePage->cursorString, 2);
        const std::string cut = bytes();
        dispatch("Note_TransposeUpSemitone");
        EXPECT_TRUE(bytes() == cut) << "no note under the cursor, and nothing selected";
        ASSERT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
    }
}

// Bars 9-11 selected after a bar was added, then Undo. Insert Bar before bar 4 moved bars under the selection, which
// its Undo turns off: the Cut dialog offers the cursor's bar 4 and Transpose Up Semitone raises the note under the
// cursor alone. The bar the piano roll appends moved none: the selection ends at the last bar instead of past it, so
// the Cut dialog offers bars 9-10 and a command over the selection acts on those bars instead of refusing a bar that
// is gone.
TEST_F(ClipboardWindow, AnAddedBarUndoneLeavesNoSelectionPastTheLastBar)
{
    struct Case {
        const char* name;
        bool inserted;           // by Insert Bar before bar 4, else appended by the piano roll
        QList<int> offered;      // by the Cut dialog
        std::vector<int> frets;  // the lead's first frets of bars 4 and 8-10 after the transposition
    };
    const Case cases[] = {
        {"Insert Bar", true, {4, 4}, {4, 7, 8, 9}},
        {"appended by the piano roll", false, {9, 10}, {3, 7, 9, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->installScore(tenBarScore(), true);
        cursorTo(0, 3);
        if (c.inserted)
            dispatch("Bar_Insert");
        else
            ASSERT_TRUE(window->appendPianoRollBar());
        ASSERT_EQ(window->score->barCount, 11);
        window->scorePage->selectionActive = window->scorePage->wholeBarSelection = true;
        window->scorePage->selectionAnchor = {8, window->score->tracks[0].measures[8].start};
        window->scorePage->selectionEnd = {10, window->score->tracks[0].measures[10].start + 3839};
        dispatch("Edit_Undo");
        ASSERT_EQ(window->score->barCount, 10);
        EXPECT_EQ(window->scorePage->selectionActive, !c.inserted);
        if (!c.inserted) {
            EXPECT_EQ(window->scorePage->selectionEnd.bar, 9);
        }
        QList<int> preset;
        window->modalRunner.setScript([&](QDialog& dialog) {
            preset << widgetNamed<QSpinBox>(dialog, QStringLiteral("FirstBar")).value()
                   << widgetNamed<QSpinBox>(dialog, QStringLiteral("LastBar")).value();
            press(dialog, QDialogButtonBox::Cancel);
        });
        dispatch("Edit_Cut");
        EXPECT_EQ(preset, c.offered);
        dispatch("Note_TransposeUpSemitone");
        EXPECT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
        EXPECT_EQ((std::vector<int>{firstFret(0, 3), firstFret(0, 7), firstFret(0, 8), firstFret(0, 9)}), c.frets);
    }
}

TEST_F(ClipboardWindow, TheDrumMachineCommandShowsAndHidesItsToolbar)
{
    QToolBar* drums = window->toolbars.value(QStringLiteral("Toolbar_Percussion"));
    ASSERT_NE(drums, nullptr);
    window->show();
    QAction* action = window->actions.value(QStringLiteral("View_DrumMachine"));
    action->trigger();
    EXPECT_TRUE(drums->isVisible());
    action->trigger();
    EXPECT_FALSE(drums->isVisible());
    EXPECT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
}

TEST_F(ClipboardWindow, DialogsThatAreNotThereYetStillSaySo)
{
    cursorTo(0, 0);
    // Actions no route handles stand for dialogs not built yet.
    for (const char* id : {"Tools_UnbuiltOne", "Settings_UnbuiltTwo"}) {
        SCOPED_TRACE(id);
        window->actions.insert(QLatin1String(id), new QAction(QLatin1String(id), window.get()));
        notices.clear();
        dispatch(id);
        ASSERT_EQ(notices.size(), 1);
        const QString label = window->actions.value(QLatin1String(id))->text().remove(QLatin1Char('&'));
        EXPECT_EQ(notices[0], QStringLiteral("Not implemented yet: ") + label + QStringLiteral(" is not implemented yet."));
    }
}

}
