/*
 * Builds small MIDI files in memory, opens the import dialog on them and drives it through its
 * cells, combo boxes and buttons, then checks what the rows, the status label, the Import button
 * and the built score say. The fixture puts a track without notes at row 0, so the tracks a test
 * passes in start at row 1, and rows, widget names such as ImportProgram_1 and the entries of
 * trackImports() share that numbering. A change to a cell goes through the table item's data, and
 * the dialog has updated the range, fit dot and status by the time the call returns. Channels are
 * counted from 0 in tracks and imports but from 1 in the cells, while ports count from 1 in both.
 */
#include "dialogs/midi_import_dialog.h"

#include "dialogs/modal_runner.h"
#include "dialogs/track/track_properties_dialog.h"
#include "dialogs/track/tuning_widgets.h"

#include "model/defaults.h"
#include "model/score.h"
#include "tests/common/modal_script.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

#include <memory>

namespace {

using tesk::dialogs::MidiImport;
using tesk::dialogs::MidiImportOctaveSpin;
using tesk::midiImport::MidiFile;
using tesk::midiImport::MidiTrack;
using tesk::testing::widgetNamed;

// Lays the pitches end to end, 480 ticks each, in the order given. The number of notes already
// stored gives both the start and the last field: {60, 64} yields notes at 0 to 480 and 480 to
// 960, numbered 0 and 1. An empty pitch list gives a track without notes.
MidiTrack dialogTrack(const QString& name, int channel, int program, std::vector<int> pitches)
{
    MidiTrack track;
    track.name = name;
    track.channel = channel;
    track.program = program;
    for (int pitch : pitches)
        track.notes.push_back({int(track.notes.size()) * 480, int(track.notes.size()) * 480 + 480, pitch, 90, channel,
                               int(track.notes.size())});
    return track;
}

// One list of 128 names for each of the four ports, where the position in the list is the program
// number. Only program 25 gets a name, and that name carries the port, so a test can tell which
// port's list a row reads. The empty names make the dialog fall back to texts like "Program 0".
tesk::dialogs::PortPatchNames patchNames()
{
    tesk::dialogs::PortPatchNames names;
    for (int port = 0; port < 4; ++port)
        for (int program = 0; program < 128; ++program)
            names[std::size_t(port)] << (program == 25 ? QStringLiteral("Steel Guitar %1").arg(port + 1) : QString());
    return names;
}

// A number cell of a row (octave, port, channels), read and set as its spin box would be.
struct NumberCell {
    // Borrowed from the table, which owns its items; the cell is a short-lived view and must not
    // outlive the dialog.
    QTableWidgetItem* item;
    int value() const { return item->data(Qt::EditRole).toInt(); }
    // Writes to the model directly, without an editor, so the dialog's own reaction to a changed
    // item is what gets tested.
    void setValue(int value) { item->setData(Qt::EditRole, value); }
    bool isEnabled() const { return item->flags().testFlag(Qt::ItemIsEnabled); }
};

// The dot of a row: whether the notes fit, why, and the dot drawn.
struct FitCell {
    QTableWidgetItem* item;
    // The verdict travels in the item's user data, apart from the text and tooltip, so a row can
    // fit and still carry a remark such as "1 merged".
    bool fits() const { return item->data(Qt::UserRole).toBool(); }
    QString toolTip() const { return item->toolTip(); }
    QPixmap pixmap() const { return item->data(Qt::DecorationRole).value<QPixmap>(); }
};

// A conductor chunk without notes, then the given tracks.
struct ImportDialogFixture {
    // Declared before the dialog and so destroyed after it: the folder that holds the settings
    // path is still there while the dialog goes away. A temporary folder also keeps one test's
    // settings from reaching another.
    QTemporaryDir folder;
    std::unique_ptr<MidiImport> dialog;

    // Takes the tracks by value, so they can be moved on into the file. A track at index i of the
    // argument ends up at row i + 1.
    explicit ImportDialogFixture(std::vector<MidiTrack> tracks)
    {
        MidiFile file;
        file.tracks.push_back(dialogTrack(QStringLiteral("Tempo"), 0, 0, {}));
        for (MidiTrack& track : tracks)
            file.tracks.push_back(std::move(track));
        dialog = std::make_unique<MidiImport>(std::move(file), tesk::editing::blankScore(), patchNames(),
                                              folder.filePath(QStringLiteral("TeskRivare.ini")), nullptr);
    }

    QTableWidget& table() { return widgetNamed<QTableWidget>(*dialog, QStringLiteral("MidiImportTracks")); }
    // Works for the octave, port and two channel columns: 4, 5, 6 and 7. The result is made anew
    // on each call, so it reads the current item.
    NumberCell spin(int row, int column) { return {table().item(row, column)}; }
    QPushButton& importButton() { return widgetNamed<QPushButton>(*dialog, QStringLiteral("MidiImportButton")); }
    QString status() { return widgetNamed<QLabel>(*dialog, QStringLiteral("MidiImportStatus")).text(); }
    // Column 11 holds the dot together with a short text; the long reason is in its tooltip.
    FitCell fit(int row) { return {table().item(row, 11)}; }
    QComboBox& program(int row) { return widgetNamed<QComboBox>(*dialog, QStringLiteral("ImportProgram_%1").arg(row)); }
    NumberCell octave(int row) { return {table().item(row, 4)}; }
    // Sets the check state on the item as a click would, so the dialog hears of it as an item
    // change.
    void tickRow(int row, bool ticked) { table().item(row, 0)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked); }
};

