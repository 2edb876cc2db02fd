/*
 * The test drags a selection to the edge of the viewport and checks that the score scrolls and the
 * selection grows with it. Synthetic press, move and release events drive the page, while the real
 * cursor position stands for the resting pointer. The window must be shown and its events
 * processed first, because the pointer positions are worked out from the laid-out rows and bars.
 */
#include <gtest/gtest.h>

#include <QCursor>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QWindow>

#include <memory>

#include "model/score.h"
#include "tests/common/pointer_events.h"
#include "tests/window/window_test_app.h"
#include "view/score_page.h"
#include "view/score_scroll_area.h"
#include "window/main_window.h"
#include "window/files/new_score.h"

namespace {

// A single-track score of many bars, so that the horizontal layout runs far past the viewport.
std::shared_ptr<tesk::Score> longScore(int bars)
{
    // The blank document supplies the first bar and the loop adds the others, so a count of 1 or
    // less leaves it as it is.
    tesk::Json document = tesk::newScore::blankDocument();
    tesk::Json& song = document["song"];
    // Header and measure are copied out before the loop, since push_back can move the array's
    // elements and would leave references into it dangling.
    const tesk::Json header = song["measureHeaders"][0];
    const tesk::Json measure = song["tracks"][0]["measures"][0];
    for (int bar = 1; bar < bars; ++bar) {
        tesk::Json next = header;
        if (next.contains("number"))
            next["number"] = bar + 1;
        song["measureHeaders"].push_back(next);
        song["tracks"][0]["measures"].push_back(measure);
    }
    return std::make_shared<tesk::Score>(std::move(document));
}

TEST(DragAutoScroll, DraggingAtTheViewportEdgeScrollsAndExtendsTheSelection)
{
    tesk::testing::windowApplication();
    QTemporaryDir folder;
    const QString settingsPath = folder.filePath(QStringLiteral("TeskRivare.ini"));
    // The temporary QSettings writes its value to the file when it is destroyed at the end of this
    // statement, so the layout is on disk before the window is built.
    QSettings(settingsPath, QSettings::IniFormat).setValue(QStringLiteral("View/Layout"), QStringLiteral("Horizontal"));
    MainWindow window(settingsPath, QCoreApplication::applicationDirPath() + QStringLiteral("/assets/"));
    window.systemDark = [] { return false; };
    QStringList notices;
    window.showWarning = [&](const QString& title, const QString& text) { notices << title + ": " + text; };
    window.resize(900, 700);
    window.show();
    window.installScore(longScore(60), true);
    QCoreApplication::processEvents();
    ScorePage* page = window.scorePage;
    ASSERT_FALSE(page->rows.empty());
    QScrollBar* horizontal = window.scrollArea->horizontalScrollBar();
    ASSERT_GT(horizontal->maximum(), 0) << "the score must run past the viewport";

    const LayoutRow& row = page->rows.front();
    // Row positions are in layout units: the scale turns them into pixels, and the margin, already
    // in pixels, is added after it. The 2.5 spacings put the pointer halfway between two tab
    // lines.
    const int y = static_cast<int>((row.tabTop + 2.5 * page->tabLineSpacing) * page->layoutScale() + page->screenMargin());
    const ScorePage::BarSpan first = page->barRect(0);
    const ScorePage::BarSpan second = page->barRect(1);
    ASSERT_TRUE(first.valid && second.valid);
    // The first button argument is what is held down and the second is what changed, so the move
    // below passes the left button and then NoButton.
    tesk::testing::sendPointerEvent(page, QPoint((first.left + first.right) / 2, y), Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    tesk::testing::sendPointerEvent(page, QPoint((second.left + second.right) / 2, y), Qt::LeftButton, Qt::NoButton, QEvent::MouseMove);
    ASSERT_TRUE(page->dragSelecting);
    ASSERT_TRUE(page->selectionActive);
    EXPECT_TRUE(window.autoScrollTimer.isActive());

    // The pointer rests just inside the right edge of the viewport while the button stays down.
    QWidget* viewport = window.scrollArea->viewport();
    // dragAutoScroll takes no position, so the cursor itself is moved, two pixels inside the right
    // edge.
    QCursor::setPos(viewport->mapToGlobal(QPoint(viewport->width() - 2, viewport->height() / 2)));
    QCoreApplication::processEvents();
    const int barBefore = page->selectionEnd.bar;
    const int scrollBefore = horizontal->value();
    // Calling the tick function directly spares the test from waiting for the timer.
    for (int tick = 0; tick < 40; ++tick)
        window.dragAutoScroll();
    EXPECT_GT(horizontal->value(), scrollBefore);
    EXPECT_GT(page->selectionEnd.bar, barBefore);
    EXPECT_TRUE(page->selectionActive);

    // Releasing the button ends the scrolling.
    const QPoint release = page->mapFromGlobal(QCursor::pos());
    // The page has scrolled under the resting pointer, so the release point is mapped from the
    // global position again.
    tesk::testing::sendPointerEvent(page, release, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
    window.dragAutoScroll();
    EXPECT_FALSE(window.autoScrollTimer.isActive());
    EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('\n')).toStdString();
}

}
