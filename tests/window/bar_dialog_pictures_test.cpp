// Pictures of the bar, tempo, loop and marker dialogs in the light and dark themes at 100 % and 200 %, written
// beside the test binary for a look by eye, with checks that the ink shows against the ground and that no label,
// button or group title is wider than its widget.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include <functional>
#include <memory>

#include "dialogs/bar/key_signature_dialog.h"
#include "dialogs/bar/loop_options.h"
#include "dialogs/bar/repeat_dialogs.h"
#include "dialogs/bar/tempo_dialog.h"
#include "dialogs/bar/time_signature_dialog.h"
#include "dialogs/bar/triplet_feel_dialog.h"
#include "dialogs/markers/marker_dialogs.h"
#include "model/defaults.h"
#include "tests/window/dialog_pictures.h"
#include "tests/window/window_test_app.h"
#include "view/music_outline.h"
#include "window/interface/theme.h"

namespace {

using tesk::Json;
using tesk::testing::clippedTexts;
using tesk::testing::inkShare;
using tesk::testing::render;

QString pictureMusicFamily()
{
    // The static makes registration happen once, at the first call, and later calls reuse the
    // name. The path depends on the application object, so tests call windowApplication() before
    // this.
    static const QString family = tesk::engraving::registerMusicFont(QCoreApplication::applicationDirPath()
                                                                     + QStringLiteral("/assets/Tesk.ttf"));
    return family;
}

Json pictureHeader()
{
    return tesk::editing::defaults().at("MeasureHeader");
}

Json songOfBars(int bars)
{
    // A copy of the defaults, so the changes below stay in this song. Its headers are replaced by
    // as many default bars as asked for; zero would leave an empty list.
    Json song = tesk::editing::defaults().at("Song");
    song["measureHeaders"] = Json::array();
    for (int i = 0; i < bars; ++i)
        song["measureHeaders"].push_back(pictureHeader());
    song["tempo"] = 120;
    song["tempoName"] = "Moderate";
    song["hideTempo"] = false;
    return song;
}

TEST(BarDialogPictures, EveryDialogIsLegibleInBothThemesAndNothingIsClipped)
{
    tesk::testing::windowApplication();
    // Another test may have left the window's style sheet on the application; the pictures show the dialogs alone.
    qApp->setStyleSheet(QString());
    const QString family = pictureMusicFamily();
    // An empty name means the font could not be registered, and the dialogs that draw music would
    // then be pictured without their glyphs, so the test stops here.
    ASSERT_FALSE(family.isEmpty());
    Json importedFeel = pictureHeader();
    importedFeel["tripletFeel"]["value"] = 4;
    Json sharpKey = pictureHeader();
    // The first number counts accidentals, positive for sharps and negative for flats, so 7 and -7
    // are the fullest signatures and need the most room in the preview.
    sharpKey["keySignature"]["value"] = Json::array({7, 0});
    Json flatKey = pictureHeader();
    flatKey["keySignature"]["value"] = Json::array({-7, 1});
    Json marked = songOfBars(12);
    // The marker sits on index 3, the same index the marker dialog below is given. Its colour is
    // spelled out as r, g and b values.
    marked["measureHeaders"][3]["marker"] =
        Json{{"$type", "Marker"}, {"title", "Chorus"}, {"color", {{"$type", "Color"}, {"r", 10}, {"g", 120}, {"b", 90}}}};
    // Each entry pairs a picture name with a function that builds the dialog, so a dialog comes
    // into being when the check asks for it, and can be built anew. The lambdas capture their
    // headers by copy and do not depend on the locals above.
    const std::vector<tesk::testing::DialogPicture> pictures = {
        {"tempo", [] { return std::make_unique<tesk::TempoDialog>(songOfBars(4), nullptr, pictureMusicFamily()); }},
        {"repeat_close", [] { return std::make_unique<tesk::RepeatCloseDialog>(pictureHeader(), nullptr); }},
        {"alternate_endings", [] { return std::make_unique<tesk::AlternateEndingsDialog>(pictureHeader(), nullptr); }},
        {"time_signature", [] { return std::make_unique<tesk::TimeSignatureDialog>(pictureHeader(), nullptr); }},
        {"time_signature_error",
         [] {
             // The pointer keeps the concrete dialog type here because beamGroup is needed to
             // enter a value; the change is made before the dialog is handed over, so the picture
             // shows the error state.
             auto dialog = std::make_unique<tesk::TimeSignatureDialog>(pictureHeader(), nullptr);
             dialog->beamGroup[0]->setValue(3);
             return dialog;
         }},
        {"key_treble_7_sharps",
         [sharpKey] { return std::make_unique<tesk::KeySignatureDialog>(sharpKey, nullptr, pictureMusicFamily(), false); }},
        {"key_treble_7_flats",
         [flatKey] { return std::make_unique<tesk::KeySignatureDialog>(flatKey, nullptr, pictureMusicFamily(), false); }},
        {"key_bass_7_sharps",
         [sharpKey] { return std::make_unique<tesk::KeySignatureDialog>(sharpKey, nullptr, pictureMusicFamily(), true); }},
        {"key_bass_7_flats",
         [flatKey] { return std::make_unique<tesk::KeySignatureDialog>(flatKey, nullptr, pictureMusicFamily(), true); }},
        {"triplet_feel_imported", [importedFeel] { return std::make_unique<TripletFeelDialog>(importedFeel, nullptr); }},
        {"loop_selection",
         [] {
             return std::make_unique<tesk::dialogs::LoopOptions>(songOfBars(20), 3, nullptr, true, 50, 100, 10, 2, 3, 6,
                                                                 true);
         }},
        {"marker_custom_colour",
         [marked] { return std::make_unique<tesk::dialogs::MarkerDialog>(marked["measureHeaders"], 3, nullptr, nullptr); }},
        {"markers_list",
         [] {
             tesk::dialogs::MarkersListActions actions;
             // The list does not receive its markers directly but asks for them through this
             // callback, which therefore has to be set before the dialog is constructed.
             actions.markers = [] {
                 return std::vector<tesk::dialogs::MarkerEntry>{{0, "Intro", QColor(255, 0, 0)},
                                                                {8, "Verse", QColor(0, 0, 255)},
                                                                {16, "Chorus", QColor(255, 153, 51)}};
             };
             return std::make_unique<tesk::dialogs::MarkersList>(actions, nullptr);
         }},
    };
    tesk::testing::checkDialogPictures(pictures, QStringLiteral(""), false);
}

TEST(BarDialogPictures, TheKeyPreviewDrawsOneAccidentalPerSharpOrFlat)
{
    tesk::testing::windowApplication();
    // Columns holding dark ink right of the clef, in the preview's own pixels, for 0, 3 and 7 sharps.
    const auto inkColumns = [](int key, bool bass) {
        tesk::KeySignaturePreview preview(pictureMusicFamily(), bass, nullptr);
        // The scan below uses fixed pixel positions, so the widget's size must not depend on a
        // layout or on the style.
        preview.setFixedSize(190, 104);
        // Ink is recognised by a lightness under 80, so the palette has to give dark ink on a
        // light ground; a dark theme would turn the count round.
        preview.setPalette(tesk::theme::buildPalette(false));
        preview.key = key;
        QImage image(preview.size(), QImage::Format_ARGB32);
        preview.render(&image);
        // The scan starts at x = 12 + 43 = 55, since 27 * 1.6 = 43.2 is cut to 43, and leaves out
        // two pixels at the right, top and bottom edges.
        int columns = 0;
        // Right of the clef: the accidentals start 29 units (x 1.6) after the staff's left edge.
        for (int x = 12 + static_cast<int>(27 * 1.6); x < image.width() - 2; ++x)
            for (int y = 2; y < image.height() - 2; ++y)
                if (image.pixelColor(x, y).lightness() < 80) {
                    ++columns;
                    // One dark pixel is enough for a column, so the count measures the width of
                    // the ink and not its amount.
                    break;
                }
        return columns;
    };
    for (const bool bass : {false, true}) {
        SCOPED_TRACE(bass ? "bass" : "treble");
        const int none = inkColumns(0, bass);
        const int three = inkColumns(3, bass);
        const int seven = inkColumns(7, bass);
        const int sevenFlats = inkColumns(-7, bass);
        // The staff runs through the scanned area too, so zero also requires its lines to be
        // lighter than the threshold and the clef to end before x = 55.
        EXPECT_EQ(none, 0);
        // The exact width depends on the glyphs, so the checks ask for clear growth instead: more
        // than ten columns for three sharps, and over ten more again for seven sharps or seven
        // flats.
        EXPECT_GT(three, 10);
        EXPECT_GT(seven, three + 10);
        EXPECT_GT(sevenFlats, three + 10);
    }
}

}