// Tracks that hold C4 and E4 on program 25. Channel 9, counted from 0, is the percussion channel
// and would turn a track into drums, so the tenth track (i = 9) is given channel 0 instead.
std::vector<MidiTrack> melodicTracks(int count)
{
    std::vector<MidiTrack> tracks;
    for (int i = 0; i < count; ++i)
        tracks.push_back(dialogTrack(QStringLiteral("Guitar %1").arg(i + 1), i % 16 == 9 ? 0 : i % 16, 25, {60, 64}));
    return tracks;
}

// Lifts three members of the octave box into the public section, so a test can call the text
// conversions directly, without key events.
class TestOctaveSpin : public MidiImportOctaveSpin {
public:
    using MidiImportOctaveSpin::textFromValue;
    using MidiImportOctaveSpin::validate;
    using MidiImportOctaveSpin::valueFromText;
};

}

TEST(MidiImportDialog, RowsStartWithTheirDefaults)
{
    // Row numbers used below: the conductor is 0, the guitars 1 to 16, then Drums 17, Bass 18 and
    // Clean 19, which makes 20 rows.
    std::vector<MidiTrack> tracks = melodicTracks(16);
    tracks.push_back(dialogTrack(QStringLiteral("Drums"), 9, 0, {36, 38}));
    tracks.push_back(dialogTrack(QStringLiteral("Bass"), 1, 33, {40, 43}));
    tracks.push_back(dialogTrack(QStringLiteral("Clean"), 2, 40, {52}));
    ImportDialogFixture fixture(std::move(tracks));
    QTableWidget& table = fixture.table();
    ASSERT_EQ(table.rowCount(), 20);
    EXPECT_EQ(fixture.dialog->objectName(), QStringLiteral("MidiImportDialog"));
    EXPECT_EQ(fixture.dialog->windowTitle(), QStringLiteral("Import MIDI"));
    // It fits a 1366 by 768 screen with its frame, and so do its columns.
    EXPECT_LE(fixture.dialog->width(), 1366 - 60);
    // Adds up the column widths; the 40 pixels on top leave room inside the dialog for what
    // surrounds the columns.
    int columns = 0;
    for (int column = 0; column < table.columnCount(); ++column)
        columns += table.columnWidth(column);
    EXPECT_LE(columns + 40, fixture.dialog->width());

    // The conductor: hidden, unticked, not checkable, no output slot taken.
    EXPECT_TRUE(table.isRowHidden(0));
    EXPECT_EQ(table.item(0, 0)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(table.item(0, 0)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_EQ(table.item(0, 2)->text(), QStringLiteral("\u2014"));
    EXPECT_EQ(table.item(0, 10)->text(), QStringLiteral("\u2014"));

    // Outputs are handed out in row order, not taken from the file: row 10 comes from file channel
    // 0 but gets channel 11. Channel 10 is skipped, so port 1 serves 15 melodic tracks and the
    // sixteenth starts port 2 at channel 1.
    const int ports[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2};
    const int channels[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 1};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(fixture.spin(i + 1, 5).value(), ports[i]) << i;
        EXPECT_EQ(fixture.spin(i + 1, 6).value(), channels[i]) << i;
        EXPECT_EQ(fixture.spin(i + 1, 7).value(), channels[i]) << i;
    }
    // Rows 1 and 16 have the same program but different ports, so each must show the name from its
    // own port's list.
    EXPECT_EQ(fixture.program(1).currentText(), QStringLiteral("25 - Steel Guitar 1"));
    EXPECT_EQ(fixture.program(16).currentText(), QStringLiteral("25 - Steel Guitar 2"));
    EXPECT_EQ(fixture.program(1).itemText(0), QStringLiteral("0 - Program 0"));
    EXPECT_EQ(widgetNamed<QPushButton>(*fixture.dialog, QStringLiteral("ImportTuning_1")).text(),
              QStringLiteral("Rivare - Standard"));
    EXPECT_EQ(widgetNamed<QPushButton>(*fixture.dialog, QStringLiteral("ImportTuning_1")).toolTip(),
              QStringLiteral("Rivare - Standard\nEdit track properties"));
    EXPECT_EQ(table.item(1, 9)->text(), QStringLiteral("2"));
    EXPECT_EQ(table.item(1, 10)->text(), QStringLiteral("C4 \u2013 E4"));

    // Drums: port 1, channel 10 twice, no octave, the drum kits.
    EXPECT_EQ(fixture.spin(17, 5).value(), 1);
    EXPECT_EQ(fixture.spin(17, 6).value(), 10);
    EXPECT_EQ(fixture.spin(17, 7).value(), 10);
    EXPECT_FALSE(fixture.octave(17).isEnabled());
    // The drum list holds only the kits, so an entry's position is not its program number: entry 4
    // is program 25. Code that picks a program has to look it up by its data.
    EXPECT_EQ(fixture.program(17).count(), 9);
    EXPECT_EQ(fixture.program(17).currentText(), QStringLiteral("0 - Standard Drum Kit"));
    EXPECT_EQ(fixture.program(17).itemText(4), QStringLiteral("25 - TR-808 Drum Kit"));
    EXPECT_EQ(widgetNamed<QPushButton>(*fixture.dialog, QStringLiteral("ImportTuning_17")).text(), QStringLiteral("Drums"));

    // A bass program starts on the four-string bass tuning; program 40 on the guitar's.
    EXPECT_EQ(widgetNamed<QPushButton>(*fixture.dialog, QStringLiteral("ImportTuning_18")).text(),
              QStringLiteral("Bass - 4 strings"));
    // The kit on channel 10 used up no melodic output, so the bass follows the last guitar, from
    // port 2 channel 1 to port 2 channel 2.
    EXPECT_EQ(fixture.spin(18, 5).value(), 2);
    EXPECT_EQ(fixture.spin(18, 6).value(), 2);
    EXPECT_EQ(widgetNamed<QPushButton>(*fixture.dialog, QStringLiteral("ImportTuning_19")).text(),
              QStringLiteral("Rivare - Standard"));

    // There is an entry for every row, the conductor's included, so an index here is a table row.
    const auto imports = fixture.dialog->trackImports();
    ASSERT_EQ(imports.size(), 20u);
    EXPECT_FALSE(imports[0].import);
    // Tunings list the highest string first: 43, 38, 33, 28 is G2, D2, A1, E1.
    EXPECT_EQ(imports[18].tuning, (std::vector<int>{43, 38, 33, 28}));
    EXPECT_EQ(imports[18].track.at("clefTranspose"), 12);
    EXPECT_EQ(imports[18].track.at("color").at("g"), 255);
    EXPECT_EQ(imports[18].track.at("name"), "Bass");
    // A drum track carries six strings of pitch 0 in place of a tuning.
    EXPECT_EQ(imports[17].tuning, std::vector<int>(6, 0));
    EXPECT_EQ(imports[17].track.at("color").at("b"), 255);
    EXPECT_EQ(imports[19].instrument, 40);

    EXPECT_TRUE(fixture.importButton().isEnabled());
    EXPECT_TRUE(fixture.status().isEmpty());
    for (int row = 1; row < 20; ++row)
        EXPECT_TRUE(fixture.fit(row).fits()) << row;
}

TEST(MidiImportDialog, ChannelRulesDisableImportAndSayWhy)
{
    ImportDialogFixture fixture({dialogTrack(QStringLiteral("A"), 0, 25, {60}), dialogTrack(QStringLiteral("B"), 1, 25, {62}),
                                 dialogTrack(QStringLiteral("Kit"), 9, 0, {36}), dialogTrack(QStringLiteral("Kit 2"), 9, 0, {38})});
    // Two kits of the same program share channel 10.
    EXPECT_TRUE(fixture.importButton().isEnabled());

    // On port 1 channel 10 would also meet the kits; on port 2 only the rule of channel 10 speaks.
    fixture.spin(1, 5).setValue(2);
    fixture.spin(1, 6).setValue(10);
    EXPECT_FALSE(fixture.importButton().isEnabled());
    EXPECT_EQ(fixture.status(), QStringLiteral("Channel 10 is reserved for percussion."));
    // Row 1 is still on channel 10 here, so both rules are broken at once; the message about the
    // shared channel is the one shown.
    fixture.spin(1, 5).setValue(1);
    EXPECT_EQ(fixture.status(), QStringLiteral("Selected tracks share an output channel. Choose separate channels or ports."));
    // Both channel columns of rows 1 and 2 are set to 3 while both rows are on port 1, which makes
    // them clash.
    fixture.spin(1, 6).setValue(3);
    fixture.spin(1, 7).setValue(3);
    fixture.spin(2, 6).setValue(3);
    fixture.spin(2, 7).setValue(3);
    EXPECT_FALSE(fixture.importButton().isEnabled());
    EXPECT_EQ(fixture.status(), QStringLiteral("Selected tracks share an output channel. Choose separate channels or ports."));
    // An output is a port and a channel together, so moving row 2 to port 2 clears the clash
    // although both rows keep channel 3.
    fixture.spin(2, 5).setValue(2);
    EXPECT_TRUE(fixture.importButton().isEnabled());
    EXPECT_TRUE(fixture.status().isEmpty());

    // Kits may share channel 10 only while they ask for the same program. Row 4 now wants kit 8
    // and row 3 still kit 0, and one channel cannot play both.
    fixture.program(4).setCurrentIndex(fixture.program(4).findData(8));
    EXPECT_FALSE(fixture.importButton().isEnabled());
    EXPECT_EQ(fixture.status(), QStringLiteral("Selected tracks share an output channel. Choose separate channels or ports."));

    // Unticked rows drop out of the channel rules, so the clash of the kits gives way to the
    // message about an empty selection. Their number cells are disabled as well.
    for (int row = 1; row <= 4; ++row)
        fixture.tickRow(row, false);
    EXPECT_FALSE(fixture.importButton().isEnabled());
    EXPECT_EQ(fixture.status(), QStringLiteral("No tracks selected."));
    EXPECT_FALSE(fixture.spin(1, 5).isEnabled());
    EXPECT_FALSE(fixture.octave(1).isEnabled());
}

// F3 and E7: no tuning of the library reaches both (the mandolin's lowest string is G3, the guitars reach E6 at
// fret 24), so the row stays on standard tuning, which holds them an octave down.
TEST(MidiImportDialog, OctaveMovesTheRangeAndTheFit)
{
    ImportDialogFixture fixture({dialogTrack(QStringLiteral("High"), 0, 25, {53, 100})});
    EXPECT_EQ(fixture.table().item(1, 10)->text(), QStringLiteral("F3 \u2013 E7"));
    // Six octaves up are 72 semitones: 53 becomes 125, still in range, but 100 becomes 172, above
    // 127. One note out of range is enough to replace the whole range with N/A.
    fixture.octave(1).setValue(6);
    EXPECT_EQ(fixture.table().item(1, 10)->text(), QStringLiteral("N/A"));
    EXPECT_EQ(fixture.table().item(1, 10)->toolTip(),
              QStringLiteral("The selected octave places notes outside the MIDI pitch range (0\u2013127)."));
    EXPECT_FALSE(fixture.fit(1).fits());
    EXPECT_EQ(fixture.fit(1).toolTip(),
              QStringLiteral("The octave moves notes outside the MIDI pitch range (0\u2013127). Choose another octave."));
    EXPECT_FALSE(fixture.importButton().isEnabled());
    // E7 is past the 24th fret of E4: the row says so until the octave comes down.
    fixture.octave(1).setValue(0);
    EXPECT_FALSE(fixture.fit(1).fits());
    EXPECT_EQ(fixture.fit(1).toolTip(), QStringLiteral("E7 lies above fret 24 of every string. Change tuning or octave."));
    // An octave down gives 41 and 88. The lowest string is E2, 40, and the highest E4, 64, whose
    // fret 24 is 88, so the upper limit is met exactly and counts as a fit.
    fixture.octave(1).setValue(-1);
    EXPECT_TRUE(fixture.fit(1).fits());
    fixture.octave(1).setValue(6);
    // The red dot is drawn: its centre is red, its corner clear.
    const QImage dot = fixture.fit(1).pixmap().toImage();
    EXPECT_EQ(dot.pixelColor(8, 8), QColor(220, 45, 45));
    EXPECT_EQ(dot.pixelColor(0, 0).alpha(), 0);

    fixture.octave(1).setValue(-1);
    EXPECT_EQ(fixture.table().item(1, 10)->toolTip(), QStringLiteral("MIDI pitches 41\u201388 (octave shift -1)"));
    EXPECT_TRUE(fixture.fit(1).fits());
    EXPECT_EQ(fixture.fit(1).toolTip(), QStringLiteral("All notes and chords fit"));
    EXPECT_EQ(fixture.fit(1).pixmap().toImage().pixelColor(8, 8), QColor(30, 180, 65));
}

TEST(MidiImportDialog, OctaveBoxReadsSameAndSignedShifts)
{
    // Built on its own, without a dialog: the texts and limits belong to the box itself.
    TestOctaveSpin spin;
    struct Case {
        const char* text;
        QValidator::State state;
    };
    // The beginnings of "same", in either case, must be Intermediate, not Invalid, or the word
    // could not be typed letter by letter.
    const Case states[] = {{"s", QValidator::Intermediate}, {"SA", QValidator::Intermediate},
                           {"same", QValidator::Acceptable}, {"+3", QValidator::Acceptable}, {"x", QValidator::Invalid}};
    for (const Case& test : states) {
        // validate() takes the text and the cursor position by reference and may change them, so
        // each case needs variables of its own.
        QString input = QString::fromLatin1(test.text);
        int position = int(input.size());
        EXPECT_EQ(spin.validate(input, position), test.state) << test.text;
    }
    // Spaces around the word are ignored, a number beyond the limit is drawn to it (-9 becomes
    // -6), and text that is neither the word nor a number reads as 0.
    EXPECT_EQ(spin.valueFromText(QStringLiteral(" same ")), 0);
    EXPECT_EQ(spin.valueFromText(QStringLiteral("+3")), 3);
    EXPECT_EQ(spin.valueFromText(QStringLiteral("-9")), -6);
    EXPECT_EQ(spin.valueFromText(QStringLiteral("many")), 0);
    EXPECT_EQ(spin.textFromValue(0), QStringLiteral("Same"));
    EXPECT_EQ(spin.textFromValue(2), QStringLiteral("+2"));
    EXPECT_EQ(spin.textFromValue(-2), QStringLiteral("-2"));
    EXPECT_EQ(spin.text(), QStringLiteral("Same"));
}

TEST(MidiImportDialog, PortChangeKeepsTheProgramNumber)
{
    ImportDialogFixture fixture({dialogTrack(QStringLiteral("A"), 0, 25, {60})});
    // The program list is filled again with the names of port 3. The selection has to survive by
    // program number, since the text for the same program differs from port to port.
    fixture.spin(1, 5).setValue(3);
    EXPECT_EQ(fixture.program(1).currentData().toInt(), 25);
    EXPECT_EQ(fixture.program(1).currentText(), QStringLiteral("25 - Steel Guitar 3"));
    EXPECT_TRUE(fixture.importButton().isEnabled());
}

TEST(MidiImportDialog, ImportBuildsTheScoreOrStaysOpenWithTheReason)
{
    MidiTrack lead = dialogTrack(QStringLiteral("Lead"), 0, 25, {60, 62, 64});
    ImportDialogFixture fixture({lead});
    // Called directly in place of a click on Import, so no event loop runs and the outcome can be
    // read at once.
    fixture.dialog->accept();
    ASSERT_NE(fixture.dialog->result, nullptr);
    // The dialog's member named result hides QDialog::result(), so the cast to the base class is
    // needed to reach the dialog code.
    EXPECT_EQ(static_cast<QDialog&>(*fixture.dialog).result(), QDialog::Accepted);
    const tesk::Json& song = fixture.dialog->result->document.at("song");
    // The conductor's row is not imported, so the lead is the only track of the song.
    ASSERT_EQ(song.at("tracks").size(), 1u);
    EXPECT_EQ(song.at("tracks")[0].at("name"), "Lead");
    EXPECT_EQ(fixture.dialog->result->barCount, 1);

    // A time signature the score cannot hold is refused where it can be corrected: the dialog stays open.
    MidiFile odd;
    // Built without the fixture and so without a conductor: the lead sits at row 0 here.
    odd.tracks.push_back(lead);
    odd.timeSignatures = {{0, 200, 4}};
    QTemporaryDir folder;
    MidiImport refused(std::move(odd), tesk::editing::blankScore(), patchNames(), folder.filePath("s.ini"), nullptr);
    refused.accept();
    EXPECT_EQ(refused.result, nullptr);
    EXPECT_NE(static_cast<QDialog&>(refused).result(), QDialog::Accepted);
    EXPECT_FALSE(widgetNamed<QLabel>(refused, QStringLiteral("MidiImportStatus")).text().isEmpty());
    // Import stays enabled because no row is at fault: this refusal comes only when the score is
    // built, and the user may try again.
    EXPECT_TRUE(widgetNamed<QPushButton>(refused, QStringLiteral("MidiImportButton")).isEnabled());

    // Grids that leave a gap no note value can fill.
    MidiFile gap;
    gap.tracks.push_back(lead);
    // Both starts, 0 and 180, lie on the position grid of 60 ticks and both lengths are 160, one
    // step of the length grid. The first note ends at 160 and the next begins at 180, which leaves
    // 20 ticks to fill.
    gap.tracks.back().notes = {{0, 160, 62, 90, 0, 0}, {180, 340, 64, 90, 0, 1}};
    MidiImport grids(std::move(gap), tesk::editing::blankScore(), patchNames(), folder.filePath("s.ini"), nullptr);
    auto& position = widgetNamed<QComboBox>(grids, QStringLiteral("ImportPositionQuantize"));
    auto& length = widgetNamed<QComboBox>(grids, QStringLiteral("ImportLengthQuantize"));
    // The entries carry their step in ticks as data, so the grids are chosen by size and not by
    // their text or position.
    position.setCurrentIndex(position.findData(60));
    length.setCurrentIndex(length.findData(160));
    grids.accept();
    EXPECT_EQ(grids.result, nullptr);
    EXPECT_EQ(widgetNamed<QLabel>(grids, QStringLiteral("MidiImportStatus")).text(),
              QStringLiteral("The selected quantization grids create unsupported durations. Use matching straight or "
                             "triplet grids."));
}

TEST(MidiImportDialog, TrackEditorChangesTheRowAndItsListenPlaysOnTheRowsOutput)
{
    ImportDialogFixture fixture({dialogTrack(QStringLiteral("Lead"), 0, 25, {62, 64})});
    struct Heard {
        QList<int> pitches;
        int port, channel, program, bank;
        bool doubling;
    };
    std::vector<Heard> heard;
    // Takes the place of sound output: it records what Listen would play, along with the output it
    // would use.
    fixture.dialog->audition = [&heard](QList<int> pitches, int port, int channel, int program, int bank, bool doubling) {
        heard.push_back({pitches, port, channel, program, bank, doubling});
    };
    tesk::dialogs::ModalRunner runner;
    bool accept = true;
    // Run on the editor when the dialog opens it through the runner. The cast to a reference
    // throws if some other dialog appears. The flag is captured by reference, so one script serves
    // both the cancelled and the accepted pass.
    runner.setScript([&accept](QDialog& dialog) {
        auto& editor = dynamic_cast<tesk::AddTrackPropertiesDialog&>(dialog);
        editor.nameBox->setText(QStringLiteral("Drop D lead"));
        // Box 5 is the sixth and lowest string; 38 instead of 40 lowers it from E2 to D2.
        editor.pitchBoxes.at(5)->setValue(38);
        editor.playTuning();
        if (accept)
            dialog.accept();
        else
            dialog.reject();
    });
    fixture.dialog->runner = &runner;
    fixture.spin(1, 5).setValue(2);
    fixture.spin(1, 6).setValue(4);

    // Cancelled: the row stays as it was, though Listen was heard.
    accept = false;
    fixture.dialog->editTrack(1);
    EXPECT_EQ(fixture.table().item(1, 1)->text(), QStringLiteral("Lead"));
    EXPECT_EQ(fixture.dialog->trackImports()[1].tuning, (std::vector<int>{64, 59, 55, 50, 45, 40}));
    ASSERT_EQ(heard.size(), 1u);
    // Listen plays the pitches as they stand in the editor, with 38 at the end, while the row
    // above still holds 40.
    EXPECT_EQ(heard[0].pitches, (QList<int>{64, 59, 55, 50, 45, 38}));
    EXPECT_EQ(heard[0].port, 2);
    // The cell shows channel 4, and the callback gets 3, counted from 0. The port is passed on as
    // shown.
    EXPECT_EQ(heard[0].channel, 3);
    EXPECT_EQ(heard[0].program, 25);
    EXPECT_EQ(heard[0].bank, 0);
    EXPECT_FALSE(heard[0].doubling);

    accept = true;
    fixture.dialog->editTrack(1);
    EXPECT_EQ(fixture.table().item(1, 1)->text(), QStringLiteral("Drop D lead"));
    const auto imports = fixture.dialog->trackImports();
    EXPECT_EQ(imports[1].tuning, (std::vector<int>{64, 59, 55, 50, 45, 38}));
    EXPECT_EQ(imports[1].track.at("name"), "Drop D lead");
    EXPECT_EQ(imports[1].port, 2);
    EXPECT_EQ(imports[1].channel, 3);
    // D2 lies lower than the old sixth string, so the lead's 62 and 64 remain in reach.
    EXPECT_TRUE(fixture.fit(1).fits());
    EXPECT_NE(widgetNamed<QPushButton>(*fixture.dialog, QStringLiteral("ImportTuning_1")).text(),
              QStringLiteral("Rivare - Standard"));

    // A failure inside the editor shows on the row, not across the dialog's event loop.
    runner.setScript([](QDialog&) { throw std::runtime_error("The editor broke."); });
    fixture.dialog->editTrack(1);
    // The text of the exception becomes the row's reason, so the row is marked as not fitting and
    // editTrack() returns normally.
    EXPECT_FALSE(fixture.fit(1).fits());
    EXPECT_EQ(fixture.fit(1).toolTip(), QStringLiteral("The editor broke."));
}

TEST(MidiImportDialog, NumberCellsAreEditedWithASpinBoxOfTheirRange)
{
    ImportDialogFixture fixture({dialogTrack(QStringLiteral("High"), 0, 25, {53, 100}), dialogTrack(QStringLiteral("B"), 1, 25, {62})});
    QTableWidget& table = fixture.table();
    // No spin box stands in the table until a cell is edited.
    EXPECT_TRUE(table.findChildren<QSpinBox*>().isEmpty());
    // Asked for its editors directly, the way the view does when a cell is edited; the dialog need
    // not be shown for this.
    QAbstractItemDelegate* delegate = table.itemDelegate();
    ASSERT_NE(delegate, nullptr);
    const struct {
        const char* name;
        int column;
        int minimum, maximum;
        bool octaveBox;
    } columns[] = {{"octave", 4, -6, 6, true}, {"port", 5, 1, 4, false}, {"channel 1", 6, 1, 16, false},
                   {"channel 2", 7, 1, 16, false}};
    for (const auto& c : columns) {
        SCOPED_TRACE(c.name);
        const QModelIndex index = table.model()->index(1, c.column);
        // The viewport becomes the editor's parent, but the unique_ptr deletes the editor first. A
        // deleted QObject leaves its parent's list, so it is not deleted twice.
        std::unique_ptr<QWidget> editor(delegate->createEditor(table.viewport(), QStyleOptionViewItem(), index));
        auto* box = qobject_cast<QSpinBox*>(editor.get());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->minimum(), c.minimum);
        EXPECT_EQ(box->maximum(), c.maximum);
        // Only the octave column uses the box that knows "Same" and signed numbers; the others
        // must get a plain spin box.
        EXPECT_EQ(dynamic_cast<MidiImportOctaveSpin*>(box) != nullptr, c.octaveBox);
        delegate->setEditorData(box, index);
        EXPECT_EQ(box->value(), index.data(Qt::EditRole).toInt());
    }

    // An octave typed into the editor moves the range and the fit.
    const QModelIndex octaveIndex = table.model()->index(1, 4);
    std::unique_ptr<QWidget> editor(delegate->createEditor(table.viewport(), QStyleOptionViewItem(), octaveIndex));
    auto* octave = qobject_cast<QSpinBox*>(editor.get());
    ASSERT_NE(octave, nullptr);
    // Sets the text in the line edit inside the box, as typing does, so the box has to interpret
    // "+6" before its value can be stored.
    octave->findChild<QLineEdit*>()->setText(QStringLiteral("+6"));
    // Writes the edited value back to the item, the step the view takes when an editor closes.
    delegate->setModelData(octave, table.model(), octaveIndex);
    EXPECT_EQ(fixture.octave(1).value(), 6);
    EXPECT_EQ(table.item(1, 10)->text(), QStringLiteral("N/A"));
    EXPECT_FALSE(fixture.fit(1).fits());
    EXPECT_FALSE(fixture.importButton().isEnabled());

    // A channel typed into row 2's editor makes it share row 1's output.
    const QModelIndex channelIndex = table.model()->index(2, 6);
    // Brings row 1 back from octave 6, so its reason is about fret 24 again and no longer about
    // the MIDI range.
    fixture.octave(1).setValue(0);
    std::unique_ptr<QWidget> channel(delegate->createEditor(table.viewport(), QStyleOptionViewItem(), channelIndex));
    auto* channelBox = qobject_cast<QSpinBox*>(channel.get());
    ASSERT_NE(channelBox, nullptr);
    // Row 1 is on port 1 channel 1 by default and row 2 on channel 2 of the same port, so a 1 here
    // is enough for a clash.
    channelBox->setValue(1);
    delegate->setModelData(channelBox, table.model(), channelIndex);
    EXPECT_EQ(fixture.dialog->trackImports()[2].channel, 0);
    // Both reasons stand: row 1's E7 is out of reach again at its own octave.
    EXPECT_EQ(fixture.status(), QStringLiteral("\u201CHigh\u201D cannot be imported: E7 lies above fret 24 of every string. "
                                               "Change tuning or octave.\nSelected tracks share an output channel. "
                                               "Choose separate channels or ports."));

    // A value set from outside the editor is held to the range.
    fixture.spin(2, 5).setValue(9);
    // The value bypassed the spin box and its limits, so the dialog itself has to correct the
    // item: 9 becomes 4, the highest port.
    EXPECT_EQ(fixture.spin(2, 5).value(), 4);
    fixture.octave(1).setValue(-20);
    EXPECT_EQ(fixture.octave(1).value(), -6);
}

