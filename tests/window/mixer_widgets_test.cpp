/*
 * Checks the mixer's slider and toggle and the information panel without showing a window. Slider
 * geometry and pointer mapping are compared with exact pixels, mouse input is sent as hand-built
 * events, and painting is checked by rendering into an image and reading single pixels. Qt widgets
 * need an application object, so windowApplication() runs before a test builds its first one.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "tests/window/window_test_app.h"
#include "window/status/information_panel.h"
#include "dialogs/mix/mixer_slider.h"
#include "window/tracks/mixer_toggle.h"

namespace {

// The caller owns the returned widget, which has no parent; the tests put it in a unique_ptr. At
// width 100 the default handle of 24 pixels has 100 - 24 - 2 = 74 pixels of travel, so its left
// edge runs from 1 to 75.
MixerSlider* slider(int minimum, int maximum, int value, int width)
{
    tesk::testing::windowApplication();
    auto* result = new MixerSlider;
    result->setRange(minimum, maximum);
    result->setValue(value);
    result->resize(width, 20);
    return result;
}

TEST(MixerSlider, TheHandleFollowsTheValueAndAPointerSetsIt)
{
    const struct {
        const char* name;
        int minimum, maximum, value, width;
        bool inverted;
        QRect handle;
    } cases[] = {
        {"volume at the minimum", 0, 16, 0, 100, false, QRect(QPoint(1, 2), QPoint(24, 17))},
        {"volume at the maximum", 0, 16, 16, 100, false, QRect(QPoint(75, 2), QPoint(98, 17))},
        {"pan centred", -8, 8, 0, 100, false, QRect(QPoint(38, 2), QPoint(61, 17))},
        {"inverted minimum", 0, 16, 0, 100, true, QRect(QPoint(75, 2), QPoint(98, 17))},
        {"range of one value divides by one", 3, 3, 3, 100, false, QRect(QPoint(1, 2), QPoint(24, 17))},
    };
    // QRect counts both corner points as inside, so 1 to 24 is 24 pixels wide. Half the travel
    // puts the centred pan handle at 1 + 37 = 38.
    for (const auto& c : cases) {
        std::unique_ptr<MixerSlider> s(slider(c.minimum, c.maximum, c.value, c.width));
        s->setInvertedAppearance(c.inverted);
        EXPECT_EQ(s->handleRect(), c.handle) << c.name;
    }

    std::unique_ptr<MixerSlider> s(slider(0, 16, 0, 100));
    const struct {
        double x;
        int value;
    } pointers[] = {{-20, 0}, {13, 0}, {50, 8}, {87, 16}, {300, 16}};
    // The pointer stands for the handle's middle, which runs from 13 to 87: x 50 gives (50 - 13) *
    // 16 / 74 = 8. Positions beyond the ends stop at the range's limits.
    for (const auto& p : pointers)
        EXPECT_EQ(s->valueForX(p.x), p.value) << p.x;
    s->setInvertedAppearance(true);
    EXPECT_EQ(s->valueForX(-20), 16);
}

TEST(MixerSlider, HandleWidthComesFromItsPropertyWithinTheWidget)
{
    std::unique_ptr<MixerSlider> s(slider(0, 16, 0, 100));
    EXPECT_EQ(s->handleWidth(), 24);
    s->setProperty("HandleWidth", 30);
    EXPECT_EQ(s->handleWidth(), 30);
    s->setProperty("HandleWidth", 0);
    EXPECT_EQ(s->handleWidth(), 1);
    s->setProperty("HandleWidth", 500);
    EXPECT_EQ(s->handleWidth(), 98);
    // The property still holds 500; the limit follows the current width less one pixel at each
    // side, here 3 - 2 = 1.
    s->resize(3, 20);
    EXPECT_EQ(s->handleWidth(), 1);
}

TEST(MixerSlider, APressJumpsToThePointerAndPaintingWorks)
{
    std::unique_ptr<MixerSlider> s(slider(0, 16, 0, 100));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(87, 10), QPointF(87, 10), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(s.get(), &press);
    EXPECT_EQ(s->value(), 16);
    EXPECT_TRUE(s->isSliderDown());
    // The release lies away from the press, which shows that the release position sets the value
    // too.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(50, 10), QPointF(50, 10), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(s.get(), &release);
    EXPECT_EQ(s->value(), 8);
    EXPECT_FALSE(s->isSliderDown());

    // At the maximum the fill runs to the handle's middle in red.
    s->setValue(16);
    QImage image(s->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    s->render(&image);
    // x 60 is left of the handle, which starts at 75. Hue 0 is red, while white and grey report
    // -1, so an unpainted pixel fails.
    EXPECT_EQ(image.pixelColor(60, 10).hue(), 0);
}

TEST(MixerToggle, CheckedButtonsFillBlueForSoloAndRedForMute)
{
    const QColor button(240, 240, 240);
    const struct {
        const char* name;
        bool solo, checked, pressed, hovered;
        QColor fill;
    } cases[] = {
        {"unchecked", true, false, false, false, button},
        {"solo on", true, true, false, false, QColor(55, 120, 225)},
        {"mute on", false, true, false, false, QColor(220, 65, 65)},
        {"pressed", false, true, true, true, QColor(220, 65, 65).darker(110)},
        {"hovered", true, true, false, true, QColor(55, 120, 225).lighter(108)},
    };
    // The pressed row is hovered as well and expects the darker shade: pressing takes precedence
    // over hovering.
    for (const auto& c : cases)
        EXPECT_EQ(MixerToggle::fillColor(c.solo, c.checked, c.pressed, c.hovered, button), c.fill) << c.name;
}

TEST(InformationPanel, ADoubleClickCallsItsCallbackAndTextStaysPlain)
{
    tesk::testing::windowApplication();
    InformationPanel panel;
    int calls = 0;
    panel.doubleClicked = [&] { ++calls; };
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &click);
    EXPECT_EQ(calls, 1);
    // With plain text, markup in a message is shown as typed and not read as formatting.
    EXPECT_EQ(panel.textFormat(), Qt::PlainText);
    EXPECT_EQ(panel.height(), 24);
    panel.icon = 1;
    panel.resize(120, 24);
    QImage image(panel.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    panel.render(&image);
    EXPECT_EQ(image.pixelColor(8, 16).rgb(), QColor(255, 215, 45).rgb());
}

}
