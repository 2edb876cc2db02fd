/*
 * Exercises ToolbarDockHost by calling its createPopupMenu, relayoutToolbars and eventFilter
 * directly and reading its public fields. A QApplication has to exist before any widget, so each
 * test asks for it first. Bars are added to the host as in any QMainWindow and then registered
 * with it.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>

#include "tests/window/window_test_app.h"
#include "window/interface/toolbar_dock.h"

namespace {

// The same point serves as local and global position, so only differences between events carry
// meaning.
QMouseEvent mouse(QEvent::Type type, QPoint position, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    return QMouseEvent(type, QPointF(position), QPointF(position), button, buttons, Qt::NoModifier);
}

TEST(ToolbarDockHost, TheContextMenuEndsWithTheResetEntryAfterASeparator)
{
    tesk::testing::windowApplication();
    ToolbarDockHost host;
    QAction reset(QStringLiteral("Reset Toolbars"));
    host.resetActionProvider = [&] { return &reset; };
    // The caller owns the menu, but the reset action is merely borrowed by it. With no toolbar to
    // list, the reset entry stands alone without a separator.
    std::unique_ptr<QMenu> alone(host.createPopupMenu());
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->actions(), QList<QAction*>{&reset});

    auto* toolbar = new QToolBar(QStringLiteral("Standard"), &host);
    host.addToolBar(toolbar);
    host.registerToolBar(toolbar);
    std::unique_ptr<QMenu> menu(host.createPopupMenu());
    const QList<QAction*> entries = menu->actions();
    // Toolbar entry, separator and reset make at least three, which also keeps the index below in
    // range.
    ASSERT_GE(entries.size(), 3);
    EXPECT_TRUE(entries[entries.size() - 2]->isSeparator());
    EXPECT_EQ(entries.last(), &reset);
}

TEST(ToolbarDockHost, AToolbarWithoutRoomInItsRowGivesWayAndOffersTheRestBehindItsOverflowButton)
{
    tesk::testing::windowApplication();
    ToolbarDockHost host;
    host.setCentralWidget(new QWidget);
    QToolBar* toolbars[2] = {new QToolBar(QStringLiteral("First"), &host), new QToolBar(QStringLiteral("Second"), &host)};
    for (QToolBar* toolbar : toolbars) {
        for (int i = 0; i < 12; ++i)
            toolbar->addAction(QStringLiteral("Action %1").arg(i));
        host.addToolBar(toolbar);
        host.registerToolBar(toolbar);
    }
    host.layoutReady = true;
    // Looks for the extension button that QToolBar creates itself, under Qt's internal object
    // name.
    const auto overflow = [](QToolBar* toolbar) {
        auto* button = toolbar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        return button != nullptr && button->isVisible();
    };
    const int full = toolbars[0]->sizeHint().width() + toolbars[1]->sizeHint().width();
    host.resize(full + 200, 300);
    host.show();
    host.relayoutToolbars();
    QCoreApplication::processEvents();
    for (QToolBar* toolbar : toolbars) {
        EXPECT_EQ(toolbar->width(), toolbar->sizeHint().width()) << "never wider than its buttons";
        EXPECT_FALSE(overflow(toolbar));
    }

    // Leaves room for the whole first bar and half of the second, so the second one has to shrink.
    host.resize(toolbars[0]->sizeHint().width() + toolbars[1]->sizeHint().width() / 2, 300);
    host.relayoutToolbars();
    QCoreApplication::processEvents();
    EXPECT_EQ(toolbars[0]->width(), toolbars[0]->sizeHint().width());
    // QRect::right() is left + width - 1, hence the 1 on the other side.
    EXPECT_LE(toolbars[1]->geometry().right(), host.width() - 1) << "nothing reaches past the window's edge";
    EXPECT_LT(toolbars[1]->width(), toolbars[1]->sizeHint().width());
    EXPECT_TRUE(overflow(toolbars[1])) << "the rest is behind the overflow button";
    EXPECT_EQ(toolbars[0]->y(), toolbars[1]->y()) << "the row stays one row";
    EXPECT_EQ(host.minimumSizeHint().width(), 0);
}

TEST(ToolbarDockHost, PressingAHandleAndReleasingLeavesNoPreviewAndRestoresTheDragDistance)
{
    tesk::testing::windowApplication();
    // The drag distance is an application-wide setting. If it were not restored, later tests would
    // run with the lowered value.
    const int distance = QApplication::startDragDistance();
    ToolbarDockHost host;
    auto* toolbar = new QToolBar(QStringLiteral("Standard"), &host);
    host.addToolBar(toolbar);
    host.registerToolBar(toolbar);
    host.show();
    auto press = mouse(QEvent::MouseButtonPress, QPoint(2, 5), Qt::LeftButton, Qt::LeftButton);
    host.eventFilter(toolbar, &press);
    EXPECT_EQ(host.draggedToolbar, toolbar);
    EXPECT_EQ(QApplication::startDragDistance(), 2);
    EXPECT_TRUE(host.layoutChangedByUser);
    // A move names no causing button but still lists the left one as held; the release is the
    // other way round. The 10 pixels moved exceed the lowered distance of 2.
    auto move = mouse(QEvent::MouseMove, QPoint(12, 5), Qt::NoButton, Qt::LeftButton);
    host.eventFilter(toolbar, &move);
    ASSERT_NE(host.dragPreview, nullptr);
    EXPECT_TRUE(host.dragPreview->isVisible());
    auto release = mouse(QEvent::MouseButtonRelease, QPoint(12, 5), Qt::LeftButton, Qt::NoButton);
    host.eventFilter(toolbar, &release);
    EXPECT_FALSE(host.dragPreview->isVisible());
    EXPECT_EQ(QApplication::startDragDistance(), distance);
    EXPECT_EQ(host.draggedToolbar, nullptr);
}

TEST(ToolbarDockHost, AUserChangeIsReportedOnceByTheNextRelayout)
{
    tesk::testing::windowApplication();
    ToolbarDockHost host;
    int reported = 0;
    host.layoutChanged = [&] { ++reported; };
    host.layoutReady = true;
    host.layoutChangedByUser = true;
    host.relayoutToolbars();
    // The first call reports the change and clears the user flag, so this second one has nothing
    // to report.
    host.relayoutToolbars();
    EXPECT_EQ(reported, 1);
}

}
