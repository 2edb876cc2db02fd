/*
 * Checks which part of a splitter handle reacts to the mouse and what an information panel paints.
 * Mouse events are built by hand and sent straight to the handle, and panels are rendered into
 * images whose pixels are compared.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QMouseEvent>

#include "tests/window/window_test_app.h"
#include "window/status/information_panel.h"
#include "window/interface/score_pane_splitter.h"

namespace {

// A release reports no button as still held, while the other events report the left one, as in a
// real drag.
void sendMouse(QWidget& widget, QEvent::Type type, QPoint position)
{
    QMouseEvent event(type, QPointF(position), widget.mapToGlobal(QPointF(position)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

TEST(ScorePaneSplitter, TheGrabBarIsCentredAndAtMost348Wide)
{
    EXPECT_EQ(ScorePaneHandle::grabBar(QSize(200, 8)), QRect(0, 2, 200, 4));
    // The bar is centred both ways: (1000 - 348) / 2 = 326 and (8 - 4) / 2 = 2. QRect::right() is
    // the last column inside, so 326 + 348 - 1 = 673.
    EXPECT_EQ(ScorePaneHandle::grabBar(QSize(1000, 8)), QRect(326, 2, 348, 4));
    EXPECT_EQ(ScorePaneHandle::grabBar(QSize(1000, 1000)).right(), 673);
}

TEST(ScorePaneSplitter, OnlyTheGrabBarDragsAndFits)
{
    tesk::testing::windowApplication();
    ScorePaneSplitter splitter(Qt::Vertical);
    int fits = 0;
    splitter.fit = [&] { ++fits; };
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    splitter.setHandleWidth(8);
    splitter.resize(1000, 600);
    // 400 + 192 plus the 8 pixel handle fill the height of 600.
    splitter.setSizes({400, 192});
    splitter.nameHandles();
    splitter.show();
    // QSplitter keeps handle 0 hidden; the one between the two widgets is 1.
    auto* handle = static_cast<ScorePaneHandle*>(splitter.handle(1));
    ASSERT_EQ(handle->objectName(), "LowerPaneGrabBar");
    const QList<int> before = splitter.sizes();

    // The bar covers x from 326 to 673, so 50 misses it and 500 below hits it.
    sendMouse(*handle, QEvent::MouseButtonPress, QPoint(50, 4));
    sendMouse(*handle, QEvent::MouseMove, QPoint(50, 60));
    sendMouse(*handle, QEvent::MouseButtonRelease, QPoint(50, 60));
    EXPECT_EQ(splitter.sizes(), before) << "a press outside the grab bar moves nothing";
    sendMouse(*handle, QEvent::MouseButtonDblClick, QPoint(50, 4));
    EXPECT_EQ(fits, 0);

    sendMouse(*handle, QEvent::MouseMove, QPoint(500, 4));
    EXPECT_TRUE(handle->hovered);
    EXPECT_EQ(handle->toolTip(), "Drag to resize tracks; double-click to fit");
    sendMouse(*handle, QEvent::MouseButtonDblClick, QPoint(500, 4));
    EXPECT_EQ(fits, 1);
    splitter.hide();
}

TEST(InformationPanel, WithoutIconOrSeparatorOnlyTheTextIsPainted)
{
    tesk::testing::windowApplication();
    InformationPanel plain;
    plain.separator = false;
    plain.resize(120, 24);
    InformationPanel marked;
    marked.icon = 1;
    marked.resize(120, 24);
    const auto paint = [](QWidget& panel) {
        QImage image(panel.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        // Without DrawWindowBackground the white fill stays wherever the panel paints nothing
        // itself.
        panel.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    const QImage blank = paint(plain);
    for (int y = 0; y < blank.height(); ++y)
        for (int x = 0; x < blank.width(); ++x)
            ASSERT_EQ(blank.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
    const QImage warning = paint(marked);
    EXPECT_EQ(warning.pixelColor(8, 16), QColor(255, 215, 45)) << "the warning triangle";
    // At a width of 120, x = 119 is the last column.
    EXPECT_NE(warning.pixelColor(119, 12), QColor(Qt::white)) << "the separator";
}

}
