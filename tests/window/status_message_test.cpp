// The status bar's message is read whole wherever the bar has the room for it, however its glyphs fall on the
// pixel grid, whatever message stood before it and whether a score title follows it.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QStatusBar>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "model/score.h"
#include "tests/common/corpus_folder.h"
#include "tests/model/score_builder.h"
#include "tests/window/event_settling.h"
#include "tests/window/status_room.h"
#include "tests/window/test_window.h"
#include "view/score_page.h"
#include "editing/clipboard/note_clipboard.h"
#include "editing/direction_account.h"
#include "editing/ties.h"
#include "model/directions.h"
#include "window/status/import_notices.h"
#include "window/status/status_message.h"

namespace {

using tesk::testing::pumpEventsUntil;
using tesk::testing::settleEvents;

const QChar ellipsis(0x2026);

// Four bars of one quarter note each, with neither title nor artist.
std::shared_ptr<tesk::Score> untitledScore()
{
    namespace build = tesk::testing;
    build::ScoreBuilder builder;
    for (int bar = 0; bar < 4; ++bar) {
        builder.bar();
        builder.beats(1, build::beat(build::duration(4), {build::note(2, 5)}));
    }
    builder.song()["title"] = "";
    builder.song()["artist"] = "";
    return std::make_shared<tesk::Score>(builder.document());
}

// The width of the text as its glyphs are placed, fractions of a pixel included.
double textAdvance(const QWidget& label, const QString& text)
{
    return QFontMetricsF(label.font(), &label).horizontalAdvance(text);
}

TEST(StatusMessage, TheWidthItAsksForHoldsEveryTextWhole)
{
    tesk::testing::windowApplication();
    // Every start of these messages: about half of them end less than half a pixel past a whole pixel, which a width
    // rounded to the nearest pixel loses.
    const QString messages[] = {
        QStringLiteral("Fret 25 is beyond the 24 frets of this track."),
        QStringLiteral("GP5 save failed"),
        QStringLiteral("Loading score"),
        QStringLiteral("GP5 saved: /home/player/Scores/Canon Rock (live take, drop D).gp5"),
    };
    int checked = 0;
    for (const QString& message : messages) {
        for (qsizetype length = 1; length <= message.size(); ++length) {
            const QString text = message.left(length);
            StatusMessage label;
            label.setText(text);
            label.resize(label.sizeHint());
            EXPECT_EQ(label.shownText(), text) << text.toStdString() << ": advance " << textAdvance(label, text)
                                               << " in " << label.width() << " px";
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
}

struct StatusMessageWindow : ::testing::Test {
    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window = tesk::testing::testWindow(folder);

    const StatusMessage& message() const
    {
        return *window->statusBar()->findChild<StatusMessage*>(QStringLiteral("StatusMessage"));
    }
    const QLabel& panel(const char* name) const
    {
        return *window->statusBar()->findChild<QLabel*>(QLatin1String(name));
    }

    // canon.gp5 at 1280 pixels after Tie Note at bar 203 (a three-digit bar, a page of two digits, a track named
    // "Guitar Player"), which takes off the tie's pinch harmonic and says so, with the undo figure showing.
    void tieNoteInCanon()
    {
        const QString canon = corpusFolder() + QStringLiteral("/gp5/canon.gp5");
        ASSERT_TRUE(QFileInfo::exists(canon)) << "no corpus at " << corpusFolder().toStdString();
        window->load(canon, false);
        ASSERT_TRUE(pumpEventsUntil([&] { return !window->loading; }));
        window->resize(1280, 740);
        window->show();
        window->scorePage->cursorBar = 202;
        window->scorePage->cursorBeat = 0;
        window->scorePage->cursorString = 2;
        window->syncViewsToCursor(false);
        window->dispatch(QStringLiteral("Note_Tie"), QStringLiteral("Note_Tie"));
        settleEvents(300);
        ASSERT_TRUE(panel("UndoMemory").isVisible());
    }
};

TEST_F(StatusMessageWindow, MessagesOneAfterAnotherAreReadWholeBeforeTheTitleOrCutOnlyWhenTheBarIsTooNarrow)
{
    ASSERT_NE(window->statusBar()->findChild<StatusMessage*>(QStringLiteral("StatusMessage")), nullptr);
    const QString canon = corpusFolder() + QStringLiteral("/gp5/canon.gp5");
    ASSERT_TRUE(QFileInfo::exists(canon)) << "no corpus at " << corpusFolder().toStdString();
    enum class Fits { Always, Never, WhereTheBarIsWide };
    const QString fret = QStringLiteral("Fret 25 is beyond the 24 frets of this track.");
    const QString saveFailed = QStringLiteral("GP5 save failed");
    const QString saved = QStringLiteral("GP5 saved: /home/player/Scores/Canon Rock (live take, drop D).gp5");
    const QString overLong = QStringLiteral("GP5 saved: /home/player/") +
                             QStringLiteral("Backing tracks/").repeated(60) + QStringLiteral("canon.gp5");
    // Long, short and back, an over-long one amid them, and the bar cleared between two.
    const struct {
        QString text;
        Fits fits;
    } sequence[] = {
        {fret, Fits::Always},
        {saveFailed, Fits::Always},
        {saved, Fits::WhereTheBarIsWide},
        {saveFailed, Fits::Always},
        {overLong, Fits::Never},
        {fret, Fits::Always},
        {QString(), Fits::Always},
        {saveFailed, Fits::Always},
        {fret, Fits::Always},
    };

    const struct {
        const char* name;
        QString score;  // empty: a score without title
        const char* title;
    } scores[] = {
        {"no title", QString(), ""},
        {"Canon Rock", canon, "JerryC - Canon Rock"},
    };
    for (const auto& s : scores) {
        if (s.score.isEmpty()) {
            window->installScore(untitledScore(), true);
        } else {
            window->load(s.score, false);
            ASSERT_TRUE(pumpEventsUntil([&] { return !window->loading; }));
        }
        ASSERT_NE(window->score, nullptr);
        for (const int width : {1366, 1024}) {
            window->resize(width, 700);
            window->show();
            settleEvents(50);
            ASSERT_EQ(window->width(), width);
            ASSERT_EQ(panel("StatusTitle").text(), QLatin1String(s.title));
            for (const auto& [text, fits] : sequence) {
                SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(width) + " px: \"" +
                             text.left(60).toStdString() + "\"");
                window->statusBar()->showMessage(text);
                settleEvents(50);
                const QLabel& track = panel("StatusTrack");
                const QLabel& title = panel("StatusTitle");
                const int trackEnd = track.x() + track.width();
                if (text.isEmpty()) {
                    EXPECT_FALSE(message().isVisible());
                    EXPECT_EQ(title.x(), trackEnd) << "the title follows the track again";
                    continue;
                }
                ASSERT_TRUE(message().isVisible());
                EXPECT_EQ(message().x(), trackEnd);
                EXPECT_EQ(title.x(), message().x() + message().width()) << "the title follows the message";
                // The message and the title share what the fields before them and the undo figure after them leave.
                const int room = title.x() + title.width() - trackEnd;
                const double needed = textAdvance(message(), text) + 2 * message().margin();
                const double titleNeeded = textAdvance(title, title.text()) + 2 * title.margin();
                const QString shown = message().shownText();
                if (fits == Fits::Never || (fits == Fits::WhereTheBarIsWide && needed > room)) {
                    ASSERT_GT(needed, room);
                    EXPECT_TRUE(shown.endsWith(ellipsis)) << shown.toStdString();
                    EXPECT_TRUE(text.startsWith(shown.chopped(1))) << shown.toStdString();
                    EXPECT_EQ(message().width(), room) << "the cut message takes the title's room too";
                    continue;
                }
                ASSERT_LE(needed, room);
                EXPECT_EQ(shown, text) << shown.toStdString();
                EXPECT_GE(message().contentsRect().width(), needed);
                EXPECT_LE(message().width(), needed + 1) << "the message takes the width of its text, no more";
                if (!title.text().isEmpty() && needed + titleNeeded <= room) {
                    EXPECT_GE(title.width(), titleNeeded) << "the title is read whole beside it";
                }
            }
            window->statusBar()->clearMessage();
        }
    }
}

}

namespace {

// The sentences that pastes and the tie commands leave in the status bar, at their longest, are read whole beside
// the other fields of canon.gp5 after Tie Note in the window's default width of 1280 pixels, measured in the bar's
// own font.
TEST_F(StatusMessageWindow, PasteAndTieSentencesAreReadWholeAtTheDefaultWidth)
{
    using namespace tesk::editing;
    ASSERT_NO_FATAL_FAILURE(tieNoteInCanon());
    ASSERT_EQ(window->width(), 1280);
    const QString tied = QStringLiteral("Tied without its pinch harmonic: a tie sounds as the note it holds.");
    ASSERT_EQ(window->statusBar()->currentMessage(), tied);
    EXPECT_EQ(message().shownText(), tied);

    const std::string endsBefore = "Nothing to tie to: the note before it ends before this beat.";
    QStringList texts;
    for (int harmonic = 1; harmonic <= 5; ++harmonic)
        texts << QString::fromStdString(harmonicTakenOffText(harmonic));
    texts << QString::fromStdString(noTieSourceReason())
          << QString::fromStdString(tiesLeftOutText({{1, endsBefore}, {3, endsBefore}, {4, endsBefore}}))
          << QString::fromStdString(tiesLeftOutText({{1, endsBefore}, {2, endsBefore}, {3, endsBefore}, {4, endsBefore},
                                                     {5, endsBefore}, {6, endsBefore}, {7, endsBefore}}))
          << QString::fromStdString(tiesLeftOutText({{16, endsBefore}}))
          << leftOutNotesText(1) << leftOutNotesText(4096);
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        window->statusBar()->showMessage(text);
        settleEvents(50);
        const QLabel& title = panel("StatusTitle");
        EXPECT_EQ(message().shownText(), text)
            << "advance " << textAdvance(message(), text) << " px in "
            << title.x() + title.width() - message().x() - 2 * message().margin() << " px";
    }
}

// The account of what a bar edit did to the direction signs is read whole at every width whose status bar shows its
// fields, from the default 1280 pixels down to the narrowest, and back: the bar draws the fullest of its lines that it holds whole,
// beside the fields of canon.gp5 after Tie Note; the tool tip holds the
// account with its bars.
TEST_F(StatusMessageWindow, AnAccountOfTheSignsIsReadWholeAtEveryWidthThatShowsTheFields)
{
    using namespace tesk::editing;
    ASSERT_NO_FATAL_FAILURE(tieNoteInCanon());

    const auto changes = [](std::vector<std::string> removed, std::vector<std::string> stranded,
                            std::vector<std::string> leftOut) {
        DirectionChanges told;
        // Bars of five digits, as a long score numbers them.
        for (const std::string& name : removed)
            told.removed.push_back({12344, name});
        for (const std::string& name : stranded)
            told.stranded.push_back({23455, name});
        for (const std::string& name : leftOut)
            told.leftOut.push_back({12344, name, 34566});
        return told;
    };
    std::vector<std::string> every;
    std::vector<std::string> jumps;
    for (const auto& sign : tesk::directions::signs()) {
        every.emplace_back(sign.label);
        if (!tesk::directions::jumpTarget(sign.label).empty())
            jumps.emplace_back(sign.label);
    }
    const std::vector<StatusAccount> accounts = {
        // Directions.gp5: bars 10-11 pasted at bar 1, bars 1-2 pasted at bar 3, bars 1-2 cut, bar 1 deleted.
        directionAccount(changes({"Coda", "Double Coda"}, {"Da Coda", "Da Double Coda"}, {"Da Segno", "Da Segno Segno"}),
                         DirectionEdit::Paste),
        directionAccount(changes({"Segno", "Segno Segno"},
                                 {"Da Segno", "Da Segno Segno", "Da Segno al Coda", "Da Segno al Double Coda",
                                  "Da Segno Segno al Coda", "Da Segno Segno al Double Coda", "Da Segno al Fine",
                                  "Da Segno Segno al Fine"},
                                 {"Coda", "Double Coda"}),
                         DirectionEdit::Paste),
        directionAccount(changes({"Coda", "Double Coda"}, {"Da Coda", "Da Double Coda"}, {}), DirectionEdit::Cut),
        directionAccount(changes({"Coda"}, {"Da Coda"}, {}), DirectionEdit::DeleteBar),
        // timer.gp's Fine, left out of the bars pasted before it.
        directionAccount(changes({}, {}, {"Fine"}), DirectionEdit::Paste),
        // The most there is to say: every sign gone, every jump to a sign left without it, every sign left out.
        directionAccount(changes(every, jumps, every), DirectionEdit::DeleteBar),
        directionAccount(changes(every, {}, {}), DirectionEdit::Cut),
        directionAccount(changes({}, {}, every), DirectionEdit::Paste),
        directionAccount(changes({"Da Segno Segno al Double Coda"}, {}, {}), DirectionEdit::DeleteBar),
        directionAccount(changes({}, {}, {"Da Segno Segno al Double Coda"}), DirectionEdit::Paste),
    };
    // The narrowest width that shows the fields and an account beside them, then every 23 pixels up to 1400, the
    // issue's 1000 and the default. The window itself may be narrowed further (it keeps no minimum width).
    window->resize(0, 740);
    settleEvents(50);
    ASSERT_LT(window->width(), 200) << "the window keeps no minimum width of its own";
    const int narrowest = tesk::testing::narrowestWidthForAnAccount(*window, message());
    ASSERT_GT(narrowest, 0);
    std::vector<int> widths = {1280, 1000};
    for (int width = 1400; width > narrowest; width -= 23)
        widths.push_back(width);
    widths.push_back(narrowest);
    widths.push_back(1280);
    int fuller = 0;
    for (const StatusAccount& account : accounts) {
        SCOPED_TRACE(account.lines.front().toStdString());
        window->showStatusAccount(account);
        EXPECT_EQ(message().toolTip(), tesk::importNotices::toolTip({account.toolTip}));
        for (const int width : widths) {
            SCOPED_TRACE(width);
            window->resize(width, 740);
            settleEvents(10);
            ASSERT_EQ(window->width(), width);
            const QLabel& title = panel("StatusTitle");
            const QLabel& track = panel("StatusTrack");
            ASSERT_EQ(message().x(), track.x() + track.width()) << "the message follows the fields";
            const int room = title.x() + title.width() - message().x() - 2 * message().margin();
            const QString shown = message().shownText();
            const qsizetype at = account.lines.indexOf(shown);
            ASSERT_GE(at, 0) << "cut: " << shown.toStdString() << " in " << room << " px";
            EXPECT_LE(textAdvance(message(), shown), room);
            // It says as much as the room holds: every fuller line is wider.
            for (qsizetype line = 0; line < at; ++line)
                EXPECT_GT(textAdvance(message(), account.lines[line]), room) << account.lines[line].toStdString();
            fuller += at > 0 && at + 1 < account.lines.size() ? 1 : 0;
        }
    }
    EXPECT_GT(fuller, 0) << "some width between the narrowest and the widest shows a line between the two";
}

}
