// Pictures of the drum pads in the program's light and dark themes at 100 % and 200 %, for a look by eye: some
// pads lit, then the same panel in edit mode. Each picture is checked for what it must show: lit pads stand out
// from the others, and edit mode writes its captions.
#include "panels/percussion_pads.h"

#include "tests/window/dialog_pictures.h"
#include "tests/window/window_test_app.h"
#include "window/interface/theme.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

QImage padPicture(QWidget& pads, double scale)
{
    QImage image(pads.size() * scale, QImage::Format_ARGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    pads.render(&image);
    return image;
}

// The colour at a point of the pad's face beside its name, in widget pixels.
QColor padFace(const QImage& image, const tesk::panels::PercussionPad& pad, double scale)
{
    const QPoint at = pad.geometry().topLeft() + QPoint(8, 22);
    return image.pixelColor(static_cast<int>(at.x() * scale), static_cast<int>(at.y() * scale));
}

int difference(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Pixels that differ between two pictures of one size inside the rectangle (widget pixels).
int changedPixels(const QImage& a, const QImage& b, const QRect& area, double scale)
{
    int changed = 0;
    for (int y = static_cast<int>(area.top() * scale); y < static_cast<int>((area.bottom() + 1) * scale); ++y)
        for (int x = static_cast<int>(area.left() * scale); x < static_cast<int>((area.right() + 1) * scale); ++x)
            changed += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return changed;
}

// A window shown by an earlier test in the same process leaves its theme on the whole application (palette and
// style sheet); the pads are drawn here in the theme each picture names, and the application gets its own back.
class ApplicationTheme {
public:
    ApplicationTheme() : palette_(QApplication::palette()), sheet_(qApp->styleSheet()) {}
    ~ApplicationTheme()
    {
        qApp->setStyleSheet(sheet_);
        QApplication::setPalette(palette_);
    }
    ApplicationTheme(const ApplicationTheme&) = delete;
    ApplicationTheme& operator=(const ApplicationTheme&) = delete;

    void use(const QPalette& palette)
    {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(palette);
    }

private:
    QPalette palette_;
    QString sheet_;
};

TEST(PercussionPadPictures, LitPadsAndEditModeInBothThemesAndScales)
{
    tesk::testing::windowApplication();
    ApplicationTheme applicationTheme;
    QTemporaryDir folder;
    const QString pictures = tesk::testing::pictureFolder();
    for (const bool dark : {false, true}) {
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        SCOPED_TRACE(theme.toStdString());
        tesk::panels::PercussionPads pads(folder.filePath(QStringLiteral("TeskRivare.ini")), {});
        const QPalette palette = tesk::theme::buildPalette(dark);
        applicationTheme.use(palette);
        pads.setPalette(palette);
        // Kick, snare and closed hi-hat sound together.
        pads.setLitNotes({36, 38, 42});
        pads.show();
        for (const double scale : {1.0, 2.0}) {
            SCOPED_TRACE(scale);
            const QString size = scale > 1 ? QStringLiteral("200") : QStringLiteral("100");
            pads.setEditMode(false);
            const QImage lit = padPicture(pads, scale);
            pads.setEditMode(true);
            const QImage editing = padPicture(pads, scale);
            EXPECT_TRUE(lit.save(QStringLiteral("%1/percussion_pads_lit_%2_%3.png").arg(pictures, theme, size)));
            EXPECT_TRUE(editing.save(QStringLiteral("%1/percussion_pads_edit_%2_%3.png").arg(pictures, theme, size)));

            for (const QImage* image : {&lit, &editing}) {
                const double share = tesk::testing::inkShare(*image, palette.color(QPalette::Window));
                EXPECT_GT(share, 0.005);
                EXPECT_LT(share, 0.6);
            }
            // The three lit pads share one colour, far from the unlit pads beside them.
            const QColor kick = padFace(lit, *pads.pad(8), scale);
            EXPECT_LT(difference(kick, padFace(lit, *pads.pad(9), scale)), 12);
            EXPECT_LT(difference(kick, padFace(lit, *pads.pad(10), scale)), 12);
            for (const int unlit : {0, 7, 11, 15})
                EXPECT_GT(difference(kick, padFace(lit, *pads.pad(unlit), scale)), 90) << "pad " << unlit;
            // Edit mode changes the caption line of every pad and leaves the names above it alone.
            for (int i = 0; i < 16; ++i) {
                const QRect pad = pads.pad(i)->geometry();
                EXPECT_GT(changedPixels(lit, editing, QRect(pad.left() + 6, pad.bottom() - 16, pad.width() - 12, 10),
                                        scale),
                          20)
                    << "pad " << i;
                EXPECT_EQ(changedPixels(lit, editing, QRect(pad.left() + 6, pad.top() + 8, pad.width() - 12, 16),
                                        scale),
                          0)
                    << "pad " << i;
            }
        }
        pads.hide();
    }
}

}
