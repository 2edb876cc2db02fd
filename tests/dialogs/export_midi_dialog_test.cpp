/*
 * Checks the MIDI export dialog: which tracks it starts with, how its "always" boxes drive whole
 * columns of the track table, which drum maps it offers and what it returns. Each test builds a
 * score and a temporary assets folder, opens the dialog on them with stored options, works the
 * widgets by object name and reads the outcome back through includedTracks(), trackOptions(),
 * drumMap() and options(). Rows and tracks count from 0 in the code but from 1 in the texts shown.
 * Only the runner test runs the dialog modally; the others use it without showing it.
 */
#include "dialogs/export_midi_dialog.h"

#include "dialogs/modal_runner.h"
#include "tests/common/modal_script.h"
#include "tests/playback/test_score.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

using tesk::midiExport::ExportMidiDialog;
using tesk::midiExport::Options;
using tesk::testing::press;
using tesk::testing::TestScore;
using tesk::testing::tick;
using tesk::testing::widgetNamed;

// An assets folder whose drums folder holds the given files.
struct DrumAssets {
    // The folder is deleted along with this object, so it has to outlive the dialogs that read
    // from it.
    QTemporaryDir folder;

    explicit DrumAssets(std::initializer_list<std::pair<const char*, const char*>> files)
    {
        // Made even for an empty list, so the dialog then finds an empty drums folder, not a
        // missing one.
        QDir(folder.path()).mkpath(QStringLiteral("drums"));
        for (const auto& [name, text] : files) {
            QFile file(folder.filePath(QStringLiteral("drums/") + QString::fromUtf8(name)));
            if (file.open(QIODevice::WriteOnly))
                file.write(text);
        }
    }

    QString path() const { return folder.path() + QLatin1Char('/'); }
};

// Four tracks: a guitar (program 25), a bass (33), an acoustic bass (32) and drums.
tesk::Score band()
{
    TestScore score(4, 1);
    const int programs[] = {25, 33, 32, 0};
    for (int t = 0; t < 4; ++t)
        score.channel(t)["instrument"] = programs[t];
    // Program 0 does not make the last track drums; this call does.
    score.percussion(3);
    return score.build();
}

// The member pointer picks the option to read, so one helper serves every column; the result has
// one value per track, in row order.
std::vector<bool> column(const ExportMidiDialog& dialog, bool tesk::midiExport::TrackOptions::*field)
{
    std::vector<bool> values;
    for (const auto& options : dialog.trackOptions())
        values.push_back(options.*field);
    return values;
}

// Builds the object name of a box in the track table: row 3 and "Rivare" give
// "MidiExport_3_Rivare".
QString boxName(int row, const char* column)
{
    return QStringLiteral("MidiExport_%1_%2").arg(row).arg(QLatin1String(column));
}

}

TEST(ExportMidiDialog, ExportStartsFromTheSoloAndMuteState)
{
    struct Case {
        const char* name;
        // Each pair is a key to set to true and the track that gets it, counted from 0, so "track
        // 2 muted" is {"isMute", 1}.
        std::vector<std::pair<const char*, int>> flags;
        std::vector<bool> included;
        bool exportEnabled;
    };
    // A solo leaves out the other tracks, but a mute wins over a solo on the same track. The third
    // case therefore exports nothing, and the Export button has to be disabled.
    const Case cases[] = {
        {"nothing soloed, track 2 muted", {{"isMute", 1}}, {true, false, true}, true},
        {"track 3 soloed", {{"isSolo", 2}}, {false, false, true}, true},
        {"track 3 soloed and muted", {{"isSolo", 2}, {"isMute", 2}}, {false, false, false}, false},
    };
    const DrumAssets assets({});
    for (const Case& c : cases) {
        TestScore score(3, 1);
        for (const auto& [key, track] : c.flags)
            score.song()["tracks"][track][key] = true;
        const tesk::Score built = score.build();
        ExportMidiDialog dialog(built, Options(), nullptr, assets.path());
        EXPECT_EQ(dialog.includedTracks(), c.included) << c.name;
        QPushButton* ok = widgetNamed<QDialogButtonBox>(dialog, QString()).button(QDialogButtonBox::Ok);
        EXPECT_EQ(ok->isEnabled(), c.exportEnabled) << c.name;
        EXPECT_EQ(ok->text(), QStringLiteral("Export"));
    }
}

