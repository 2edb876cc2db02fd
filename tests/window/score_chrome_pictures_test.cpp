// Pictures of the score window's own chrome in the light and the dark theme at 100 % and 200 %, cut from the
// window as the program builds it and saved beside the test binary for a look by eye: the flat score and timeline
// scroll bars, the grab bar between the score and the tracks, and the track list's channel menu. Each is checked on
// what was drawn: a thumb that stands out from its groove, the timeline's fixed thumb length, grip dots that show,
// the hovered grab bar, and channel buttons whose numbers show, the current one marked, none clipped.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "model/score.h"
#include "tests/model/score_builder.h"
#include "tests/window/dialog_pictures.h"
#include "tests/window/quiet_window.h"
#include "window/main_window.h"
#include "window/interface/score_pane_splitter.h"
#include "window/interface/theme.h"
#include "window/tracks/track_list.h"
#include "window/status/track_overview.h"

namespace {

using tesk::Json;

// Sixty bars on a guitar track and a drum track: enough pages and overview columns for every scroll bar to move.
Json chromeScore()
{
    tesk::testing::ScoreBuilder builder;
    builder.track();
    for (int bar = 0; bar < 60; ++bar) {
        builder.bar();
        builder.onTrack(0).beats(4, tesk::testing::beat(tesk::testing::duration(4), {tesk::testing::note(2, 3)}));
    }
    Json document = builder.take();
    Json& drums = document["song"]["tracks"][1];
    drums["isPercussionTrack"] = true;
    drums["channel"]["channel"] = 9;
    drums["channel"]["effectChannel"] = 9;
    drums["name"] = "Drums";
    return document;
}

QString chromePicturePath(const char* name, bool dark, double scale)
{
    return QStringLiteral("%1/chrome_%2_%3_%4.png")
        .arg(tesk::testing::pictureFolder(), QLatin1String(name), dark ? QStringLiteral("dark") : QStringLiteral("light"),
             scale > 1 ? QStringLiteral("200") : QStringLiteral("100"));
}

int colourCount(const QImage& image, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour ? 1 : 0;
    return count;
}

int lightnessGap(const QColor& a, const QColor& b)
{
    return std::abs(a.lightness() - b.lightness());
}

// The scroll bar drawn flat: a thumb of the bar's button colour on a groove of its window colour, far enough apart
// to be seen, and an outline around the thumb.
void expectFlatScrollBar(QScrollBar& bar, const char* name)
{
    SCOPED_TRACE(name);
    const QImage image = tesk::testing::render(bar, 1.0);
    const QColor thumb = bar.palette().color(QPalette::Button);
    const QColor groove = bar.palette().color(QPalette::Window);
    EXPECT_GT(colourCount(image, thumb), 100) << "a thumb";
    EXPECT_GT(colourCount(image, groove), 100) << "a groove";
    EXPECT_GT(colourCount(image, bar.palette().color(QPalette::Dark)), 20) << "the thumb's outline";
    EXPECT_GE(lightnessGap(thumb, groove), 30) << "the thumb stands out from the groove";
}

// The longest run of one colour along a row.
int longestRun(const QImage& image, int y, const QColor& colour)
{
    int best = 0;
    int run = 0;
    for (int x = 0; x < image.width(); ++x) {
        run = image.pixelColor(x, y) == colour ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

void sendHover(QWidget& widget, QPoint position)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(position), widget.mapToGlobal(QPointF(position)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
}

void expectGrabBar(ScorePaneHandle& handle)
{
    const int h = handle.height();
    const int w = handle.width();
    ASSERT_GE(w, 400) << "a handle wider than the grab bar";
    const QRect bar = ScorePaneHandle::grabBar(handle.size());
    sendHover(handle, QPoint(w - 5, h / 2));
    ASSERT_FALSE(handle.hovered);
    const QImage resting = tesk::testing::render(handle, 1.0);
    const QColor fill = handle.palette().color(QPalette::Button);
    EXPECT_EQ(resting.pixelColor(2, 1), fill);
    // The grip: two rows of dots every five pixels across the middle 340 pixels.
    int dots = 0;
    int weakest = 255;
    for (int x = 0; x < w; ++x) {
        const QColor upper = resting.pixelColor(x, h / 2 - 2);
        if (upper != fill) {
            ++dots;
            weakest = std::min(weakest, lightnessGap(upper, fill));
        }
    }
    EXPECT_EQ(dots, 68);
    EXPECT_GE(weakest, 25) << "the grip shows on the handle";
    EXPECT_NE(resting.pixelColor(w / 2, h - 1), fill) << "the line along the bottom edge";

    sendHover(handle, bar.center());
    ASSERT_TRUE(handle.hovered);
    const QImage hovered = tesk::testing::render(handle, 1.0);
    const QColor lit = hovered.pixelColor(bar.left() + 2, h / 2);
    EXPECT_NE(lit, fill) << "the hovered grab bar is lit";
    EXPECT_EQ(hovered.pixelColor(bar.left() - 3, h / 2), fill) << "outside the grab bar nothing is lit";
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&handle, &leave);
}

// The channel menu as the track list opens it on a row: its sixteen buttons, their numbers shown, the current one
// marked, "10" the drum channel's alone.
void pictureChannelMenu(MainWindow& window, int row, bool effect, const char* name, bool dark)
{
    SCOPED_TRACE(name);
    bool shown = false;
    window.runChannelMenu = [&](QMenu& menu, const QPoint& position) {
        shown = true;
        menu.popup(position);
        QCoreApplication::processEvents();
        EXPECT_EQ(tesk::testing::clippedTexts(menu).join(QStringLiteral("; ")).toStdString(), "");
        std::vector<QToolButton*> buttons;
        for (int n = 1; n <= 16; ++n)
            buttons.push_back(menu.findChild<QToolButton*>(QStringLiteral("ChannelChoice%1").arg(n)));
        ASSERT_EQ(std::count(buttons.begin(), buttons.end(), nullptr), 0);
        for (const double scale : {1.0, 2.0}) {
            const QImage image = tesk::testing::render(menu, scale);
            EXPECT_TRUE(image.save(chromePicturePath(name, dark, scale)));
            if (scale > 1)
                continue;
            // Every number stands out from its button, a disabled one less than any enabled one; the checked
            // button looks unlike the others.
            QColor checkedFill;
            QColor plainFill;
            int weakestEnabled = 255;
            int strongestDisabled = 0;
            for (QToolButton* button : buttons) {
                const QRect area(button->mapTo(&menu, QPoint(0, 0)), button->size());
                const QImage face = image.copy(area);
                const QColor middle = face.pixelColor(3, face.height() / 2);
                if (button->isChecked())
                    checkedFill = middle;
                else if (!plainFill.isValid())
                    plainFill = middle;
                int strongest = 0;
                for (int y = 0; y < face.height(); ++y)
                    for (int x = 0; x < face.width(); ++x)
                        strongest = std::max(strongest, lightnessGap(face.pixelColor(x, y), middle));
                if (button->isEnabled())
                    weakestEnabled = std::min(weakestEnabled, strongest);
                else
                    strongestDisabled = std::max(strongestDisabled, strongest);
                EXPECT_GE(strongest, 60) << "the number of " << button->objectName().toStdString();
            }
            EXPECT_GE(weakestEnabled, 90) << "enabled numbers read clearly";
            EXPECT_LT(strongestDisabled, weakestEnabled) << "disabled numbers are dimmer";
            ASSERT_TRUE(checkedFill.isValid()) << "one channel is current";
            ASSERT_TRUE(plainFill.isValid());
            EXPECT_GE(std::hypot(checkedFill.red() - plainFill.red(), checkedFill.green() - plainFill.green(),
                                 checkedFill.blue() - plainFill.blue()),
                      30)
                << "the current channel is marked";
        }
        menu.close();
    };
    window.trackCellDoubleClicked(row, effect ? tesk::trackList::EffectChannel : tesk::trackList::Channel);
    EXPECT_TRUE(shown);
    window.runChannelMenu = nullptr;
}

TEST(ScoreChromePictures, ScrollBarsGrabBarAndChannelMenuInBothThemes)
{
    QTemporaryDir folder;
    QStringList messages;
    auto window = tesk::testing::quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), messages);
    window->modalRunner.setScript([](QDialog& dialog) { dialog.reject(); });
    window->installScore(std::make_shared<tesk::Score>(chromeScore()), true);
    window->resize(1200, 800);
    window->show();
    QCoreApplication::processEvents();
    auto* vertical = window->findChild<QScrollBar*>(QStringLiteral("ScoreVerticalScrollBar"));
    auto* horizontal = window->findChild<QScrollBar*>(QStringLiteral("ScoreHorizontalScrollBar"));
    auto* timeline = window->findChild<QScrollBar*>(QStringLiteral("TimelineScrollBar"));
    // The splitter's first handle is never shown: the grab bar is the one between the score and the tracks.
    auto* handle = dynamic_cast<ScorePaneHandle*>(window->paneSplitter->handle(1));
    ASSERT_NE(vertical, nullptr);
    ASSERT_NE(horizontal, nullptr);
    ASSERT_NE(timeline, nullptr);
    ASSERT_NE(handle, nullptr);

    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        window->preferences.appearance = dark ? QStringLiteral("Dark") : QStringLiteral("Light");
        window->applyViewPreferences();
        QCoreApplication::processEvents();
        // The page layout scrolls down the pages and the horizontal screen layout along the bars; the timeline
        // always along the bars.
        window->dispatch(QStringLiteral("View_HorizontalScreenMode"), QString());
        QCoreApplication::processEvents();
        ASSERT_TRUE(horizontal->isVisible());
        ASSERT_GT(horizontal->maximum(), horizontal->minimum());
        for (const double scale : {1.0, 2.0})
            EXPECT_TRUE(tesk::testing::render(*horizontal, scale)
                            .save(chromePicturePath("score_horizontal_scroll_bar", dark, scale)));
        expectFlatScrollBar(*horizontal, "score horizontal");
        window->dispatch(QStringLiteral("View_PageMode"), QString());
        QCoreApplication::processEvents();
        ASSERT_TRUE(vertical->isVisible());
        ASSERT_GT(vertical->maximum(), vertical->minimum());
        ASSERT_TRUE(timeline->isVisible());
        ASSERT_GT(timeline->maximum(), timeline->minimum());
        for (const double scale : {1.0, 2.0}) {
            EXPECT_TRUE(tesk::testing::render(*window, scale).save(chromePicturePath("window", dark, scale)));
            EXPECT_TRUE(tesk::testing::render(*vertical, scale)
                            .save(chromePicturePath("score_vertical_scroll_bar", dark, scale)));
            EXPECT_TRUE(tesk::testing::render(*timeline, scale).save(chromePicturePath("timeline_scroll_bar", dark, scale)));
        }
        expectFlatScrollBar(*vertical, "score vertical");
        expectFlatScrollBar(*timeline, "timeline");
        const int pixels = timeline->property("ThumbPixels").toInt();
        const int run = longestRun(tesk::testing::render(*timeline, 1.0), timeline->height() / 2,
                                   timeline->palette().color(QPalette::Button));
        EXPECT_GE(run, pixels - 2) << "the timeline thumb keeps its own length";
        EXPECT_LE(run, pixels);

        expectGrabBar(*handle);
        sendHover(*handle, ScorePaneHandle::grabBar(handle->size()).center());
        for (const double scale : {1.0, 2.0})
            EXPECT_TRUE(tesk::testing::render(*handle, scale).save(chromePicturePath("grab_bar_hovered", dark, scale)));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(handle, &leave);

        pictureChannelMenu(*window, 0, false, "channel_menu_main", dark);
        pictureChannelMenu(*window, 1, true, "channel_menu_drums_effect", dark);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral(" | ")).toStdString();
    window->hide();
}

}
