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
#include "tests/window/test_window.h"
#include "view/score_page.h"
#include "editing/clipboard/note_clipboard.h"
#include "editing/clipboard/pasted_directions.h"
#include "editing/ties.h"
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
// the other fields of canon.gp5 in the window's default width of 1280 pixels, measured in the bar's own font: after
// Tie Note at bar 203 (a three-digit bar, a page of two digits, a track named "Guitar Player"), which takes off the
// tie's pinch harmonic and says so, with the undo figure showing. The account of a paste over direction signs says
// as much as the bar shows whole.
TEST_F(StatusMessageWindow, PasteAndTieSentencesAreReadWholeAtTheDefaultWidth)
{
    using namespace tesk::editing;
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
    ASSERT_EQ(window->width(), 1280);
    ASSERT_TRUE(panel("UndoMemory").isVisible());
    const QString tied = QStringLiteral("Tied without its pinch harmonic: a tie sounds as the note it holds.");
    ASSERT_EQ(window->statusBar()->currentMessage(), tied);
    EXPECT_EQ(message().shownText(), tied);

    const std::string endsBefore = "Nothing to tie to: the note before it ends before this beat.";
    const auto fits = [this](const QString& text) { return message().showsWhole(text, panel("StatusTitle")); };
    const auto directions = [&fits](std::vector<std::string> replaced, std::vector<std::string> stranded,
                                    std::vector<std::string> leftOut) {
        PastedDirections told;
        // Bars of five digits, as a long score numbers them.
        for (const std::string& name : replaced)
            told.replaced.push_back({12344, name});
        for (const std::string& name : stranded)
            told.stranded.push_back({23455, name});
        for (const std::string& name : leftOut)
            told.leftOut.push_back({12344, name, 34566});
        return pastedDirectionsText(told, fits);
    };
    QStringList texts;
    for (int harmonic = 1; harmonic <= 5; ++harmonic)
        texts << QString::fromStdString(harmonicTakenOffText(harmonic));
    texts << QString::fromStdString(noTieSourceReason())
          << QString::fromStdString(tiesLeftOutText({{1, endsBefore}, {3, endsBefore}, {4, endsBefore}}))
          << QString::fromStdString(tiesLeftOutText({{1, endsBefore}, {2, endsBefore}, {3, endsBefore}, {4, endsBefore},
                                                     {5, endsBefore}, {6, endsBefore}, {7, endsBefore}}))
          << QString::fromStdString(tiesLeftOutText({{16, endsBefore}}))
          << leftOutNotesText(1) << leftOutNotesText(4096)
          // Directions.gp5 with bars 10-11 pasted at bar 1; directions-symbols.gp with bars 7-8 at bar 11.
          << directions({"Coda", "Double Coda"}, {"Da Coda", "Da Double Coda"}, {"Da Segno", "Da Segno Segno"})
          << directions({"Da Double Coda"}, {}, {"Da Capo", "Da Segno al Fine"})
          << directions({}, {}, {"Da Segno Segno al Double Coda"})
          << directions({"Segno Segno", "Double Coda"}, {"Da Segno Segno al Double Coda", "Da Double Coda"}, {})
          << directions({"Da Segno Segno al Double Coda", "Da Segno Segno al Coda", "Segno Segno", "Double Coda"},
                        {"Da Segno Segno al Fine", "Da Double Coda"}, {"Da Segno al Double Coda"})
          << directions({"Da Segno Segno al Double Coda", "Da Segno Segno al Fine"}, {},
                        {"Da Capo al Double Coda", "Da Segno al Double Coda", "Da Segno Segno al Coda"});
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

}
