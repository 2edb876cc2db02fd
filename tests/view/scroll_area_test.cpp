/*
 * Sends wheel and resize events to a scroll area holding oversized content and checks what reaches
 * its callbacks and scroll bars. Wheel events go straight into the handler through turn, so their
 * effect can be read on the next line, while resizes are followed by a run of the event loop. The
 * fixture records zoom steps in zooms. The area's wheelRemainder lives on between events, so tests
 * that depend on it set it first.
 */
#include "view/score_scroll_area.h"

#include "view/gui_test_main.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include <stdexcept>
#include <vector>

namespace {

class TestArea : public ScoreScrollArea {
public:
    using ScoreScrollArea::wheelEvent;
};

// Angles are in Qt's eighths of a degree, where 120 is one notch of a common mouse wheel.
struct Wheel {
    QPoint pixels;
    QPoint angle;
    bool control = false;
};

void turn(TestArea& area, const Wheel& wheel)
{
    QWheelEvent event(QPointF(10, 10), QPointF(10, 10), wheel.pixels, wheel.angle, Qt::NoButton,
                      wheel.control ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
    area.wheelEvent(&event);
}

class ScrollArea : public ::testing::Test {
protected:
    void SetUp() override
    {
        tesk::testing::guiApplication();
        auto* content = new QWidget;
        // Far larger than the 400 by 300 area, so both bars have room and a value such as 1000 is
        // not clamped.
        content->setFixedSize(4000, 3000);
        area.setWidget(content);
        area.resize(400, 300);
        area.show();
        QApplication::processEvents();
        area.onZoomSteps = [this](int steps) { zooms.push_back(steps); };
    }

    TestArea area;
    std::vector<int> zooms;
};

TEST_F(ScrollArea, ControlWheelZoomsInWholeSteps)
{
    struct Case {
        const char* name;
        std::vector<Wheel> wheels;
        std::vector<int> steps;
        int remainder;
    };
    // One turn gives at most one callback: -240 arrives as a single -2, not two of -1. Pixels
    // weigh three angle units, so 40 pixels make 120, one step. An angle of 150 gives one step and
    // keeps 30; 40 + 40 - 80 ends at 0 with no callback.
    const std::vector<Case> cases = {
        {"a notch away", {{{}, {0, 120}, true}}, {1}, 0},
        {"two notches toward", {{{}, {0, -240}, true}}, {-2}, 0},
        {"trackpad in thirds", {{{}, {0, 40}, true}, {{}, {0, 40}, true}, {{}, {0, 40}, true}}, {1}, 0},
        {"turning back cancels", {{{}, {0, 40}, true}, {{}, {0, 40}, true}, {{}, {0, -80}, true}}, {}, 0},
        {"pixels count three times", {{{0, 40}, {}, true}}, {1}, 0},
        {"a partial step is kept", {{{}, {0, 150}, true}}, {1}, 30},
    };
    for (const Case& c : cases) {
        area.wheelRemainder = 0;
        zooms.clear();
        for (const Wheel& wheel : c.wheels)
            turn(area, wheel);
        EXPECT_EQ(zooms, c.steps) << c.name;
        EXPECT_EQ(area.wheelRemainder, c.remainder) << c.name;
    }
}

TEST_F(ScrollArea, SidewaysScrollMovesTheHorizontalBarAndAPlainWheelScrollsDown)
{
    QScrollBar* horizontal = area.horizontalScrollBar();
    ASSERT_GT(horizontal->maximum(), 2000);
    horizontal->setValue(1000);
    // A positive delta lowers the value: 1000 - 15 = 985.
    turn(area, {{15, 0}, {}, false});
    EXPECT_EQ(horizontal->value(), 985) << "a trackpad moves by its pixels";
    turn(area, {{}, {-120, 0}, false});
    EXPECT_EQ(horizontal->value(), 985 + 3 * horizontal->singleStep()) << "a notch moves three single steps";

    // Half a zoom step is pending; a plain wheel must drop it, or the next control turn would
    // start from 60.
    area.wheelRemainder = 60;
    const int down = area.verticalScrollBar()->value();
    turn(area, {{}, {0, -120}, false});
    EXPECT_GT(area.verticalScrollBar()->value(), down);
    EXPECT_EQ(area.wheelRemainder, 0);
    EXPECT_TRUE(zooms.empty());
}

TEST_F(ScrollArea, ViewportResizeIsReported)
{
    int resized = 0;
    area.onViewportResized = [&] { ++resized; };
    area.resize(600, 400);
    QApplication::processEvents();
    // One resize may reach the viewport as several events, so only a lower bound holds.
    EXPECT_GE(resized, 1);
}

// A failing zoom or relayout handler is shown through onFailure and does not leave the event handler.
TEST_F(ScrollArea, FailingHandlersAreShownAndTheAreaGoesOn)
{
    QStringList shown;
    area.onFailure = [&](const QString& message) { shown << message; };
    area.onZoomSteps = [](int) { throw std::runtime_error("zoom refused"); };
    area.onViewportResized = [] { throw std::runtime_error("layout refused"); };
    turn(area, {{}, {0, 120}, true});
    area.resize(640, 420);
    QApplication::processEvents();
    // Stops here if messages are absent, since front and back need a list that is not empty.
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown.front(), "zoom refused");
    EXPECT_EQ(shown.back(), "layout refused");

    area.onZoomSteps = [this](int steps) { zooms.push_back(steps); };
    turn(area, {{}, {0, 120}, true});
    // Exactly one step also shows that the failed notch was used up: had its 120 stayed in the
    // remainder, this turn would give 2.
    EXPECT_EQ(zooms, std::vector<int>{1});
}

}
