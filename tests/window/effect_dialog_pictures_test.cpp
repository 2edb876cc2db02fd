// Pictures of the beat and note effect dialogs in the light and dark themes at 100 % and 200 %, written beside
// the test binary for a look by eye, with checks that the ink shows against the ground and that no label, button
// or group title is wider than its widget.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QSpinBox>
#include <QToolButton>

#include <cstdlib>
#include <functional>
#include <memory>

#include "dialogs/effects/bend_curve_preview.h"
#include "dialogs/effects/bend_effect_dialog.h"
#include "dialogs/effects/brush_dialog.h"
#include "dialogs/effects/effect_commands.h"
#include "dialogs/effects/effect_icons.h"
#include "dialogs/effects/effect_preview.h"
#include "dialogs/effects/grace_note_dialog.h"
#include "dialogs/effects/harmonic_dialog.h"
#include "dialogs/effects/text_effect_dialog.h"
#include "dialogs/effects/trill_dialog.h"
#include "dialogs/modal_runner.h"
#include "tests/window/dialog_pictures.h"
#include "tests/window/window_test_app.h"
#include "window/interface/icons.h"
#include "window/interface/theme.h"

namespace {

using tesk::Json;

// Shown as a command runs it without a selected note: OK disabled, the hint above the buttons.
std::unique_ptr<QDialog> withoutANote(std::unique_ptr<QDialog> dialog)
{
    tesk::dialogs::ModalRunner leaveOpen;
    leaveOpen.setScript([](QDialog&) {});
    tesk::effects::runEffectDialog(leaveOpen, *dialog, false);
    return dialog;
}

Json vibratoBend()
{
    const auto point = [](int position, int value, bool vibrato) {
        return Json{{"$type", "BendPoint"}, {"position", position}, {"value", value}, {"vibrato", vibrato}};
    };
    return {{"$type", "BendEffect"},
            {"type", {{"$enum", "BendType"}, {"value", 2}}},
            {"value", 100},
            {"points", Json::array({point(0, 0, false), point(4, 4, true), point(8, 4, true), point(12, 0, false)})}};
}

std::unique_ptr<QDialog> harmonicOfType(int type)
{
    return std::make_unique<HarmonicDialog>(Json{{"type", type}, {"fret", 17}}, nullptr, 87, 12, 42, 5);
}

TEST(EffectDialogPictures, EveryDialogIsLegibleInBothThemesAndNothingIsClipped)
{
    tesk::testing::windowApplication();
    qApp->setStyleSheet(QString());
    tesk::effects::setAssetIconStyle(&tesk::theme::themedIcon);
    const QPalette applicationPalette = qApp->palette();
    const Json importedTrill = {{"$type", "TrillEffect"}, {"fret", 3},
                                {"duration", {{"$type", "Duration"}, {"value", 24}}}};
    const std::vector<tesk::testing::DialogPicture> pictures = {
        {"text", [] { return std::make_unique<TextEffectDialog>(Json("Let it ring"), nullptr); }},
        {"brush_down", [] { return std::make_unique<BrushDialog>(Json(), 2, nullptr, true); }},
        {"brush_up", [] { return std::make_unique<BrushDialog>(Json{{"value", 8}}, 1, nullptr, false); }},
        {"grace", [] { return std::make_unique<GraceNoteDialog>(Json(), nullptr, 63, 5); }},
        {"grace_no_note", [] { return withoutANote(std::make_unique<GraceNoteDialog>(Json(), nullptr, 99, 0)); }},
        {"bend_vibrato", [] { return std::make_unique<BendEffectDialog>(vibratoBend(), false, nullptr); }},
        {"bend_presets_disabled",
         [] {
             auto dialog = std::make_unique<BendEffectDialog>(Json(), false, nullptr);
             for (QToolButton* button : dialog->findChildren<QToolButton*>())
                 if (dynamic_cast<BendPresetButton*>(button) != nullptr)
                     button->setEnabled(false);
             return dialog;
         }},
        {"tremolo_imported",
         [] {
             Json imported = vibratoBend();
             imported["type"]["value"] = 3;
             imported["points"] = Json::array({{{"position", 0}, {"value", 0}}, {{"position", 6}, {"value", -12}},
                                               {{"position", 12}, {"value", 8}}});
             return std::make_unique<BendEffectDialog>(imported, true, nullptr);
         }},
        {"note_duration_no_note",
         [] { return withoutANote(std::make_unique<tesk::effectCommands::NoteDurationDialog>(150, nullptr)); }},
        {"trill_imported_period", [importedTrill] { return std::make_unique<TrillDialog>(importedTrill, nullptr, 24, 2); }},
        {"harmonic_artificial", [] { return harmonicOfType(2); }},
        {"harmonic_tapped", [] { return harmonicOfType(3); }},
        {"harmonic_pinch", [] { return harmonicOfType(4); }},
        {"harmonic_semi", [] { return harmonicOfType(5); }},
    };
    // Flat icons take their colour from the application's palette, as in the running program.
    tesk::testing::checkDialogPictures(pictures, QStringLiteral("effect_"), true, [](QDialog& dialog) {
        // The widget classes have no meta-object of their own, so they are found by name.
        auto* curve = dynamic_cast<BendCurvePreview*>(dialog.findChild<QWidget*>(QStringLiteral("BendPreview")));
        if (curve == nullptr)
            return;
        // The curve must stand out from its ground in either theme.
        const QColor line = curve->palette().color(QPalette::Highlight);
        const QColor ground = curve->palette().color(QPalette::Base);
        EXPECT_GT(std::abs(line.lightness() - ground.lightness()), 40);
        const QImage drawn = curve->grab().toImage();
        int curvePixels = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                curvePixels += drawn.pixelColor(x, y) == line ? 1 : 0;
        EXPECT_GT(curvePixels, 100);
    });
    qApp->setPalette(applicationPalette);
    tesk::effects::setAssetIconStyle({});
}

}
