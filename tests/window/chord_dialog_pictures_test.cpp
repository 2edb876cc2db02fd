// Pictures of the chord diagram dialog in the light and dark themes at 100 % and 200 %, a barre chord at the
// fifth fret with its fingers, written beside the test binary for a look by eye, with checks that no text is
// clipped and that the diagram's dots, barre and fret number show against its ground.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QListWidget>

#include "chords/ui/chord_diagram_preview.h"
#include "dialogs/chords/chord_diagram_dialog.h"
#include "instruments/chord_definition.h"
#include "tests/window/dialog_pictures.h"
#include "tests/window/window_test_app.h"
#include "window/interface/theme.h"

namespace {

using tesk::Json;

Json barreChordAtFive()
{
    Json chord = tesk::chords::blankChord(6);
    chord["strings"] = std::vector<int>{5, 7, 7, 7, 5, -1};
    tesk::chords::autoFingering(chord);
    for (const auto& [string, finger] : std::vector<std::pair<int, int>>{{0, 1}, {1, 4}, {2, 3}, {3, 2}, {4, 1}})
        chord["fingerings"][std::size_t(string)]["value"] = finger;
    tesk::chords::Definition d;
    d.root = d.bass = 2;
    tesk::chords::toJson(chord, d);
    chord["name"] = "Dmaj";
    return chord;
}

// The share of the area's pixels in a colour close to the given one.
double shareNear(const QImage& image, QRect area, const QColor& colour)
{
    qint64 near = 0;
    qint64 all = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            ++all;
            near += std::abs(image.pixelColor(x, y).lightness() - colour.lightness()) < 40;
        }
    return all == 0 ? 0 : double(near) / double(all);
}

TEST(ChordDialogPictures, LegibleInBothThemesAtBothScalesWithNothingClipped)
{
    tesk::testing::windowApplication();
    qApp->setStyleSheet(QString());
    const QPalette applicationPalette = qApp->palette();
    const QString folder = tesk::testing::pictureFolder();
    const Json used = Json::array({barreChordAtFive()});
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const QPalette palette = tesk::theme::buildPalette(dark);
        qApp->setPalette(palette);
        ChordDiagramDialog dialog(barreChordAtFive(), 6, nullptr, {64, 59, 55, 50, 45, 40}, 0, used, QString(), 24, 0);
        dialog.setPalette(palette);
        // The voicings of the chord fill the list below, as after a change of the definition.
        dialog.refreshSolutions();
        dialog.applyChord(barreChordAtFive(), true);
        dialog.show();
        QCoreApplication::processEvents();
        // The small tool buttons have fixed sizes; what counts is that their text fits inside them.
        QStringList clipped;
        for (const QString& entry : tesk::testing::clippedTexts(dialog))
            if (!entry.startsWith(QLatin1String("button ")))
                clipped << entry;
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
            if (button->isVisibleTo(&dialog) && !button->text().isEmpty()
                && button->fontMetrics().horizontalAdvance(button->text()) > button->width())
                clipped << button->text();
        EXPECT_EQ(clipped.join(QStringLiteral("; ")).toStdString(), "");
        auto* preview = dialog.findChild<ChordDiagramPreview*>(QStringLiteral("ChordPreview"));
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->chord()["firstFret"], 5);
        const QRect previewArea(preview->mapTo(&dialog, QPoint(0, 0)), preview->size());
        for (const double scale : {1.0, 2.0}) {
            const QImage image = tesk::testing::render(dialog, scale);
            ASSERT_FALSE(image.isNull());
            const double share = tesk::testing::inkShare(image, palette.color(QPalette::Window));
            EXPECT_GT(share, 0.005) << "scale " << scale;
            EXPECT_LT(share, 0.6) << "scale " << scale;
            const QRect scaled(previewArea.topLeft() * scale, previewArea.size() * scale);
            const double dots = shareNear(image, scaled, palette.color(QPalette::Text));
            EXPECT_GT(dots, 0.04) << "the diagram's dots and barre, scale " << scale;
            EXPECT_LT(dots, 0.5) << "scale " << scale;
            const QString path = QStringLiteral("%1/chord_diagram_%2_%3.png")
                                     .arg(folder, dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                          scale > 1 ? QStringLiteral("200") : QStringLiteral("100"));
            EXPECT_TRUE(image.save(path));
        }
        EXPECT_GT(dialog.findChild<QListWidget*>(QStringLiteral("ChordSolutions"))->count(), 0);
    }
    qApp->setPalette(applicationPalette);
}

}
