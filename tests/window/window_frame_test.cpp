/*
 * Checks the window's first size and its title through plain functions, without an application or
 * a window.
 */
#include <gtest/gtest.h>

#include <QRect>
#include <QSize>

#include "window/interface/window_frame.h"

namespace {

TEST(WindowFrame, TheFirstSizeFitsTheScreensAvailableArea)
{
    // The assumed frame is taken off the available area and the wanted size is cut to what
    // remains: 1024 x 600 leaves 1008 x 560, while 1600 x 970 has room for all of 1280 x 900. An
    // empty area cuts nothing.
    const struct {
        const char* name;
        QRect available;
        QSize size;
    } cases[] = {
        {"laptop 1366 x 768", QRect(0, 0, 1366, 768), QSize(1280, 728)},
        {"1600 x 1000 with a panel", QRect(0, 30, 1600, 970), QSize(1280, 900)},
        {"full HD", QRect(0, 0, 1920, 1080), QSize(1280, 900)},
        {"netbook", QRect(0, 0, 1024, 600), QSize(1008, 560)},
        {"no screen known", QRect(), QSize(1280, 900)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesk::windowFrame::fittedSize(QSize(1280, 900), c.available, tesk::windowFrame::assumedFrame), c.size)
            << c.name;
}

TEST(WindowFrame, TheTitleCarriesTheProgramsNameItself)
{
    EXPECT_EQ(tesk::windowFrame::titleWithProgram(QStringLiteral("Riff.gp5[*]")),
              QStringLiteral("Riff.gp5[*] \u2014 Tesk Rivare"));
    EXPECT_EQ(tesk::windowFrame::titleWithProgram(QString()), QStringLiteral("Tesk Rivare"));
}

}