// The row counts what the grids import and names what they merge; the rows that keep Import disabled say why
// below the table, and a track no tuning of the library holds at any octave is offered a tuning of its strings
// and to be left out.
TEST(MidiImportDialog, RowsSayWhatTheGridMergesAndWhyImportIsDisabled)
{
    MidiTrack strummed = dialogTrack(QStringLiteral("Strummed"), 0, 25, {});
    // C4 struck twice a 64th apart, then E4: one sixteenth holds both strikes of C4.
    strummed.notes = {{0, 480, 60, 90, 0, 0}, {60, 480, 60, 90, 0, 1}, {480, 960, 64, 90, 0, 2}};
    // G0 and C1: below every tuning of the library, but an octave up the four-string bass holds them.
    ImportDialogFixture fixture({strummed, dialogTrack(QStringLiteral("Low line"), 1, 25, {19, 24}),
                                 dialogTrack(QStringLiteral("Piano"), 2, 0, {21, 108})});
    QTableWidget& table = fixture.table();
    // A sixteenth is 240 ticks here, so the strikes at 0 and 60 both land on step 0 and become one
    // note. With the E4 at 480 that makes two. Merging is only reported; it does not block the
    // import.
    EXPECT_EQ(table.item(1, 9)->text(), QStringLiteral("2"));
    EXPECT_EQ(table.item(1, 9)->toolTip(), QStringLiteral("3 in the file, 1 merged at this grid"));
    EXPECT_TRUE(fixture.fit(1).fits());
    EXPECT_EQ(table.item(1, 11)->text(), QStringLiteral("1 merged"));
    EXPECT_EQ(fixture.fit(1).toolTip(), QStringLiteral("1 of the 3 notes in the file falls on a grid step where its "
                                                       "key is already struck and joins that note."));

    EXPECT_FALSE(fixture.importButton().isEnabled());
    // An octave shift or another tuning would help this row, so it gets the milder text and no
    // button of its own.
    EXPECT_EQ(table.item(2, 11)->text(), QStringLiteral("Does not fit"));
    // From 21 to 108 are 87 semitones, and an octave shift moves both ends alike. Standard tuning
    // spans only 48: 24 between its outer strings and 24 frets.
    EXPECT_EQ(table.item(3, 11)->text(), QStringLiteral("Fits no library tuning"));
    // Strings from A0 up to C6, whose fret 24 is C8, in steps of 13, 13, 13, 12 and 12 semitones.
    EXPECT_EQ(fixture.status(),
              QStringLiteral("\u201CLow line\u201D cannot be imported: G0 lies below the lowest open string, E2. Change "
                             "tuning or octave.\n"
                             "\u201CPiano\u201D cannot be imported: No tuning of the library holds this track at any "
                             "octave: its notes reach from A0 to C8. With its lowest string at A0, tuned A0 A#1 B2 C4 C5 "
                             "C6, its 6 strings hold every note within 24 frets. Set this tuning, or leave the track out "
                             "to import the other tracks."));
    auto& leaveOut = widgetNamed<QPushButton>(*fixture.dialog, QStringLiteral("MidiImportLeaveOut"));
    // isHidden() and not isVisible(): the dialog itself is never shown, and until then isVisible()
    // is false for every widget in it.
    EXPECT_FALSE(leaveOut.isHidden());
    EXPECT_EQ(leaveOut.text(), QStringLiteral("Leave Out \u201CPiano\u201D"));
    auto& setTuning = widgetNamed<QPushButton>(*fixture.dialog, QStringLiteral("MidiImportSetTuning"));
    EXPECT_FALSE(setTuning.isHidden());
    EXPECT_EQ(setTuning.text(), QStringLiteral("Set Tuning of \u201CPiano\u201D"));

    // At a 64th both strikes of C4 stay.
    for (const char* name : {"ImportPositionQuantize", "ImportLengthQuantize"}) {
        auto& grid = widgetNamed<QComboBox>(*fixture.dialog, QString::fromLatin1(name));
        grid.setCurrentIndex(grid.findData(60));
    }
    // With steps of 60 ticks the second strike has a step of its own, so the count returns to the
    // three notes of the file and the remark disappears.
    EXPECT_EQ(table.item(1, 9)->text(), QStringLiteral("3"));
    EXPECT_TRUE(table.item(1, 11)->text().isEmpty());

    leaveOut.click();
    // Leaving a track out means no more than unticking its row; the row stays in the table and can
    // be ticked again.
    EXPECT_EQ(table.item(3, 0)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(leaveOut.isHidden());
    EXPECT_TRUE(setTuning.isHidden());
    EXPECT_EQ(fixture.status(), QStringLiteral("\u201CLow line\u201D cannot be imported: G0 lies below the lowest open "
                                               "string, E2. Change tuning or octave."));
    // G2 and C3 lie on the standard tuning's strings.
    fixture.octave(2).setValue(2);
    // Two octaves up turn 19 and 24 into 43 and 48. Row 2 was the last ticked row with a fault, so
    // Import opens.
    EXPECT_TRUE(fixture.importButton().isEnabled());
    EXPECT_TRUE(fixture.status().isEmpty());
}

// However many rows keep Import disabled, the reasons leave the dialog small enough for a 1366 by 768 screen.
TEST(MidiImportDialog, ManyBlockedRowsStillFitTheScreen)
{
    std::vector<MidiTrack> tracks;
    // Each track gets a file channel of its own and channel 9 is skipped, so none becomes drums.
    // The single pitch 19, G0, lies below the lowest string and blocks every row.
    for (int i = 0; i < 12; ++i)
        tracks.push_back(dialogTrack(QStringLiteral("Low line %1").arg(i + 1), i < 9 ? i : i + 1, 25, {19}));
    ImportDialogFixture fixture(std::move(tracks));
    const QStringList lines = fixture.status().split(QLatin1Char('\n'));
    // Four rows are named with their reasons and a fifth line counts the rest: 12 - 4 = 8.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines.back(), QStringLiteral("8 more tracks cannot be imported; their dots are red."));
    // The minimum height is checked as well as the present one, because a layout that needs more
    // room would make the dialog grow once it is shown.
    EXPECT_LE(fixture.dialog->minimumSizeHint().height(), 768 - 80);
    EXPECT_LE(fixture.dialog->height(), 768 - 80);
}

// A line from G1 to G5 fits no tuning of the library at any octave, but six strings a major sixth below standard
// tuning, G1 C2 F2 A#2 D3 G3, hold it within 24 frets: the row says so, and one click tunes it so.
TEST(MidiImportDialog, ATrackNoLibraryTuningHoldsIsOfferedTheTuningThatDoes)
{
    std::vector<int> pitches;
    // Every semitone from 31 to 79, both ends included: a span of 48, as wide as standard tuning
    // with 24 frets. That tuning would have to move by 9 semitones, and octave shifts move by 12,
    // so no shift makes it fit.
    for (int pitch = 31; pitch <= 79; ++pitch)
        pitches.push_back(pitch);
    ImportDialogFixture fixture({dialogTrack(QStringLiteral("Piano"), 0, 0, pitches),
                                 dialogTrack(QStringLiteral("Guitar"), 1, 25, {40, 64})});
    QTableWidget& table = fixture.table();
    auto& tuning = widgetNamed<QPushButton>(*fixture.dialog, QStringLiteral("ImportTuning_1"));
    EXPECT_EQ(tuning.text(), QStringLiteral("Rivare - Standard"));
    EXPECT_FALSE(fixture.fit(1).fits());
    EXPECT_EQ(table.item(1, 11)->text(), QStringLiteral("Fits no library tuning"));
    EXPECT_EQ(fixture.status(),
              QStringLiteral("\u201CPiano\u201D cannot be imported: No tuning of the library holds this track at any "
                             "octave: its notes reach from G1 to G5. With its lowest string at G1, tuned G1 C2 F2 A#2 "
                             "D3 G3, its 6 strings hold every note within 24 frets. Set this tuning, or leave the track "
                             "out to import the other tracks."));
    EXPECT_FALSE(fixture.importButton().isEnabled());
    auto& setTuning = widgetNamed<QPushButton>(*fixture.dialog, QStringLiteral("MidiImportSetTuning"));
    ASSERT_FALSE(setTuning.isHidden());

    setTuning.click();
    // The offer names the strings from low to high, while the stored tuning runs from high to low.
    // Each value is 9 below standard tuning: 64 becomes 55 and 40 becomes 31.
    EXPECT_EQ(fixture.dialog->trackImports()[1].tuning, (std::vector<int>{55, 50, 46, 41, 36, 31}));
    // The tuning has no name in the library, so the button lists the pitches of the strings
    // instead.
    EXPECT_EQ(tuning.text(), QStringLiteral("G3  D3  A#2  F2  C2  G1"));
    EXPECT_TRUE(fixture.fit(1).fits());
    EXPECT_TRUE(fixture.status().isEmpty());
    EXPECT_TRUE(setTuning.isHidden());
    EXPECT_TRUE(widgetNamed<QPushButton>(*fixture.dialog, QStringLiteral("MidiImportLeaveOut")).isHidden());
    ASSERT_TRUE(fixture.importButton().isEnabled());

    // The first note, G1, is the open lowest string and the last, G5, fret 24 of the highest.
    fixture.dialog->accept();
    ASSERT_NE(fixture.dialog->result, nullptr);
    // The import leaves out the conductor, so the piano, row 1 of the table, is track 0 of the
    // song.
    const tesk::Json& piano = fixture.dialog->result->document.at("song").at("tracks").at(0);
    const tesk::Json& measures = piano.at("measures");
    const tesk::Json& first = measures.front().at("voices").at(0).at("beats").at(0).at("notes").at(0);
    // Strings count from 1 at the highest, so the open G1 is string 6 with fret 0 as its value.
    EXPECT_EQ(first.at("string"), 6);
    EXPECT_EQ(first.at("value"), 0);
    // Keeps the latest beat that holds notes and passes over beats without any, such as a rest
    // that fills up the last bar.
    const tesk::Json* last = nullptr;
    for (const tesk::Json& measure : measures)
        for (const tesk::Json& beat : measure.at("voices").at(0).at("beats"))
            if (!beat.at("notes").empty())
                last = &beat.at("notes").at(0);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->at("string"), 1);
    // The highest string is G3, 55, and 55 + 24 = 79 is G5.
    EXPECT_EQ(last->at("value"), 24);
}
