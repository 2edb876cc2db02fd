// Pictures of the track dialogs, the mix table and the track questions in the light and dark themes at 100 % and
// 200 %, written beside the test binary for a look by eye ("Tahoma" is Liberation Sans in the fixed rectangles),
// with checks that the ink shows against the ground and that no label, button or group title is wider than its
// widget.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QSpinBox>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "dialogs/mix/mix_table_dialog.h"
#include "dialogs/modal_runner.h"
#include "dialogs/tone_icons.h"
#include "dialogs/track/add_track_dialog.h"
#include "dialogs/track/instrument_dialog.h"
#include "dialogs/track/track_properties_dialog.h"
#include "dialogs/unplayable_notes.h"
#include "model/defaults.h"
#include "tests/window/dialog_pictures.h"
#include "tests/window/window_test_app.h"
#include "window/interface/icons.h"
#include "window/interface/theme.h"

namespace {

using tesk::Json;

// Starts from the first track of a new blank score, so everything but the strings keeps that
// score's values. Strings are numbered from 1 in the order given, not sorted by pitch: {64, 59}
// gives string 1 the value 64 and string 2 the value 59.
Json pictureTrack(std::vector<int> tuning)
{
    Json track = tesk::editing::blankScore()["song"]["tracks"][0];
    track["strings"] = Json::array();
    for (std::size_t i = 0; i < tuning.size(); ++i)
        track["strings"].push_back({{"$type", "RivareString"}, {"number", int(i) + 1}, {"value", tuning[i]}});
    return track;
}

// Gives 128 names, "Instrument 0" to "Instrument 127", one for each MIDI program counted from 0,
// so a name seen in a picture tells its index.
QStringList pictureProgramNames()
{
    QStringList names;
    for (int i = 0; i < 128; ++i)
        names << QStringLiteral("Instrument %1").arg(i);
    return names;
}

// Hands the dialog back as a plain QDialog, as the picture table needs. Callers that reach for its
// options or runner cast it down, which holds because the object made here is of that exact type.
std::unique_ptr<QDialog> properties(Json track, const QString& settings)
{
    return std::make_unique<tesk::AddTrackPropertiesDialog>(track, nullptr, settings, false, pictureProgramNames());
}

// The box starts with NoButton, so its buttons come from addUnplayableNoteButtons.
std::unique_ptr<QDialog> questionBox(const char* name)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Tuning Changed"),
                                             QStringLiteral("Some notes cannot be played in the new tuning within this "
                                                            "track's tuning and MIDI note range (0–127)."),
                                             QMessageBox::NoButton);
    box->setObjectName(QLatin1String(name));
    tesk::dialogs::addUnplayableNoteButtons(box.get());
    return box;
}

