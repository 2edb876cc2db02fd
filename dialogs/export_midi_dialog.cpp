/*
 * Builds the MIDI export dialog from a score and the saved options, then lets the caller read the
 * choices back through the const getters. Each score track gets a table row, and rows_,
 * guitarTracks_ and the score's tracks share the same index. The "Always" boxes overwrite their
 * whole column when toggled, while single boxes can still be changed by hand afterwards. The score
 * is needed only during construction, since what later reactions need is copied into members.
 */
#include "dialogs/export_midi_dialog.h"

#include "model/score.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tesk::midiExport {

namespace {

// The values are the table's column numbers and also index columnWords, so the order here, the
// order of the words and the column count of 5 in the constructor have to change together.
enum Column { ExportColumn, TrackColumn, RivareColumn, SplitColumn, CleanColumn };

const char* const columnWords[] = {"Export", "Track", "Rivare", "Split", "Clean"};

QString columnTip(int column)
{
    switch (column) {
    case ExportColumn:
        return QStringLiteral("Include this track. Defaults to the current solo/mute status.");
    case TrackColumn:
        return QStringLiteral("Track name.");
    case RivareColumn:
        return QStringLiteral("Transpose notes +12; normal velocity 110, palm mute 40, pinch harmonic 127 at the written "
                              "pitch.");
    case SplitColumn:
        return QStringLiteral("Create separate MIDI tracks when the instrument program changes.");
    default:
        return QStringLiteral("Remove MIDI CC and program changes after splitting; retain pitch bends.");
    }
}

// Tells guitar programs by their zero-based General MIDI number: 24 to 31 are the guitars, 33 and
// 34 the fingered and picked electric bass. Program 32, the acoustic bass, is left out. The
// parameter is a double so that a number from the JSON can be compared without converting it to an
// integer first.
bool isGuitarProgram(double program)
{
    return (program >= 24 && program <= 31) || (program >= 33 && program <= 34);
}

// A document flag that counts only when it is a JSON true.
bool documentFlag(const Json& track, const char* key)
{
    if (!track.is_object())
        return false;
    const auto found = track.find(key);
    return found != track.end() && found->is_boolean() && found->get<bool>();
}

// Finds the track's raw JSON object in the score's document. When a level is missing or has the
// wrong type, or the index is past the end, it returns a shared null value, for which
// documentFlag() gives false, so callers need no check of their own. Otherwise the reference
// points into the score and is valid only as long as the document is unchanged.
const Json& trackObject(const Score& score, std::size_t track)
{
    static const Json none;
    const auto song = score.document.find("song");
    if (song == score.document.end() || !song->is_object())
        return none;
    const auto tracks = song->find("tracks");
    if (tracks == song->end() || !tracks->is_array() || track >= tracks->size())
        return none;
    return (*tracks)[track];
}

// Puts the check box into a holder widget with a centring layout, because a box set directly as
// the cell widget would sit at the left edge. The table takes ownership of the holder, and with it
// the box.
QCheckBox* centredBox(QTableWidget* table, int row, int column, const QString& objectName)
{
    auto* holder = new QWidget(table);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* box = new QCheckBox(holder);
    box->setObjectName(objectName);
    box->setToolTip(columnTip(column));
    layout->addWidget(box, 0, Qt::AlignCenter);
    table->setCellWidget(row, column, holder);
    return box;
}

// The box is created without a parent; adding it to a layout that is already installed on a widget
// gives it that widget as its owner.
QCheckBox* optionBox(const QString& text, const char* objectName, bool checked, QLayout* layout)
{
    auto* box = new QCheckBox(text);
    box->setObjectName(QLatin1String(objectName));
    box->setChecked(checked);
    layout->addWidget(box);
    return box;
}

}

// Tests the track's own program first and scans the beats only if that is no guitar, stopping at
// the first mix-table change that sets one. A track that starts on piano (0) and switches to
// program 30 in a later bar therefore counts as a guitar track. An index past the end throws,
// because the track is fetched with at().
bool isGuitarTrack(const Score& score, std::size_t track)
{
    const Track& compiled = score.tracks.at(track);
    if (compiled.isPercussionTrack)
        return false;
    if (isGuitarProgram(compiled.instrument))
        return true;
    for (const Measure& bar : compiled.measures)
        for (const Beat& beat : bar.beats) {
            // Each level is checked before it is read, since a beat may have no mix-table change
            // and a change may leave the instrument alone.
            if (!beat.mixTableChange.is_object())
                continue;
            const auto instrument = beat.mixTableChange.find("instrument");
            if (instrument == beat.mixTableChange.end() || !instrument->is_object())
                continue;
            const auto value = instrument->find("value");
            if (value != instrument->end() && value->is_number() && isGuitarProgram(value->get<double>()))
                return true;
        }
    return false;
}

