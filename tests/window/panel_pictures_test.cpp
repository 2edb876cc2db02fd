// Pictures of the keyboard and fretboard panels in the light and the dark theme at 100 % and 200 %, saved beside
// the test binary for a look by eye, each checked on what it must show: dots, rings and greyed keys; labels in
// their colours; the capo; the banjo's empty corner; the 12-string courses.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "model/score.h"
#include "panels/fretboard.h"
#include "panels/panel_holders.h"
#include "panels/piano_keyboard.h"
#include "tests/panels/panel_scores.h"
#include "tests/window/dialog_pictures.h"
#include "tests/window/window_test_app.h"
#include "window/interface/theme.h"

namespace {

// The name also becomes part of the saved file's name. The widget comes from a function rather
// than being stored, so each theme starts with a newly built panel.
struct PanelPicture {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
    // Checks the picture at 100 %, drawn in the theme's palette.
    std::function<void(const QWidget&, const QImage&, const QPalette&)> check;
};

bool reddish(const QColor& c)
{
    // The limits leave room for blended edges yet exclude the dark red of highlighted labels,
    // whose red is expected near 135, so this tells current notes from highlighted ones.
    return c.red() > 180 && c.green() < 90 && c.blue() < 90;
}

// The panel each picture is made of.
template <typename Panel>
const Panel& panelIn(const QWidget& widget)
{
    // A cast to a reference throws std::bad_cast when the widget is another kind of panel, so
    // callers have no null result to handle.
    return dynamic_cast<const Panel&>(widget);
}

tesk::Track pictureTrack(std::vector<int> tuning, int capo = 0, bool banjo = false, bool twelve = false)
{
    return tesk::testing::handMadeTrack(std::move(tuning), capo, banjo, false, twelve);
}

std::unique_ptr<QWidget> fretboardPicture(const tesk::Track& track, const tesk::keyboard::FretboardShown& shown)
{
    // A scale in the shown notes selects mode 5, an empty one mode 4; the same choice is repeated
    // for showMode below. The track is set before fitHeight, so the height is fitted with that
    // track's strings in place, and the notes come last.
    auto panel = std::make_unique<FretboardPanel>(shown.scale.empty() ? 4 : 5);
    panel->fretboard->setTrack(track, 24);
    panel->fitHeight();
    panel->showMode(shown.scale.empty() ? 4 : 5);
    panel->fretboard->updateNotes(shown, 0);
    return panel;
}

// The label colour just inside the lower left end of the label at a position, clear of its letters.
QColor labelFill(const QImage& image, const Fretboard& board, int string, int fret)
{
    // The point is in the board's own coordinates and is mapped to its parent before the pixel is
    // read. Widget coordinates serve directly as pixel positions here, which holds for a picture
    // at 100 % but not at 200 %.
    const QPointF centre = board.notePoint(string, fret);
    const QPoint inside(static_cast<int>(centre.x()) - 5, static_cast<int>(centre.y()) + 4);
    return image.pixelColor(board.mapTo(board.parentWidget(), inside));
}

TEST(PanelPictures, KeyboardAndFretboardsInBothThemes)
{
    // Qt needs an application object before any widget is created, so this must come before the
    // first make() call.
    tesk::testing::windowApplication();
    const std::vector<int> six{64, 59, 55, 50, 45, 40};
    const std::vector<PanelPicture> pictures{
        {"keyboard",
         [] {
             auto panel = std::make_unique<KeyboardPanel>(4);
             std::set<int> playable;
             for (int key = 40; key <= 88; ++key)
                 playable.insert(key);
             panel->keyboard->setPlayableNotes(playable);
             // Key 61 is in both sets, so the check can show that a filled dot wins over a ring.
             // Key 50 is highlighted without being current and must stay empty inside.
             panel->keyboard->setNotes({48, 52, 55, 61}, {50, 53, 57, 61, 70});
             return panel;
         },
         [](const QWidget& widget, const QImage& image, const QPalette&) {
             const PianoKeyboard& keyboard = *panelIn<KeyboardPanel>(widget).keyboard;
             const auto at = [&](int key, double y) {
                 const QRectF r = keyboard.keyRect(key);
                 return image.pixelColor(keyboard.mapTo(&widget, QPointF(r.center().x(), y).toPoint()));
             };
             EXPECT_TRUE(reddish(at(48, 50))) << "a current white key carries a filled dot";
             EXPECT_TRUE(reddish(at(61, 27))) << "current and highlighted: filled";
             EXPECT_FALSE(reddish(at(50, 50))) << "a ring is empty inside";
             // Keys 29 and 50 are both white, so the difference in lightness comes from 29 lying
             // below the playable range, which starts at 40.
             EXPECT_LT(at(29, 30).lightness(), at(50, 30).lightness() - 20) << "unreachable keys are greyed";
             EXPECT_LT(at(42, 20).lightness(), 60) << "black keys stay black";
         }},
        {"fretboard_six_strings",
         [six] {
             tesk::keyboard::FretboardShown shown;
             shown.current = {{1, 0}, {2, 1}, {3, 0}, {4, 2}, {5, 3}};
             shown.highlighted = {{1, 3}, {2, 3}, {6, 3}};
             return fretboardPicture(pictureTrack(six), shown);
         },
         [](const QWidget& widget, const QImage& image, const QPalette&) {
             const Fretboard& board = *panelIn<FretboardPanel>(widget).fretboard;
             EXPECT_TRUE(reddish(labelFill(image, board, 2, 1))) << "current labels are bright red";
             const QColor dark = labelFill(image, board, 6, 3);
             // The accepted red runs from 110 to 160, below the 180 that reddish() demands, so a
             // highlighted label cannot pass as a current one.
             EXPECT_NEAR(dark.red(), 135, 25) << "highlighted labels are dark red";
             EXPECT_LT(dark.green(), 60);
         }},
        {"fretboard_seven_strings_scale",
         [] {
             tesk::keyboard::FretboardShown shown;
             shown.current = {{7, 5}};
             // Root 9 is A, and the steps 0, 3, 5, 7, 10 give pitch classes 9, 0, 2, 4 and 7.
             // String 1 at fret 5 is 64 + 5 = 69, and 69 % 12 = 9 is in the scale. The filled
             // scale also puts the panel in mode 5.
             shown.scale = tesk::keyboard::scalePitches(9, 0, {{0, 3, 5, 7, 10}});
             return fretboardPicture(pictureTrack({64, 59, 55, 50, 45, 40, 35}), shown);
         },
         [](const QWidget& widget, const QImage& image, const QPalette&) {
             const Fretboard& board = *panelIn<FretboardPanel>(widget).fretboard;
             EXPECT_EQ(board.height(), 108);
             EXPECT_TRUE(reddish(labelFill(image, board, 7, 5)));
             // A minor pentatonic: string 1 fret 5 is A, a scale label; fret 6 (A#) is not.
             EXPECT_NEAR(labelFill(image, board, 1, 5).red(), 135, 25);
             EXPECT_LT(labelFill(image, board, 1, 6).red(), 120);
         }},
        {"fretboard_banjo_capo",
         [] {
             tesk::keyboard::FretboardShown shown;
             shown.current = {{5, 0}, {4, 2}, {1, 4}};
             return fretboardPicture(pictureTrack({62, 59, 55, 50, 67}, 2, true), shown);
         },
         [](const QWidget& widget, const QImage& image, const QPalette&) {
             const Fretboard& board = *panelIn<FretboardPanel>(widget).fretboard;
             const QPoint corner = board.mapTo(&widget, QPoint(6, board.height() - 4));
             EXPECT_EQ(image.pixelColor(corner), board.palette().color(QPalette::Window))
                 << "the board stays empty below string 4 left of the short string's nut";
             // The track's capo is at fret 2, so the sample is taken at that fret's x, close to
             // the top edge of the board.
             const QPoint capo = board.mapTo(&widget, QPoint(static_cast<int>(board.fretX(2)), 4));
             const QColor blue = image.pixelColor(capo);
             EXPECT_GT(blue.blue(), blue.red() + 40) << "the capo is blue";
             EXPECT_TRUE(reddish(labelFill(image, board, 5, 0))) << "the short string's open note at its nut";
         }},
        {"fretboard_twelve_string",
         [six] {
             tesk::keyboard::FretboardShown shown;
             shown.current = {{3, 2}};
             return fretboardPicture(pictureTrack(six, 0, false, true), shown);
         },
         [](const QWidget& widget, const QImage& image, const QPalette&) {
             const Fretboard& board = *panelIn<FretboardPanel>(widget).fretboard;
             // Halfway between frets 7 and 8 the sample column misses the fret wires, and the one
             // label shown, on string 3 at fret 2, is far away.
             const int x = static_cast<int>((board.fretX(7) + board.fretX(8)) / 2);
             const double y = board.stringY(4);
             // The brightest row within two pixels of a height.
             const auto light = [&](double row) {
                 // A thin string may be drawn a pixel off its computed height, so the maximum over
                 // five rows is taken instead of trusting one.
                 int brightest = 0;
                 for (int r = static_cast<int>(row) - 2; r <= static_cast<int>(row) + 2; ++r)
                     brightest = std::max(brightest, image.pixelColor(board.mapTo(&widget, QPoint(x, r))).lightness());
                 return brightest;
             };
             EXPECT_GT(light(y - 2.1), 150) << "the course at the string's tuning";
             EXPECT_GT(light(y + 2.1), 110) << "the thinner octave course";
             // The five rows around y + 7 start below both courses, which lie about two pixels
             // either side of y, so a bright string cannot leak into this reading.
             EXPECT_LT(light(y + 7), 90) << "wood between the strings";
         }},
    };

    const QString folder = tesk::testing::pictureFolder();
    for (const PanelPicture& picture : pictures) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(picture.name) + (dark ? " dark" : " light"));
            std::unique_ptr<QWidget> widget = picture.make();
            const QPalette palette = tesk::theme::buildPalette(dark);
            widget->setPalette(palette);
            widget->show();
            // Handles the pending show and layout events first, so that the size read for the
            // image and the positions used by the checks are settled.
            QApplication::processEvents();
            for (const double scale : {1.0, 2.0}) {
                // The image is made larger in real pixels and then told its pixel ratio, so the
                // widget still paints in its own coordinates: a panel 300 wide fills 600 pixels at
                // 200 %. The fill is needed because a new QImage starts with undefined contents.
                QImage image(widget->size() * scale, QImage::Format_ARGB32);
                image.setDevicePixelRatio(scale);
                image.fill(palette.color(QPalette::Window));
                widget->render(&image);
                // The checks read pixels at widget coordinates, which match the image at this
                // scale alone; the 200 % picture is just saved.
                if (scale == 1.0)
                    picture.check(*widget, image, palette);
                // The keyboard in the light theme at 100 % becomes panel_keyboard_light_100.png.
                // Name, theme and scale together keep the pictures from overwriting one another.
                const QString path = QStringLiteral("%1/panel_%2_%3_%4.png")
                                         .arg(folder, QLatin1String(picture.name),
                                              dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                              scale > 1 ? QStringLiteral("200") : QStringLiteral("100"));
                EXPECT_TRUE(image.save(path));
            }
        }
    }
}

}
