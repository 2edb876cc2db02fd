// Pictures of the scale dialogs (the scales dialog with its keyboard, the scale detection and the modal shift) in
// the light and dark themes at 100 % and 200 %, written beside the test binary for a look by eye, each checked for
// legible ink and for texts that fit their widgets, the scales dialog within its fixed 343 x 269.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

#include "dialogs/scales/modal_shift_dialog.h"
#include "dialogs/scales/scale_detection_dialog.h"
#include "dialogs/scales/scales_dialog.h"
#include "scales/scale_library.h"
#include "tests/common/melody_song.h"
#include "tests/window/dialog_pictures.h"
#include "tests/window/window_test_app.h"

namespace {

using tesk::Json;
namespace tune = tesk::testing;

Json scalePictureSong()
{
    return tune::melodySong({tune::melodyTrack({{{50, 1}}, {{52, 4}, {53, 4}, {55, 4}, {57, 4}}, {{59, 8}, {60, 8}, {62, 2}}})});
}

// The scales dialog places its widgets at fixed geometries in 343 x 269; the style's minimum button widths do not
// apply there, so what is checked is that every text is narrower than its widget and every widget lies inside.
TEST(ScaleDialogPictures, TheScalesDialogFitsItsFixedFrameInBothThemes)
{
    tesk::testing::windowApplication();
    qApp->setStyleSheet(QString());
    const QString folder = tesk::testing::pictureFolder();
    for (const char* scale : {"Dorian Mode", "Chromatic Scale"}) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(scale) + (dark ? " dark" : " light"));
            tesk::dialogs::Scales dialog(nullptr);
            dialog.setScale(scale[0] == 'D' ? 2 : 10, tesk::scaleLibrary::indexOf(QLatin1String(scale)));
            const QPalette palette = tesk::theme::buildPalette(dark);
            dialog.setPalette(palette);
            dialog.show();
            QCoreApplication::processEvents();
            EXPECT_EQ(dialog.size(), QSize(343, 269));
            for (QWidget* child : dialog.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                if (child->isVisibleTo(&dialog)) {
                    EXPECT_TRUE(dialog.rect().contains(child->geometry())) << child->objectName().toStdString();
                }
            }
            for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
                if (!button->isVisibleTo(&dialog))
                    continue;
                const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
                EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()) + icon, button->width() - 4)
                    << button->text().toStdString();
            }
            for (const double factor : {1.0, 2.0}) {
                const QImage image = tesk::testing::render(dialog, factor);
                const double share = tesk::testing::inkShare(image, palette.color(QPalette::Window));
                EXPECT_GT(share, 0.005);
                EXPECT_LT(share, 0.6);
                EXPECT_TRUE(image.save(QStringLiteral("%1/scales_%2_%3_%4.png")
                                           .arg(folder, QString::fromLatin1(scale).section(u' ', 0, 0).toLower(),
                                                dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                                factor > 1 ? QStringLiteral("200") : QStringLiteral("100"))));
            }
        }
    }
}

TEST(ScaleDialogPictures, DetectionAndModalShiftAreLegibleInBothThemesAndNothingIsClipped)
{
    tesk::testing::windowApplication();
    qApp->setStyleSheet(QString());
    const Json song = scalePictureSong();
    const std::vector<tesk::testing::DialogPicture> pictures = {
        {"scale_detection",
         [&] { return std::make_unique<tesk::dialogs::IntelligentScaleDetection>(song, 0, 1, nullptr); }},
        {"modal_shift",
         [&] {
             auto dialog = std::make_unique<tesk::dialogs::ModalShift>(song, 0, 1, nullptr, QString(), std::vector<int>{0});
             dialog->setCurrentScale(2, tesk::scaleLibrary::indexOf(QStringLiteral("Dorian Mode")));
             return dialog;
         }},
    };
    tesk::testing::checkDialogPictures(pictures, QStringLiteral(""), false);
}

}