ExportMidiDialog::ExportMidiDialog(const Score& score, const Options& options, QWidget* parent,
                                   const QString& assetsDirectory)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ExportMidiDialog"));
    setWindowTitle(QStringLiteral("Export MIDI"));
    resize(800, 420);
    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    layout->addLayout(columns, 1);

    const int trackCount = int(score.tracks.size());
    auto* table = new QTableWidget(trackCount, 5, this);
    table->setObjectName(QStringLiteral("MidiExportTracks"));
    for (int column = 0; column < 5; ++column) {
        auto* header = new QTableWidgetItem(QString::fromLatin1(columnWords[column]));
        header->setToolTip(columnTip(column));
        table->setHorizontalHeaderItem(column, header);
    }
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->hide();
    QHeaderView* header = table->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(TrackColumn, QHeaderView::Stretch);
    const std::pair<int, int> widths[] = {{ExportColumn, 55}, {RivareColumn, 57}, {SplitColumn, 46}, {CleanColumn, 49}};
    for (const auto& [column, width] : widths) {
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        table->setColumnWidth(column, width);
    }
    table->setMinimumWidth(455);
    columns->addWidget(table, 1);

    // One soloed track anywhere changes the default of all rows, so this has to be known before
    // the first row is built.
    bool soloing = false;
    for (int t = 0; t < trackCount; ++t)
        soloing = soloing || documentFlag(trackObject(score, std::size_t(t)), "isSolo");

    bool anyPercussion = false;
    for (int r = 0; r < trackCount; ++r) {
        // Row r takes its name and program from the compiled track and its solo and mute flags
        // from the document's track, so both lists must be in the same order.
        const Track& track = score.tracks[std::size_t(r)];
        const Json& object = trackObject(score, std::size_t(r));
        anyPercussion = anyPercussion || track.isPercussionTrack;
        auto* name = new QTableWidgetItem(QStringLiteral("%1. %2").arg(r + 1).arg(QString::fromStdString(track.name)));
        name->setToolTip(columnTip(TrackColumn));
        table->setItem(r, TrackColumn, name);
        table->setRowHeight(r, 27);

        RowBoxes row;
        const QString prefix = QStringLiteral("MidiExport_%1_").arg(r);
        row.exportBox = centredBox(table, r, ExportColumn, prefix + QStringLiteral("Export"));
        row.rivare = centredBox(table, r, RivareColumn, prefix + QStringLiteral("Rivare"));
        row.split = centredBox(table, r, SplitColumn, prefix + QStringLiteral("Split"));
        row.clean = centredBox(table, r, CleanColumn, prefix + QStringLiteral("Clean"));
        guitarTracks_.push_back(isGuitarTrack(score, std::size_t(r)));
        // With any solo in the score only soloed tracks start checked, and mute wins over solo. If
        // track 2 of 3 is soloed, only its row is checked; if it is muted as well, no row is, and
        // the Export button starts disabled.
        row.exportBox->setChecked((!soloing || documentFlag(object, "isSolo")) && !documentFlag(object, "isMute"));
        row.rivare->setEnabled(!track.isPercussionTrack);
        // Percussion rows stay unchecked here too, because isGuitarTrack() returns false for them.
        row.rivare->setChecked(options.alwaysShreddage && guitarTracks_.back());
        row.split->setChecked(options.alwaysSplitProgramChanges);
        row.clean->setChecked(options.alwaysCleanCC);
        rows_.push_back(row);
    }

    auto* drums = new QGroupBox(QStringLiteral("Drum Mapping"), this);
    drums->setFixedWidth(272);
    auto* drumLayout = new QVBoxLayout(drums);
    drumMapCombo = new QComboBox(drums);
    drumMapCombo->setObjectName(QStringLiteral("MidiExportDrumMap"));
    // This entry has no map behind it, so it must stay at index 0: drumMap() treats index 0 as no
    // map and takes combo index i from drumMaps_[i - 1].
    drumMapCombo->addItem(QStringLiteral("General MIDI"), QString());
    QString errors;
    for (DrumMap& map : loadDrumMaps(assetsDirectory + QStringLiteral("drums"), &errors)) {
        const QString shown = QFileInfo(map.fileName).completeBaseName();
        // Skipped because the built-in first entry already has this name. Skipping both the combo
        // item and the stored map keeps the offset of one between them.
        if (shown == QLatin1String("General MIDI"))
            continue;
        // The file name is copied into the combo before the map is moved from on the next line.
        drumMapCombo->addItem(shown, map.fileName);
        drumMaps_.push_back(std::move(map));
    }
    // findData() gives -1 for a saved map that was not loaded, and max() turns that into the first
    // entry.
    drumMapCombo->setCurrentIndex(std::max(0, drumMapCombo->findData(options.drumMap)));
    // A disabled combo keeps its selection, so options() still returns the saved drum map for a
    // score without percussion.
    drumMapCombo->setEnabled(anyPercussion);
    drumLayout->addWidget(drumMapCombo);

    splitUnmapped_ = optionBox(QStringLiteral("Split Unmapped Drums"), "MidiExportSplitUnmapped", options.splitUnmapped,
                               drumLayout);
    alwaysShreddage_ = optionBox(QStringLiteral("Always Export Rivares for Shreddage"), "MidiExportAlwaysShreddage",
                                 options.alwaysShreddage, drumLayout);
    alwaysSplit_ = optionBox(QStringLiteral("Always Split Program Changes"), "MidiExportAlwaysSplit",
                             options.alwaysSplitProgramChanges, drumLayout);
    alwaysClean_ = optionBox(QStringLiteral("Always Clean CC"), "MidiExportAlwaysClean", options.alwaysCleanCC,
                             drumLayout);
    markers_ = optionBox(QStringLiteral("Export Markers"), "MidiExportMarkers", options.includeMarkers, drumLayout);
    markers_->setToolTip(QStringLiteral("Include section markers as MIDI markers."));
    if (!errors.isEmpty()) {
        auto* errorLabel = new QLabel(errors, drums);
        errorLabel->setTextFormat(Qt::PlainText);
        errorLabel->setWordWrap(true);
        drumLayout->addWidget(errorLabel);
    }
    drumLayout->addStretch();
    columns->addWidget(drums);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    exportButton_ = buttons->button(QDialogButtonBox::Ok);
    exportButton_->setText(QStringLiteral("Export"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // These reactions are connected after the rows got their starting state, so building the
    // dialog does not trigger them. Switching the box off clears the column as well, including
    // boxes the user had checked by hand.
    connect(alwaysClean_, &QCheckBox::toggled, this, [this](bool on) {
        for (const RowBoxes& row : rows_)
            row.clean->setChecked(on);
    });
    connect(alwaysSplit_, &QCheckBox::toggled, this, [this](bool on) {
        for (const RowBoxes& row : rows_)
            row.split->setChecked(on);
    });
    connect(alwaysShreddage_, &QCheckBox::toggled, this, [this](bool on) {
        // Goes by index because the guitar flag is kept in a separate list; other tracks are
        // unchecked even when the box is switched on.
        for (std::size_t r = 0; r < rows_.size(); ++r)
            rows_[r].rivare->setChecked(on && guitarTracks_[r]);
    });
    for (const RowBoxes& row : rows_)
        connect(row.exportBox, &QCheckBox::toggled, this, [this] { updateExportButton(); });
    // Needed once by hand, since the starting check marks were set before the connections existed.
    updateExportButton();
}

ExportMidiDialog::~ExportMidiDialog() = default;

void ExportMidiDialog::updateExportButton()
{
    // With no tracks any_of() is false, so an empty score cannot be exported.
    exportButton_->setEnabled(
        std::any_of(rows_.begin(), rows_.end(), [](const RowBoxes& row) { return row.exportBox->isChecked(); }));
}

std::vector<TrackOptions> ExportMidiDialog::trackOptions() const
{
    // Of the row boxes only the one for percussion's guitar treatment is ever disabled, so this
    // matters for that column.
    const auto state = [](const QCheckBox* box) { return box->isEnabled() && box->isChecked(); };
    std::vector<TrackOptions> options;
    // The braces fill TrackOptions by position, so the three values must follow the order of its
    // members.
    for (const RowBoxes& row : rows_)
        options.push_back({state(row.rivare), state(row.split), state(row.clean)});
    return options;
}

std::vector<bool> ExportMidiDialog::includedTracks() const
{
    std::vector<bool> included;
    for (const RowBoxes& row : rows_)
        included.push_back(row.exportBox->isChecked());
    return included;
}

Options ExportMidiDialog::options() const
{
    Options options;
    options.drumMap = drumMapCombo->currentData().toString();
    options.splitUnmapped = splitUnmapped_->isChecked();
    options.alwaysCleanCC = alwaysClean_->isChecked();
    options.alwaysShreddage = alwaysShreddage_->isChecked();
    options.alwaysSplitProgramChanges = alwaysSplit_->isChecked();
    options.includeMarkers = markers_->isChecked();
    return options;
}

std::optional<DrumMap> ExportMidiDialog::drumMap() const
{
    const int index = drumMapCombo->currentIndex();
    // Catches -1 (nothing selected) and 0 (the built-in entry) and keeps the index below in range:
    // with two maps loaded, combo index 2 gives drumMaps_[1] and 3 would give none.
    if (index <= 0 || std::size_t(index) > drumMaps_.size())
        return std::nullopt;
    return drumMaps_[std::size_t(index - 1)];
}

}
