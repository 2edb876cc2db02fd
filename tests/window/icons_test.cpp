/*
 * Pins down how icons get their colours: a tone number is read from a file name, and a monochrome
 * shape is repainted in the colour that tone, icon mode and window brightness call for. The
 * palette tests share a fixture that creates the application first and puts the application-wide
 * palette back afterwards. The later tests show real message boxes and run the event loop, because
 * the icons are compared before and after showing. Colours are judged by reading single pixels of
 * rendered pixmaps, at points known to lie inside or outside the drawn shape.
 */
#include "window/interface/icons.h"

#include "dialogs/tone_icons.h"
#include "dialogs/unplayable_notes.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "tests/window/window_test_app.h"

namespace {

using tesk::theme::flatIcon;
using tesk::theme::iconTone;

// Strings alone go in here, so this test needs no application object, unlike the ones that render
// pixmaps.
TEST(IconTone, FollowsTheFileNameInAnyLetterCase)
{
    struct Case {
        const char* path;
        int tone;
    };
    // The near misses carry the rules. "Sound_PlayLooped" stays 0 although "sound_play" gives 1,
    // "sound_stopper" still gives 2 by its beginning, and "Yes.png/listen.png" gives 0 because the
    // folder part of a path does not count. An empty path is neutral too.
    const Case cases[] = {
        {"icons/Sound_PlayFromTheCurrentPosition.png", 1},
        {"/a/b/sound_play.png", 1},
        {"icons/Sound_PlayLooped.png", 0},
        {"icons/SOUND_PLAYLOOPED.PNG", 0},
        {"Yes.png", 1},
        {"ok.PNG", 1},
        {"Sound_Stop.png", 2},
        {"sound_stopper.png", 2},
        {"No.png", 2},
        {"CANCEL.png", 2},
        {"Note_QuarterNote.png", 0},
        {"Yes.png/listen.png", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(iconTone(QString::fromLatin1(c.path)), c.tone) << c.path;
}

// An opaque 8 by 8 square, covering pixels 4 to 11 each way, in a transparent 16 by 16 pixmap.
// Pixel (8, 8) is therefore inside the shape and (1, 1) outside it. The ink is black, which none
// of the expected colours is, so an icon left unpainted is noticed.
QIcon squareIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(4, 4, 8, 8, Qt::black);
    // The painter has to let go of the pixmap before the icon takes its copy.
    painter.end();
    return QIcon(pixmap);
}

class FlatIcon : public ::testing::Test {
protected:
    // The application must exist before its palette can be read and saved.
    void SetUp() override
    {
        tesk::testing::windowApplication();
        saved = QApplication::palette();
    }
    // The palette belongs to the whole application, so a dark window colour left behind would
    // reach the tests that run later.
    void TearDown() override { QApplication::setPalette(saved); }

    // Changes the Window role alone and keeps the rest of the current palette, so a difference
    // between the light and dark cases comes from that one colour. Each call overwrites the role,
    // so the cases do not add up.
    static QPalette windowPalette(const QColor& window)
    {
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Window, window);
        return palette;
    }

    QPalette saved;
};

TEST_F(FlatIcon, PaintsTheShapeInTheColourOfModeToneAndPalette)
{
    struct Case {
        const char* name;
        QColor window;
        QIcon::Mode mode;
        int tone;
        QColor expected;
    };
    // With the same tone 0, a window of 240 gives dark blue ink and a window of 40 gives white.
    // Tone 7 falls back to neutral, and the disabled mode wins over the tone: a positive icon and
    // a neutral one both turn the same grey.
    const Case cases[] = {
        {"neutral on light", QColor(240, 240, 240), QIcon::Normal, 0, QColor(24, 55, 97)},
        {"neutral on dark", QColor(40, 40, 40), QIcon::Normal, 0, QColor(255, 255, 255)},
        {"unknown tone is neutral", QColor(40, 40, 40), QIcon::Normal, 7, QColor(255, 255, 255)},
        {"positive", QColor(240, 240, 240), QIcon::Normal, 1, QColor(32, 181, 75)},
        {"negative on dark", QColor(40, 40, 40), QIcon::Active, 2, QColor(224, 51, 55)},
        {"disabled positive is grey", QColor(240, 240, 240), QIcon::Disabled, 1, QColor(145, 148, 153)},
        {"disabled neutral on dark is grey", QColor(40, 40, 40), QIcon::Disabled, 0, QColor(145, 148, 153)},
    };
    for (const Case& c : cases) {
        // The palette is set before the pixmap is requested, since the colour depends on the
        // window it will be seen against.
        QApplication::setPalette(windowPalette(c.window));
        const QImage image = flatIcon(squareIcon(), c.tone).pixmap(QSize(16, 16), c.mode).toImage();
        EXPECT_EQ(image.pixelColor(8, 8), c.expected) << c.name;
        EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0) << c.name << ": transparent stays transparent";
    }
}

TEST_F(FlatIcon, NullIconStaysNullAndMissingFileGivesNone)
{
    EXPECT_TRUE(flatIcon(QIcon(), 1).isNull());
    EXPECT_TRUE(tesk::theme::themedIcon(QStringLiteral("/no/such/icon.png")).isNull());
}