TEST(ExportMidiDialog, TheAlwaysOptionsSetTheirColumns)
{
    const DrumAssets assets({});
    const tesk::Score score = band();
    Options stored;
    stored.alwaysShreddage = true;
    stored.alwaysCleanCC = true;
    ExportMidiDialog dialog(score, stored, nullptr, assets.path());
    using tesk::midiExport::TrackOptions;
    EXPECT_EQ(column(dialog, &TrackOptions::rivare), (std::vector<bool>{true, true, false, false}))
        << "guitars and the electric bass, not the acoustic bass or the drums";
    // Unlike the Rivare column, this one takes in every track, drums included. The split column
    // stays empty because its stored option was left off.
    EXPECT_EQ(column(dialog, &TrackOptions::clean), (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(column(dialog, &TrackOptions::split), (std::vector<bool>{false, false, false, false}));
    EXPECT_FALSE(widgetNamed<QCheckBox>(dialog, boxName(3, "Rivare")).isEnabled());

    tick(dialog, boxName(2, "Rivare"), true);
    // Set directly because a disabled box ignores clicks. It is now checked but still disabled,
    // and trackOptions() must report false for it.
    widgetNamed<QCheckBox>(dialog, boxName(3, "Rivare")).setChecked(true);
    EXPECT_EQ(column(dialog, &TrackOptions::rivare), (std::vector<bool>{true, true, true, false}))
        << "a disabled box counts as unchecked";
    tick(dialog, QStringLiteral("MidiExportAlwaysShreddage"), false);
    EXPECT_EQ(column(dialog, &TrackOptions::rivare), (std::vector<bool>{false, false, false, false}))
        << "unchecking clears every box, those ticked by hand too";
    // Ticking the option again brings back only the automatic choice: row 2, ticked by hand
    // earlier, stays off.
    tick(dialog, QStringLiteral("MidiExportAlwaysShreddage"), true);
    EXPECT_EQ(column(dialog, &TrackOptions::rivare), (std::vector<bool>{true, true, false, false}));

    tick(dialog, QStringLiteral("MidiExportAlwaysSplit"), true);
    tick(dialog, QStringLiteral("MidiExportAlwaysClean"), false);
    EXPECT_EQ(column(dialog, &TrackOptions::split), (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(column(dialog, &TrackOptions::clean), (std::vector<bool>{false, false, false, false}));
    // The options follow the boxes as they stand now, not the stored ones: clean was stored as on
    // but has been unticked since. The markers option was never touched and keeps its default.
    const Options options = dialog.options();
    EXPECT_TRUE(options.alwaysShreddage);
    EXPECT_TRUE(options.alwaysSplitProgramChanges);
    EXPECT_FALSE(options.alwaysCleanCC);
    EXPECT_TRUE(options.includeMarkers);
}

TEST(ExportMidiDialog, AMixChangeToAGuitarMakesAGuitarTrack)
{
    TestScore score(1, 1);
    // The track starts on program 0, so only the mix change to 29 on one of its beats can make it
    // count as a guitar track.
    score.channel(0)["instrument"] = 0;
    TestScore::setMixChange(score.beat(0, 0, 0, 1),
                            TestScore::mixChange({{"instrument", TestScore::mixItem(29)}}));
    EXPECT_TRUE(tesk::midiExport::isGuitarTrack(score.build(), 0));
    EXPECT_FALSE(tesk::midiExport::isGuitarTrack(band(), 2));
}

TEST(ExportMidiDialog, TheDrumMapComboOffersTheFolderWithoutAGeneralMidiFile)
{
    // Four files, two usable: "General MIDI.txt" would repeat the name of the built-in entry, and
    // the line in "Broken.txt" has one equals sign too many. They are given out of order so that
    // the sorting after the first entry shows.
    const DrumAssets assets({{"General MIDI.txt", "35 = 36\n"}, {"Rock Kit.txt", "35 = 36\n"},
                             {"Broken.txt", "35 = 36 = 37\n"}, {"Brush Kit.txt", "38 = 40\n"}});
    const tesk::Score score = band();
    Options stored;
    // Options store the file name with its ending, while the combo shows the name without it.
    stored.drumMap = QStringLiteral("Rock Kit.txt");
    ExportMidiDialog dialog(score, stored, nullptr, assets.path());
    QComboBox& combo = *dialog.drumMapCombo;
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    EXPECT_EQ(items, (QStringList{"General MIDI", "Brush Kit", "Rock Kit"}));
    EXPECT_EQ(combo.currentText(), QStringLiteral("Rock Kit"));
    EXPECT_TRUE(combo.isEnabled());
    ASSERT_TRUE(dialog.drumMap().has_value());
    EXPECT_EQ(dialog.drumMap()->fileName, QStringLiteral("Rock Kit.txt"));
    bool errorShown = false;
    // The message begins with the path of the temporary folder, which differs on each run, so only
    // its end is compared: file name, line number and reason.
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        errorShown = errorShown || label->text().endsWith(QStringLiteral("Broken.txt:1: invalid MIDI mapping"));
    EXPECT_TRUE(errorShown);

    tesk::testing::choose(dialog, QStringLiteral("MidiExportDrumMap"), QStringLiteral("General MIDI"));
    // General MIDI stands for no map at all, so there is neither a map object nor a file name to
    // store.
    EXPECT_FALSE(dialog.drumMap().has_value());
    EXPECT_EQ(dialog.options().drumMap, QString());

    Options missing;
    // A stored file that is no longer in the folder falls back to General MIDI.
    missing.drumMap = QStringLiteral("Gone.txt");
    TestScore guitarOnly(1, 1);
    const tesk::Score noDrums = guitarOnly.build();
    ExportMidiDialog other(noDrums, missing, nullptr, assets.path());
    EXPECT_EQ(other.drumMapCombo->currentText(), QStringLiteral("General MIDI"));
    EXPECT_FALSE(other.drumMapCombo->isEnabled()) << "no percussion track";
    tesk::testing::choose(other, QStringLiteral("MidiExportDrumMap"), QStringLiteral("Brush Kit"));
    EXPECT_EQ(other.options().drumMap, QStringLiteral("Brush Kit.txt")) << "the choice is still returned";
}

TEST(ExportMidiDialog, AScriptAnswersItThroughTheRunner)
{
    const DrumAssets assets({});
    const tesk::Score score = band();
    ExportMidiDialog dialog(score, Options(), nullptr, assets.path());
    tesk::dialogs::ModalRunner runner;
    runner.setScript([](QDialog& shown) {
        tick(shown, boxName(0, "Export"), false);
        tick(shown, QStringLiteral("MidiExportMarkers"), false);
        press(shown, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(runner.run(dialog), QDialog::Accepted);
    // The choices are read after the run has ended; closing the dialog does not reset its boxes.
    EXPECT_EQ(dialog.includedTracks(), (std::vector<bool>{false, true, true, true}));
    EXPECT_FALSE(dialog.options().includeMarkers);

    // The same dialog is run again with a new script each time, so what the first run unticked is
    // still unticked here.
    runner.setScript([](QDialog& shown) { press(shown, QDialogButtonBox::Cancel); });
    EXPECT_EQ(runner.run(dialog), QDialog::Rejected);
    runner.setScript([](QDialog&) {});
    EXPECT_EQ(runner.run(dialog), QDialog::Rejected) << "a dialog left open counts as rejected";

    runner.setScript([](QDialog& shown) {
        // Row 0 has been off since the first run; tick() sets a state and does not toggle, so all
        // four rows end up off. Export is then disabled, the press has no effect and the dialog
        // counts as left open.
        for (int row = 0; row < 4; ++row)
            tick(shown, boxName(row, "Export"), false);
        press(shown, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(runner.run(dialog), QDialog::Rejected) << "Export does nothing with no track to export";
}

TEST(ExportMidiDialog, ItLooksLikeAnExportDialog)
{
    const DrumAssets assets({{"Rock Kit.txt", "35 = 36\n"}});
    const tesk::Score score = band();
    ExportMidiDialog dialog(score, Options(), nullptr, assets.path());
    EXPECT_EQ(dialog.objectName(), QStringLiteral("ExportMidiDialog"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export MIDI"));
    const QTableWidget& table = widgetNamed<QTableWidget>(dialog, QStringLiteral("MidiExportTracks"));
    ASSERT_EQ(table.rowCount(), 4);
    EXPECT_EQ(table.item(1, 1)->text(), QStringLiteral("2. Track 2"));
    EXPECT_EQ(table.horizontalHeaderItem(2)->text(), QStringLiteral("Rivare"));
    EXPECT_EQ(table.columnWidth(0), 55);
    // grab() renders the dialog without showing it. The picture is measured in device pixels, so
    // the expected size holds for a pixel ratio of 1.
    const QImage picture = dialog.grab().toImage();
    EXPECT_EQ(picture.size(), QSize(800, 420));
    // A folder to look at the dialog in, when one is asked for.
    const QString shots = qEnvironmentVariable("TESK_DIALOG_SHOTS");
    // Without the variable nothing is written. If it is set, the folder must already exist, since
    // save() does not create it and the test would fail.
    if (!shots.isEmpty()) {
        EXPECT_TRUE(picture.save(QDir(shots).filePath(QStringLiteral("export-midi-dialog.png"))));
    }
}
