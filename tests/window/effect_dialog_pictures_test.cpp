// Pictures of the beat and note effect dialogs in the light and dark themes at 100 % and 200 %, written beside
// the test binary for a look by eye, with checks that the ink shows against the ground and that no label, button
// or group title is wider than its widget.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QSpinBox>

#include <functional>
#include <memory>

#include "dialogs/effects/brush_dialog.h"
#include "dialogs/effects/effect_icons.h"
#include "dialogs/effects/effect_preview.h"
#include "dialogs/effects/grace_note_dialog.h"
#include "dialogs/effects/harmonic_dialog.h"
#include "dialogs/effects/text_effect_dialog.h"
#include "dialogs/effects/trill_dialog.h"
#include "dialogs/modal_runner.h"
#include "tests/window/dialog_pictures.h"
#include "tests/window/window_test_app.h"
#include "window/icons.h"
#include "window/theme.h"

namespace {

using tesk::Json;

struct EffectPicture {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
};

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
    const EffectPicture pictures[] = {
        {"text", [] { return std::make_unique<TextEffectDialog>(Json("Let it ring"), nullptr); }},
        {"brush_down", [] { return std::make_unique<BrushDialog>(Json(), 2, nullptr, true); }},
        {"brush_up", [] { return std::make_unique<BrushDialog>(Json{{"value", 8}}, 1, nullptr, false); }},
        {"grace", [] { return std::make_unique<GraceNoteDialog>(Json(), nullptr, 63, 5); }},
        {"grace_no_note",
         [] {
             auto dialog = std::make_unique<GraceNoteDialog>(Json(), nullptr, 99, 0);
             tesk::dialogs::ModalRunner leaveOpen;
             leaveOpen.setScript([](QDialog&) {});
             tesk::effects::runEffectDialog(leaveOpen, *dialog, false);
             return dialog;
         }},
        {"trill_imported_period", [importedTrill] { return std::make_unique<TrillDialog>(importedTrill, nullptr, 24, 2); }},
        {"harmonic_artificial", [] { return harmonicOfType(2); }},
        {"harmonic_tapped", [] { return harmonicOfType(3); }},
        {"harmonic_pinch", [] { return harmonicOfType(4); }},
        {"harmonic_semi", [] { return harmonicOfType(5); }},
    };
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/dialog-pictures");
    QDir().mkpath(folder);
    for (const EffectPicture& picture : pictures) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(picture.name) + (dark ? " dark" : " light"));
            std::unique_ptr<QDialog> dialog = picture.make();
            const QPalette palette = tesk::theme::buildPalette(dark);
            // Flat icons take their colour from the application's palette, as in the running program.
            qApp->setPalette(palette);
            dialog->setPalette(palette);
            dialog->show();
            QCoreApplication::processEvents();
            EXPECT_EQ(tesk::testing::clippedTexts(*dialog).join(QStringLiteral("; ")).toStdString(), "");
            for (const double scale : {1.0, 2.0}) {
                const QImage image = tesk::testing::render(*dialog, scale);
                ASSERT_FALSE(image.isNull());
                const double share = tesk::testing::inkShare(image, palette.color(QPalette::Window));
                EXPECT_GT(share, 0.005) << "scale " << scale;
                EXPECT_LT(share, 0.6) << "scale " << scale;
                const QString path = QStringLiteral("%1/effect_%2_%3_%4.png")
                                         .arg(folder, QLatin1String(picture.name),
                                              dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                              scale > 1 ? QStringLiteral("200") : QStringLiteral("100"));
                EXPECT_TRUE(image.save(path));
            }
        }
    }
    qApp->setPalette(applicationPalette);
    tesk::effects::setAssetIconStyle({});
}

}
