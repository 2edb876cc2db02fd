// Pictures of the range tools' dialogs (finger positioning, the three selector modes, bar completion,
// transposition and the questions of the pitch tools for notes that fit nowhere or only beyond the neck, and what
// shifting them by octaves would merge) in the light and dark themes at 100 % and 200 %, written beside the test
// binary for a look by eye, each checked for legible ink and for texts that fit their widgets.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QSpinBox>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <memory>

#include "dialogs/range/complete_bars.h"
#include "dialogs/range/pitch_tool_question.h"
#include "dialogs/range/selector.h"
#include "dialogs/range/tool_options.h"
#include "dialogs/range/transpose.h"
#include "dialogs/tone_icons.h"
#include "tests/model/score_builder.h"
#include "tests/window/dialog_pictures.h"
#include "tests/window/window_test_app.h"
#include "window/interface/icons.h"
#include "window/interface/theme.h"

namespace {

using tesk::Json;

// Two tracks and 24 empty bars. The builder starts with one track, so the single track() call
// makes index 1 valid for the second name. Only the "song" object is returned, which is what the
// dialogs take, not the whole document.
Json rangePictureSong()
{
    tesk::testing::ScoreBuilder builder;
    builder.track(7);
    builder.song()["tracks"][0]["name"] = "Lead guitar";
    builder.song()["tracks"][1]["name"] = "Seven-string rhythm";
    for (int bar = 0; bar < 24; ++bar)
        builder.bar();
    return builder.take()["song"];
}

TEST(RangeToolPictures, EveryDialogIsLegibleInBothThemesAndNothingIsClipped)
{
    tesk::testing::windowApplication();
    // The style sheet belongs to the application, not to a dialog, so one set earlier in the same
    // process would show in these pictures.
    qApp->setStyleSheet(QString());
    const Json song = rangePictureSong();
    // Each entry pairs a name with a factory, so no dialog is built until checkDialogPictures
    // runs, after the icon style below is set. The factories hold `song` by reference, so it must
    // outlive that call.
    const std::vector<tesk::testing::DialogPicture> pictures = {
        {"finger_positioning",
         [&] { return std::make_unique<tesk::dialogs::ToolOptions>(song, 0, 4, QStringLiteral("fingers"), nullptr); }},
        {"let_ring_setup",
         [&] {
             auto dialog = std::make_unique<tesk::dialogs::Selector>(song, 0, 0, QStringLiteral("letRing"), nullptr);
             // click() also emits clicked, as a user's click would, which setChecked() does not.
             dialog->stringBoxes[2]->click();
             return dialog;
         }},
        {"palm_mute_setup_error",
         [&] {
             auto dialog = std::make_unique<tesk::dialogs::Selector>(song, 1, 0, QStringLiteral("palmMute"), nullptr);
             // Confirmed with no string ticked here, the state this entry's name calls an error.
             dialog->accept();
             return dialog;
         }},
        {"dynamics_setup",
         [&] {
             auto dialog = std::make_unique<tesk::dialogs::Selector>(song, 0, 0, QStringLiteral("velocity"), nullptr);
             dialog->stringBoxes[0]->click();
             dialog->stringBoxes[1]->click();
             // Two strings are ticked but only the second has a value picked here, so both kinds
             // of row are in one picture.
             dialog->valueCombos[1]->setCurrentIndex(1);
             return dialog;
         }},
        {"complete_bars", [&] { return std::make_unique<tesk::dialogs::CompleteBars>(song, 1, 3, nullptr); }},
        {"transpose",
         [&] {
             auto dialog = std::make_unique<tesk::dialogs::Transpose>(song, 0, 4, nullptr, QString());
             dialog->setSelection(3, 6, 12480, 24000, 0, false);
             dialog->semitonesBox->setValue(-7);
             return dialog;
         }},
        {"unplayable_transpose_question",
         [] {
             auto box = std::make_unique<QMessageBox>();
             // The function fills a box the caller owns. Its last argument here is false only for
             // this question; the three beyond the neck pass true.
             tesk::dialogs::preparePitchToolQuestion(*box, tesk::dialogs::transposeTool(),
                                                     {{0, QStringLiteral("Lead guitar"), {0, 3, 4, 5}}}, false);
             // The box is handed over as its base class; QObject's virtual destructor still
             // destroys it as a QMessageBox.
             return std::unique_ptr<QDialog>(std::move(box));
         }},
        {"transpose_beyond_neck_question",
         [] {
             auto box = std::make_unique<QMessageBox>();
             // Runs (20 to 23), single numbers (30, 32, 34) and a second track make a long text
             // for the clipping check. The box gets only these lists, not the song, so 45 may
             // exceed its 24 bars.
             tesk::dialogs::preparePitchToolQuestion(
                 *box, tesk::dialogs::transposeTool(),
                 {{0, QStringLiteral("Lead guitar"), {6, 7, 8, 11, 20, 21, 22, 23, 30, 32, 34, 36, 38, 40, 41}},
                  {1, QStringLiteral("Seven-string rhythm"), {45}}},
                 true);
             return std::unique_ptr<QDialog>(std::move(box));
         }},
        {"transpose_octave_merge_question",
         [] {
             auto box = std::make_unique<QMessageBox>();
             const std::vector<tesk::dialogs::UnplacedPlaces> strings = {
                 {7, QStringLiteral("Strings ensemble"), {78, 79, 81, 82, 83}}};
             // The same list is passed twice, as the unplaced notes and as the first half of the
             // merge argument, whose second half stays empty.
             tesk::dialogs::preparePitchToolQuestion(*box, tesk::dialogs::transposeTool(), strings, true,
                                                     {{{7, QStringLiteral("Strings ensemble"), {78, 79, 81, 82, 83}}}, {}});
             return std::unique_ptr<QDialog>(std::move(box));
         }},
        {"modal_shift_beyond_neck_question",
         [] {
             auto box = std::make_unique<QMessageBox>();
             tesk::dialogs::preparePitchToolQuestion(*box, tesk::dialogs::modalShiftTool(),
                                                     {{0, QStringLiteral("Lead guitar"), {45, 46, 47, 48, 49, 50, 51, 52}}},
                                                     true);
             return std::unique_ptr<QDialog>(std::move(box));
         }},
    };
    // The window gives the dialogs flat icons in the theme's colours; so does this test, and every icon must
    // stand out from the dialog's background in both themes.
    const QPalette applicationPalette = qApp->palette();
    tesk::dialogs::setToneIconStyle([](const QString& path, int tone) { return tesk::theme::flatIcon(QIcon(path), tone); });
    tesk::testing::checkDialogPictures(pictures, QStringLiteral(""), true, [](QDialog& dialog) {
        const QColor background = dialog.palette().color(QPalette::Window);
        for (QToolButton* tool : dialog.findChildren<QToolButton*>()) {
            // isVisibleTo() asks whether the button would show once the dialog does, so it does
            // not depend on the dialog being on screen.
            if (tool->icon().isNull() || !tool->isVisibleTo(&dialog))
                continue;
            const QImage icon = tool->icon().pixmap(20, 20).toImage().convertToFormat(QImage::Format_ARGB32);
            double ink = 0.0;
            double weight = 0.0;
            for (int y = 0; y < icon.height(); ++y)
                for (int x = 0; x < icon.width(); ++x) {
                    const QColor pixel = icon.pixelColor(x, y);
                    // Lightness is weighted by opacity, so transparent pixels count for nothing.
                    // An opaque pixel of 0.2 and a half-transparent one of 0.8 give 0.6 / 1.5 =
                    // 0.4.
                    ink += pixel.alphaF() * pixel.lightnessF();
                    weight += pixel.alphaF();
                }
            // Guards the division below. A failure leaves only this callback, so the resets after
            // checkDialogPictures still run.
            ASSERT_GT(weight, 0.0) << tool->objectName().toStdString();
            // The absolute difference serves dark ink on light and light on dark: a mean of 0.4 on
            // a background of 0.15 differs by 0.25 and fails.
            EXPECT_GT(std::abs(ink / weight - background.lightnessF()), 0.3)
                << "icon of " << tool->objectName().toStdString() << " hardly differs from the background";
        }
    });
    // The style is global, so it is cleared before other tests in this process build dialogs.
    tesk::dialogs::setToneIconStyle({});
    qApp->setPalette(applicationPalette);
}

}