TEST(TrackDialogPictures, EveryDialogIsLegibleInBothThemesAndNothingIsClipped)
{
    // Comes first because the lines below use qApp, which needs a living application object.
    tesk::testing::windowApplication();
    // An application style sheet can override palette colours, which would hide the difference
    // between the themes.
    qApp->setStyleSheet(QString());
    tesk::theme::installDialogIcons();
    tesk::dialogs::setToneIconStyle([](const QString& path, int tone) { return tesk::theme::flatIcon(QIcon(path), tone); });
    // Kept before any theme is applied, so that the end of the test can put it back.
    const QPalette applicationPalette = qApp->palette();
    QTemporaryDir settingsFolder;
    const QString settings = settingsFolder.filePath(QStringLiteral("TeskRivare.ini"));
    // The fifth string is the highest at 67, so this tuning does not fall steadily from first to
    // last.
    Json banjo = pictureTrack({62, 59, 55, 50, 67});
    banjo["isBanjoTrack"] = true;
    banjo["offset"] = 2;
    Json twelve = pictureTrack({64, 59, 55, 50, 45, 40});
    twelve["is12StringedRivareTrack"] = true;
    Json drums = pictureTrack({0, 0, 0, 0, 0, 0});
    drums["isPercussionTrack"] = true;
    drums["channel"]["instrument"] = 0;
    // Only volume, tempo and tempoName are replaced; the other entries stay at their defaults.
    // Volume 12 and tempo 132 differ from the 13 and 120 in inForce.
    Json mixChange = tesk::editing::defaults().at("MixTableChange");
    mixChange["volume"] = {{"$type", "MixTableItem"}, {"value", 12}, {"duration", 4}, {"allTracks", true}};
    mixChange["tempo"] = {{"$type", "MixTableItem"}, {"value", 132}, {"duration", 0}, {"allTracks", false}};
    mixChange["tempoName"] = "Moderate";
    const Json inForce = {{"instrument", 25}, {"volume", 13}, {"balance", 8}, {"tempo", 120}, {"bank", 0}};
    // Each entry holds a function that builds a new dialog on every call, so no dialog state
    // passes from one picture to the next. Most capture the locals above by reference, so the
    // table must not be used after this test returns.
    const std::vector<tesk::testing::DialogPicture> pictures = {
        {"properties_six", [&] { return properties(pictureTrack({64, 59, 55, 50, 45, 40}), settings); }},
        {"properties_nine", [&] { return properties(pictureTrack({64, 59, 55, 50, 45, 40, 35, 30, 25}), settings); }},
        {"properties_banjo_capo", [&] { return properties(banjo, settings); }},
        {"properties_twelve", [&] { return properties(twelve, settings); }},
        {"properties_percussion", [&] { return properties(drums, settings); }},
        {"properties_problem",
         [&] {
             // Both staff kinds are switched off and accept() is called before the dialog is
             // returned, so the picture shows the state that accept() leaves behind.
             auto dialog = properties(pictureTrack({64, 59, 55, 50, 45, 40}), settings);
             auto& edit = static_cast<tesk::AddTrackPropertiesDialog&>(*dialog);
             edit.options.at("notation")->setChecked(false);
             edit.options.at("tablature")->setChecked(false);
             edit.accept();
             return dialog;
         }},
        {"instrument_families", [] { return std::make_unique<tesk::InstrumentDialog>(pictureTrack({64}), pictureProgramNames(), nullptr, true); }},
        {"instrument_programs", [] { return std::make_unique<tesk::InstrumentDialog>(pictureTrack({64}), pictureProgramNames(), nullptr, false); }},
        {"instrument_drum_kits", [drums] { return std::make_unique<tesk::InstrumentDialog>(drums, pictureProgramNames(), nullptr, true); }},
        {"add_track", [] { return std::make_unique<tesk::AddTrackDialog>(nullptr); }},
        {"mix_table_empty", [&] { return std::make_unique<tesk::dialogs::MixTable>(Json(), pictureProgramNames(), nullptr, inForce, false); }},
        {"mix_table_change", [&] { return std::make_unique<tesk::dialogs::MixTable>(mixChange, pictureProgramNames(), nullptr, inForce, false); }},
        {"question_unplayable", [] { return questionBox("UnplayableTuningDialog"); }},
    };
    tesk::testing::checkDialogPictures(pictures, QStringLiteral("track_"), true);
    // The tuning editor opens inside the properties dialog: its runner pictures it and closes it.
    const QString folder = tesk::testing::pictureFolder();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "tuning editor dark" : "tuning editor light");
        const QPalette palette = tesk::theme::buildPalette(dark);
        // Set before the dialog is built, so widgets that read the application palette while being
        // constructed get this theme's colours.
        qApp->setPalette(palette);
        auto dialog = properties(pictureTrack({64, 60, 55, 50, 45, 40}), settings);
        auto& edit = static_cast<tesk::AddTrackPropertiesDialog&>(*dialog);
        tesk::dialogs::ModalRunner runner;
        int pictured = 0;
        // The script is only stored here; it runs when editLibraryTuning() below opens the editor
        // through the runner. It works on locals of this loop pass by reference.
        runner.setScript([&](QDialog& editor) {
            editor.setPalette(palette);
            editor.show();
            // Lets the pending show and layout events run, so widths are settled before they are
            // measured.
            QCoreApplication::processEvents();
            // Comparing the joined list with an empty string makes a failure print the clipped
            // texts themselves.
            EXPECT_EQ(tesk::testing::clippedTexts(editor).join(QStringLiteral("; ")).toStdString(), "");
            for (const double scale : {1.0, 2.0}) {
                const QImage image = tesk::testing::render(editor, scale);
                const double share = tesk::testing::inkShare(image, palette.color(QPalette::Window));
                // The ink must exceed half a percent. A failure here does not stop the loop, so
                // the image is still saved for inspection.
                EXPECT_GT(share, 0.005);
                EXPECT_TRUE(image.save(QStringLiteral("%1/track_tuning_editor_%2_%3.png")
                                           .arg(folder, dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                                scale > 1 ? QStringLiteral("200") : QStringLiteral("100"))));
            }
            // Counted before the editor is closed, so the check after the call can tell that the
            // script ran.
            ++pictured;
            editor.reject();
        });
        // Must be set before editLibraryTuning(), which would otherwise not reach the script.
        edit.runner = &runner;
        edit.editLibraryTuning();
        // Without this check, an editor that never opened would skip every check in the script and
        // the test would still pass.
        EXPECT_EQ(pictured, 1);
    }
    // Palette and icon style belong to the whole process, so they are reset for tests that run
    // later.
    qApp->setPalette(applicationPalette);
    tesk::dialogs::setToneIconStyle({});
}

}
