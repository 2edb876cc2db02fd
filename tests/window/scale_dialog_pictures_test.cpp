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

TEST(ScaleDialogPictures, EveryDialogIsLegibleInBothThemesAndNothingIsClipped)
{
    tesk::testing::windowApplication();
    qApp->setStyleSheet(QString());
    const Json song = scalePictureSong();
    const std::vector<tesk::testing::DialogPicture> pictures = {
        {"scales",
         [] {
             auto dialog = std::make_unique<tesk::dialogs::Scales>(nullptr);
             dialog->setScale(2, tesk::scaleLibrary::indexOf(QStringLiteral("Dorian Mode")));
             return dialog;
         }},
        {"scales_chromatic",
         [] {
             auto dialog = std::make_unique<tesk::dialogs::Scales>(nullptr);
             dialog->setScale(10, tesk::scaleLibrary::indexOf(QStringLiteral("Chromatic Scale")));
             return dialog;
         }},
        {"scale_detection",
         [&] { return std::make_unique<tesk::dialogs::IntelligentScaleDetection>(song, 0, 1, nullptr); }},
        {"modal_shift",
         [&] {
             auto dialog = std::make_unique<tesk::dialogs::ModalShift>(song, 0, 1, nullptr, QString(), std::vector<int>{0});
             dialog->setCurrentScale(2, tesk::scaleLibrary::indexOf(QStringLiteral("Dorian Mode")));
             return dialog;
         }},
    };
    tesk::testing::checkDialogPictures(pictures, QStringLiteral(""), false, [](QDialog& dialog) {
        if (dialog.objectName() != QLatin1String("ScalesDialog"))
            return;
        EXPECT_EQ(dialog.size(), QSize(343, 269));
        // Every child lies inside the fixed frame.
        for (QWidget* child : dialog.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isVisibleTo(&dialog))
                EXPECT_TRUE(dialog.rect().contains(child->geometry())) << child->objectName().toStdString();
        // The degree texts fit their buttons.
        for (QToolButton* degree : dialog.findChildren<QToolButton*>())
            if (degree->isVisibleTo(&dialog))
                EXPECT_LE(degree->fontMetrics().horizontalAdvance(degree->text()), degree->width() - 4)
                    << degree->text().toStdString();
    });
}

}
