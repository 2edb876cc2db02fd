#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>

#include "tests/window/window_test_app.h"
#include "window/toolbar_dock.h"

namespace {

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
    std::unique_ptr<QMenu> alone(host.createPopupMenu());
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->actions(), QList<QAction*>{&reset});

    auto* toolbar = new QToolBar(QStringLiteral("Standard"), &host);
    host.addToolBar(toolbar);
    host.registerToolBar(toolbar);
    std::unique_ptr<QMenu> menu(host.createPopupMenu());
    const QList<QAction*> entries = menu->actions();
    ASSERT_GE(entries.size(), 3);
    EXPECT_TRUE(entries[entries.size() - 2]->isSeparator());
    EXPECT_EQ(entries.last(), &reset);
}

TEST(ToolbarDockHost, NarrowingKeepsTheWidestLayoutWidth)
{
    tesk::testing::windowApplication();
    ToolbarDockHost host;
    host.setCentralWidget(new QWidget);
    host.layoutReady = true;
    host.resize(900, 300);
    host.applyLayoutGeometry();
    host.resize(400, 300);
    host.applyLayoutGeometry();
    EXPECT_EQ(host.widestWidth, 900);
    EXPECT_EQ(host.minimumSizeHint().width(), 0);
}

TEST(ToolbarDockHost, PressingAHandleAndReleasingLeavesNoPreviewAndRestoresTheDragDistance)
{
    tesk::testing::windowApplication();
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
    host.relayoutToolbars();
    EXPECT_EQ(reported, 1);
}

}