// A QIcon copy shares its engine, while clone() makes a new one; both ways of copying must keep
// the source shape and the tone.
TEST_F(FlatIcon, CloneKeepsSourceAndTone)
{
    QApplication::setPalette(windowPalette(QColor(240, 240, 240)));
    const QIcon copy = flatIcon(squareIcon(), 2);
    const QIcon detached = copy;  // copies share; a pixmap request must still recolour
    EXPECT_EQ(detached.pixmap(QSize(16, 16)).toImage().pixelColor(8, 8), QColor(224, 51, 55));
    // clone() hands ownership to the caller, hence the unique_ptr. The static_cast below relies on
    // the clone being a FlatIconEngine like its source.
    std::unique_ptr<QIconEngine> engine(tesk::theme::FlatIconEngine(squareIcon(), 1).clone());
    EXPECT_EQ(static_cast<tesk::theme::FlatIconEngine*>(engine.get())->tone, 1);
}

TEST(NoDialogIcon, DrawsARedRingWithABar)
{
    tesk::testing::windowApplication();
    const QImage image = tesk::theme::noDialogIcon().pixmap(QSize(40, 40)).toImage();
    // The ring has a radius of about 13 in a 40 pixel picture, so its top passes through (20, 7).
    // The checks use thresholds instead of exact colours because the curve's edge is blended.
    const QColor ring = image.pixelColor(20, 20 - 13);  // on the circle, straight above the centre
    EXPECT_GT(ring.red(), 150);
    EXPECT_LT(ring.green(), 100);
    EXPECT_EQ(image.pixelColor(20, 20).red() > 150, true) << "the bar crosses the centre";
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    const QImage disabled = tesk::theme::noDialogIcon().pixmap(QSize(40, 40), QIcon::Disabled).toImage();
    // The disabled picture is the same ring faded, so its opacity at that point must be clearly
    // below the full 255.
    EXPECT_LT(disabled.pixelColor(20, 20 - 13).alpha(), 160);
}

TEST(DialogIcons, GivesRoleIconsExceptToPreservedButtons)
{
    tesk::testing::windowApplication();
    tesk::theme::installDialogIcons();
    // The second call is deliberate: installing again must leave the dialogs working as after one
    // call.
    tesk::theme::installDialogIcons();
    EXPECT_TRUE(qApp->property("TeskDialogIcons").toBool());

    QMessageBox box;
    QPushButton* yes = box.addButton(QStringLiteral("Yes"), QMessageBox::YesRole);
    QPushButton* destructive = box.addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    QPushButton* kept = box.addButton(QStringLiteral("Keep"), QMessageBox::DestructiveRole);
    QPushButton* help = box.addButton(QStringLiteral("Help"), QMessageBox::HelpRole);
    // The mark is set, and the icon's cache key noted, before the box shows. A replaced icon would
    // have another key, so an equal key afterwards proves that the button was left alone although
    // its role is the one that gives "Delete" an icon.
    kept->setProperty("TeskPreserveDialogIcon", true);
    const qint64 keptKey = kept->icon().cacheKey();
    box.show();
    QApplication::processEvents();

    EXPECT_FALSE(yes->icon().isNull()) << "Yes.png from the assets folder";
    EXPECT_FALSE(destructive->icon().isNull());
    EXPECT_EQ(kept->icon().cacheKey(), keptKey);
    EXPECT_TRUE(help->icon().isNull());
    box.hide();
}


TEST(DialogIcons, UnplayableNoteButtonsKeepTheirOwnToneIcons)
{
    tesk::testing::windowApplication();
    tesk::theme::installDialogIcons();
    // The dialog code draws its tone icons through this callback, so it has to be in place before
    // the buttons are made.
    tesk::dialogs::setToneIconStyle(
        [](const QString& path, int tone) { return tesk::theme::flatIcon(QIcon(path), tone); });
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tuning Changed"), QStringLiteral("text"),
                    QMessageBox::NoButton);
    const tesk::dialogs::UnplayableNoteButtons buttons = tesk::dialogs::addUnplayableNoteButtons(&box);
    // Taken before the box shows, to catch the installed dialog icons replacing these by button
    // role.
    const qint64 keys[] = {buttons.octaveShift->icon().cacheKey(), buttons.deleteNotes->icon().cacheKey(),
                           buttons.goBack->icon().cacheKey()};
    box.show();
    QApplication::processEvents();
    EXPECT_EQ(buttons.octaveShift->icon().cacheKey(), keys[0]);
    EXPECT_EQ(buttons.deleteNotes->icon().cacheKey(), keys[1]);
    EXPECT_EQ(buttons.goBack->icon().cacheKey(), keys[2]);
    // The tones: the octave sign positive green, the delete sign negative red, Go Back neutral.
    const auto inkNear = [](const QIcon& icon, const QColor& expected) {
        // Judges the first nearly opaque pixel in reading order and ignores the rest. The alpha
        // limit skips blended edges, and a difference of 2 per channel allows for rounding.
        const QImage image = icon.pixmap(QSize(16, 16)).toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor ink = image.pixelColor(x, y);
                if (ink.alpha() > 240)
                    return std::abs(ink.red() - expected.red()) <= 2 && std::abs(ink.green() - expected.green()) <= 2
                        && std::abs(ink.blue() - expected.blue()) <= 2;
            }
        // An icon without an opaque pixel fails instead of passing unseen.
        return false;
    };
    // The expected colours come from flatIconColour itself, so these lines check which tone each
    // button was given, not the colour values, and hold under whatever palette is set.
    EXPECT_TRUE(inkNear(buttons.octaveShift->icon(), tesk::theme::flatIconColour(QIcon::Normal, 1)));
    EXPECT_TRUE(inkNear(buttons.deleteNotes->icon(), tesk::theme::flatIconColour(QIcon::Normal, 2)));
    EXPECT_TRUE(inkNear(buttons.goBack->icon(), tesk::theme::flatIconColour(QIcon::Normal, 0)));
    box.hide();
}

}
