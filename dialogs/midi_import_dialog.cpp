/*
 * Lets the user choose, track by track, how a parsed MIDI file becomes a score, and checks the
 * choices while they are edited. The tick, octave, port, channels and program live in the table's
 * cells and lists, the strings and the rest in each row's track JSON; trackImports() gathers both.
 * Edits lead to validate(), which checks again only the rows whose fit key changed and then sets
 * the status text and the Import button. Cells changed by code need a signal blocker or
 * validating_, or itemChanged starts another check. accept() builds the score and closes only when
 * that succeeds.
 */
#include "dialogs/midi_import_dialog.h"

#include "dialogs/modal_runner.h"
#include "dialogs/track/instrument_dialog.h"
#include "dialogs/track/track_properties_dialog.h"
#include "dialogs/track/tuning_widgets.h"
#include "formats/midi/import_builder.h"
#include "formats/midi/import_check.h"
#include "formats/midi/import_rows.h"
#include "model/score.h"
#include "model/settings_path.h"
#include "model/tuning_library.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace tesk::dialogs {

namespace {

// The order is that of the table's columns. The header labels and the column widths are listed in
// the same order, so a new column needs an entry at the same place in each.
enum ImportColumn {
    ImportCheck, TrackName, SourceChannel, Tuning, Octave, Port, Channel1, Channel2, Instrument, NoteCount, Range, Fit,
    ImportColumnCount
};

struct GridChoice {
    const char* text;
    int ticks;
};

// Ticks at 960 to the quarter note: a sixteenth is 960 / 4 = 240, and a sixteenth triplet puts six
// notes into a quarter, 960 / 6 = 160.
constexpr GridChoice importGrids[] = {{"Quarter", 960},      {"Eighth", 480},         {"Sixteenth", 240},
                                      {"32nd", 120},         {"64th", 60},            {"Eighth triplet", 320},
                                      {"Sixteenth triplet", 160}};

QComboBox* gridList(QWidget* parent, const QString& name)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    for (const GridChoice& grid : importGrids)
        list->addItem(QString::fromLatin1(grid.text), grid.ticks);
    // Starts on the sixteenth. The rows' first checks are keyed with midiImport::firstGrid; if the
    // two differed, the first validate() would check the rows again.
    list->setCurrentIndex(2);
    return list;
}

// Why a row does not fit when the check names no single cause.
QString notFittingText()
{
    return QStringLiteral("Some notes or chords cannot fit this tuning. Change tuning or octave.");
}

QPixmap fitDot(bool fits)
{
    QPixmap dot(16, 16);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = fits ? QColor(30, 180, 65) : QColor(220, 45, 45);
    painter.setPen(fill.darker(150));
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(2, 2, 12, 12));
    return dot;
}

}

MidiImportCellDelegate::MidiImportCellDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

// The delegate's editors, its centred display and the clamp in cellChanged() all take their limits
// from here; a column without a range is treated as an ordinary cell. Ports and channels count
// from 1, as shown on screen. MidiImportOctaveSpin repeats the octave limits, so the two must
// change together.
std::optional<std::pair<int, int>> MidiImportCellDelegate::rangeOf(int column)
{
    switch (column) {
    case Octave:
        return std::pair{-6, 6};
    case Port:
        return std::pair{1, 4};
    case Channel1:
    case Channel2:
        return std::pair{1, 16};
    default:
        return std::nullopt;
    }
}

QWidget* MidiImportCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const
{
    const auto range = rangeOf(index.column());
    if (!range)
        return QStyledItemDelegate::createEditor(parent, option, index);
    // The octave column needs the spin box that can read and write "Same" for 0.
    QSpinBox* editor = index.column() == Octave ? new MidiImportOctaveSpin(parent) : new QSpinBox(parent);
    editor->setFrame(false);
    editor->setAlignment(Qt::AlignCenter);
    editor->setRange(range->first, range->second);
    return editor;
}

void MidiImportCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QSpinBox*>(editor); box != nullptr && rangeOf(index.column())) {
        // Typed text may not have reached the value yet; this takes it over before value() is
        // read.
        box->interpretText();
        // Editors open whenever a number cell becomes current, so most close without an edit;
        // those leave the model alone.
        if (model->data(index, Qt::EditRole).toInt() != box->value())
            model->setData(index, box->value(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

// Changes only what is painted; the cell keeps its integer. An octave of 0 shows "Same", 2 shows
// "+2" and -1 shows "-1", the same texts that MidiImportOctaveSpin writes, so a cell looks alike
// with and without its editor.
void MidiImportCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (rangeOf(index.column())) {
        option->displayAlignment = Qt::AlignCenter;
        if (index.column() == Octave) {
            const int shift = index.data(Qt::EditRole).toInt();
            option->text = shift == 0 ? QStringLiteral("Same") : shift > 0 ? QStringLiteral("+%1").arg(shift)
                                                                           : QString::number(shift);
        }
    }
}

// A number outside the MIDI range gets no note name: 130 becomes "MIDI 130".
QString pitchLabel(int pitch)
{
    if (pitch < 0 || pitch > 127)
        return QStringLiteral("MIDI %1").arg(pitch);
    return pitchName(pitch);
}

MidiImportOctaveSpin::MidiImportOctaveSpin(QWidget* parent)
    : QSpinBox(parent)
{
    setRange(-6, 6);
    setValue(0);
}

// Lets the word "Same" be typed into a box that otherwise takes numbers: "Sa" is Intermediate, so
// typing can go on, and the full word is Acceptable in any case. Empty input is kept out of the
// prefix test, because every word starts with it, and goes to the base class with the numbers.
QValidator::State MidiImportOctaveSpin::validate(QString& input, int& position) const
{
    const QString same = QStringLiteral("Same");
    if (input.compare(same, Qt::CaseInsensitive) == 0)
        return QValidator::Acceptable;
    if (!input.isEmpty() && same.startsWith(input, Qt::CaseInsensitive))
        return QValidator::Intermediate;
    return QSpinBox::validate(input, position);
}

// Reads back what textFromValue() writes: "Same" gives 0 and "+3" gives 3. A number beyond the
// limits is clamped, 9 to 6, and text that is no number gives 0.
int MidiImportOctaveSpin::valueFromText(const QString& text) const
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QStringLiteral("Same"), Qt::CaseInsensitive) == 0)
        return 0;
    bool ok = false;
    const int value = trimmed.toInt(&ok, 10);
    return ok ? std::clamp(value, -6, 6) : 0;
}

QString MidiImportOctaveSpin::textFromValue(int value) const
{
    if (value == 0)
        return QStringLiteral("Same");
    return value > 0 ? QStringLiteral("+%1").arg(value) : QString::number(value);
}

// Builds the rows first, then the grids, the status line and the buttons, and calls validate()
// last, when everything it reads exists. An empty settings path selects the one settingsFilePath()
// returns.
MidiImport::MidiImport(midiImport::MidiFile file, Json blankScore, PortPatchNames portNames, QString settingsPath,
                       QWidget* parent)
    : QDialog(parent), file_(std::move(file)), blankScore_(std::move(blankScore)),
      settingsPath_(settingsPath.isEmpty() ? settingsFilePath() : std::move(settingsPath)),
      portNames_(std::move(portNames))
{
    setObjectName(QStringLiteral("MidiImportDialog"));
    setWindowTitle(QStringLiteral("Import MIDI"));
    // Narrow enough for a 1366-pixel screen with its window frame.
    resize(1250, 580);
    auto* layout = new QVBoxLayout(this);
    stockTunings_ = &tuningLibrary::stock();
    // The two dots are drawn once and shared by the rows, so showFit() paints nothing.
    fittingDot_ = fitDot(true);
    failingDot_ = fitDot(false);

    const int rowCount = static_cast<int>(file_.tracks.size());
    table_ = new QTableWidget(rowCount, ImportColumnCount, this);
    table_->setObjectName(QStringLiteral("MidiImportTracks"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Import"), QStringLiteral("MIDI Track"), QStringLiteral("Source Ch"),
                                       QStringLiteral("Tuning"), QStringLiteral("Octave"), QStringLiteral("Port"),
                                       QStringLiteral("Ch1"), QStringLiteral("Ch2"), QStringLiteral("Instrument"),
                                       QStringLiteral("Notes"), QStringLiteral("Range"), QStringLiteral("OK?")});
    table_->setAlternatingRowColors(true);
    table_->verticalHeader()->setVisible(false);
    table_->setShowGrid(false);
    // Long track names end in an ellipsis instead of wrapping out of their row.
    table_->setWordWrap(false);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With CurrentChanged a number cell opens its editor as soon as it is reached by mouse or
    // keyboard, without a double click.
    table_->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked
                            | QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    // A view does not own its delegate, so the table is made its parent to delete it.
    table_->setItemDelegate(new MidiImportCellDelegate(table_));
    layout->addWidget(table_, 1);

    // Each row starts on a tuning that holds its notes where the library has one, already checked.
    const std::vector<midiImport::FirstRow> firstRows = midiImport::firstRows(file_, blankScore_, libraryTunings());
    // One entry for each track in file order: index i means the same track in rows_, in
    // file_.tracks and in the table. The methods below rely on it.
    rows_.resize(file_.tracks.size());
    for (int i = 0; i < rowCount; ++i) {
        const midiImport::MidiTrack& track = file_.tracks[std::size_t(i)];
        const midiImport::TrackImport& start = firstRows[std::size_t(i)].import;
        const bool hasNotes = !track.notes.empty();
        Row& row = rows_[std::size_t(i)];

        auto* check = new QTableWidgetItem();
        // A track without notes cannot be ticked. Its row is hidden below rather than left out,
        // which keeps the indices in step.
        check->setFlags(hasNotes ? Qt::ItemIsUserCheckable | Qt::ItemIsEnabled : Qt::NoItemFlags);
        check->setCheckState(hasNotes ? Qt::Checked : Qt::Unchecked);
        table_->setItem(i, ImportCheck, check);
        auto* name = new QTableWidgetItem(track.name);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        table_->setItem(i, TrackName, name);
        auto* source = new QTableWidgetItem(hasNotes ? QString::number(track.channel + 1) : QStringLiteral("\u2014"));
        source->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        table_->setItem(i, SourceChannel, source);

        row.tuningButton = new QPushButton(table_);
        row.tuningButton->setObjectName(QStringLiteral("ImportTuning_%1").arg(i));
        table_->setCellWidget(i, Tuning, row.tuningButton);
        // Numbers are cells edited in place (the delegate's spin box), not a widget each: a file of thousands of
        // rows would otherwise build and tear down tens of thousands of them.
        row.octave = numberCell(i, Octave, 0);
        row.port = numberCell(i, Port, start.port);
        // The import counts channels from 0 and the cells from 1; trackImports() and editTrack()
        // subtract the 1 again.
        row.channel1 = numberCell(i, Channel1, start.channel + 1);
        row.channel2 = numberCell(i, Channel2, start.effectChannel + 1);
        row.instrument = new QComboBox(table_);
        row.instrument->setObjectName(QStringLiteral("ImportProgram_%1").arg(i));
        table_->setCellWidget(i, Instrument, row.instrument);
        // The notes the file holds until the first check says how many the grids import.
        row.noteCount = new QTableWidgetItem(QString::number(track.notes.size()));
        row.noteCount->setFlags(Qt::ItemIsEnabled);
        table_->setItem(i, NoteCount, row.noteCount);
        row.rangeItem = new QTableWidgetItem();
        row.rangeItem->setFlags(Qt::ItemIsEnabled);
        table_->setItem(i, Range, row.rangeItem);
        row.fit = new QTableWidgetItem();
        row.fit->setFlags(Qt::ItemIsEnabled);
        table_->setItem(i, Fit, row.fit);
        // From here on the row's own track holds the tuning: the button's text, the fit check and
        // the import read its strings.
        row.track = start.track;
        // Names the inputs of the check that firstRows() has already made, so the first validate()
        // does not repeat it while the octave cell and the grids agree with them.
        row.fitKey = fitKey(row.track, start.octave, midiImport::firstGrid, midiImport::firstGrid);
        takeCheck(i, firstRows[std::size_t(i)].check);

        refreshProgramList(i, track.program);
        refreshTuningButton(i);
        refreshRange(i);

        // The row number is captured, so rows must not be sorted, added or removed after this.
        connect(row.tuningButton, &QPushButton::clicked, this, [this, i] { editTrack(i); });
        connect(row.instrument, &QComboBox::currentIndexChanged, this, [this] { validate(); });
        table_->setRowHeight(i, 29);
        table_->setRowHidden(i, !hasNotes);
    }
    // The last column holds the dot and what the check says in a few words ("15 merged, 4 shortened").
    const int widths[ImportColumnCount] = {50, 160, 68, 180, 64, 56, 52, 52, 200, 56, 92, 170};
    for (int column = 0; column < ImportColumnCount; ++column)
        table_->setColumnWidth(column, widths[column]);
    table_->horizontalHeader()->setStretchLastSection(true);

    auto* grids = new QHBoxLayout();
    grids->addWidget(new QLabel(QStringLiteral("Note position quantize"), this));
    positionGrid_ = gridList(this, QStringLiteral("ImportPositionQuantize"));
    grids->addWidget(positionGrid_);
    grids->addSpacing(18);
    grids->addWidget(new QLabel(QStringLiteral("Note length quantize"), this));
    lengthGrid_ = gridList(this, QStringLiteral("ImportLengthQuantize"));
    grids->addWidget(lengthGrid_);
    grids->addStretch();
    layout->addLayout(grids);
    connect(positionGrid_, &QComboBox::currentIndexChanged, this, [this] { validate(); });
    connect(lengthGrid_, &QComboBox::currentIndexChanged, this, [this] { validate(); });

    auto* statusLine = new QHBoxLayout();
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("MidiImportStatus"));
    status_->setWordWrap(true);
    // The status quotes track names from the file; as plain text, a name that looks like markup is
    // shown as it is written.
    status_->setTextFormat(Qt::PlainText);
    statusLine->addWidget(status_, 1);
    retuneButton_ = new QPushButton(this);
    retuneButton_->setObjectName(QStringLiteral("MidiImportSetTuning"));
    // Enter then stays with Import, the default button.
    retuneButton_->setAutoDefault(false);
    retuneButton_->setVisible(false);
    statusLine->addWidget(retuneButton_, 0, Qt::AlignTop);
    leaveOutButton_ = new QPushButton(this);
    leaveOutButton_->setObjectName(QStringLiteral("MidiImportLeaveOut"));
    leaveOutButton_->setAutoDefault(false);
    leaveOutButton_->setVisible(false);
    statusLine->addWidget(leaveOutButton_, 0, Qt::AlignTop);
    layout->addLayout(statusLine);
    connect(retuneButton_, &QPushButton::clicked, this, [this] { setRetunings(); });
    connect(leaveOutButton_, &QPushButton::clicked, this, [this] { leaveOutUnholdable(); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    importButton_ = buttons->button(QDialogButtonBox::Ok);
    importButton_->setObjectName(QStringLiteral("MidiImportButton"));
    importButton_->setText(QStringLiteral("Import"));
    importButton_->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    // Connected only now, so that filling the cells above does not reach cellChanged() once for
    // every item.
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) { cellChanged(item); });

    // Sets the dots, the summaries and the enabled states that the rows still lack.
    validate();
    if (importButton_->isEnabled())
        importButton_->setFocus();
}

MidiImport::~MidiImport() = default;

// Stores a real integer, which the delegate edits in a spin box and cellNumber() reads back. The
// table owns the cell; the row keeps the returned pointer, so the item must never be replaced in
// the table.
QTableWidgetItem* MidiImport::numberCell(int row, int column, int value)
{
    auto* cell = new QTableWidgetItem();
    cell->setData(Qt::EditRole, value);
    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    table_->setItem(row, column, cell);
    return cell;
}

int MidiImport::cellNumber(const QTableWidgetItem* cell)
{
    return cell->data(Qt::EditRole).toInt();
}

// The flags are compared first because setFlags() reports a change to the model even when nothing
// differs, and validate() calls this for four cells of every row.
void MidiImport::enableCell(QTableWidgetItem* cell, bool enabled)
{
    const Qt::ItemFlags flags = enabled ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                                        : Qt::ItemFlags(Qt::NoItemFlags);
    if (cell->flags() != flags)
        cell->setFlags(flags);
}

// Keeps the verdict under UserRole beside the picture, where rowFits() reads it.
void MidiImport::showFit(Row& row, const QString& why)
{
    row.fit->setData(Qt::DecorationRole, row.fits ? fittingDot_ : failingDot_);
    row.fit->setData(Qt::UserRole, row.fits);
    row.fit->setToolTip(why);
}

// Answers from the dot last shown, not from the row's stored result, which takeCheck() may have
// replaced before showFit() runs.
bool MidiImport::rowFits(int row) const
{
    return rows_[std::size_t(row)].fit->data(Qt::UserRole).toBool();
}

// Reacts to edits of the numbers and the ticks: brings the number into range, refreshes what
// depends on that column, then has everything checked. While validate() runs it does nothing.
void MidiImport::cellChanged(QTableWidgetItem* cell)
{
    if (validating_ || cell == nullptr)
        return;
    const int row = cell->row();
    if (row < 0 || std::size_t(row) >= rows_.size())
        return;
    try {
        // A number set from outside the editor is held to the column's range like the editor holds it.
        if (const auto range = MidiImportCellDelegate::rangeOf(cell->column())) {
            const int value = cellNumber(cell);
            const int held = std::clamp(value, range->first, range->second);
            // Setting 20 in a channel column stores 16. The type test also replaces the text "3"
            // by the number 3. The blocker keeps this write from calling the method again.
            if (held != value || cell->data(Qt::EditRole).typeId() != QMetaType::Int) {
                const QSignalBlocker quiet(table_);
                cell->setData(Qt::EditRole, held);
            }
        }
        // The octave moves the shown pitch range. The port decides which names the instrument list
        // shows; the selected program number is carried over to the new list.
        if (cell->column() == Octave)
            refreshRange(row);
        else if (cell->column() == Port)
            refreshProgramList(row, rows_[std::size_t(row)].instrument->currentData().toInt());
    } catch (const std::exception& error) {
        rowFailed(row, error);
        return;
    }
    validate();
}

// Decided by the channel in the file, not by the Ch1 cell: choosing another target channel turns
// no track into drums and no drums into a pitched track.
bool MidiImport::percussionRow(int row) const
{
    return file_.tracks[std::size_t(row)].channel == midiImport::percussionSourceChannel;
}

// Finds the list of programs for a row. Percussion rows share one model and the other rows share
// one for each port, built at first use, so a file with thousands of tracks does not hold 128
// entries for each. An entry of a shared model must therefore not be changed for the sake of one
// row.
QStandardItemModel* MidiImport::programModel(int row, int program)
{
    const auto holds = [program](const QStandardItemModel* model) {
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->item(i)->data(Qt::UserRole).toInt() == program)
                return true;
        return false;
    };
    const auto item = [](const QString& text, int data) {
        auto* entry = new QStandardItem(text);
        entry->setData(data, Qt::UserRole);
        return entry;
    };
    if (percussionRow(row)) {
        if (drumKitModel_ == nullptr) {
            drumKitModel_ = new QStandardItemModel(this);
            for (const DrumKit& kit : drumKits())
                drumKitModel_->appendRow(item(QStringLiteral("%1 - %2 Drum Kit").arg(kit.program).arg(kit.name), kit.program));
        }
        if (holds(drumKitModel_))
            return drumKitModel_;
        // A kit no list names gets a list of its own, so the row keeps its program.
        auto* own = new QStandardItemModel(this);
        // Cloned, because an item can belong to only one model.
        for (int i = 0; i < drumKitModel_->rowCount(); ++i)
            own->appendRow(drumKitModel_->item(i)->clone());
        own->appendRow(item(QStringLiteral("Program %1 (unknown drum kit)").arg(program), program));
        return own;
    }
    const int port = std::clamp(cellNumber(rows_[std::size_t(row)].port), 1, 4);
    // A reference to the port's slot, so that the model built below is kept for the next row on
    // that port.
    QStandardItemModel*& model = portModels_[std::size_t(port - 1)];
    if (model == nullptr) {
        model = new QStandardItemModel(this);
        const QStringList& names = portProgramNames(port);
        for (int p = 0; p < 128; ++p) {
            // A name that is empty or beyond the end of the list is replaced by the number:
            // program 5 reads "5 - Program 5".
            const QString name = p < names.size() ? names[p] : QString();
            model->appendRow(item(QStringLiteral("%1 - %2").arg(p).arg(name.isEmpty() ? QStringLiteral("Program %1").arg(p) : name), p));
        }
    }
    return model;
}

void MidiImport::refreshProgramList(int row, int program)
{
    QComboBox* list = rows_[std::size_t(row)].instrument;
    // Exchanging the model moves the current index, and each such signal would run validate() in
    // the middle of the change.
    const QSignalBlocker blocker(list);
    QStandardItemModel* model = programModel(row, program);
    if (list->model() != model)
        list->setModel(model);
    // A program the list lacks selects the first entry. For a drum kit this does not arise, since
    // programModel() adds the missing one.
    const int index = list->findData(program);
    list->setCurrentIndex(index >= 0 ? index : 0);
}

// Reads the open strings' pitches from the row's track in their stored order. An entry without an
// integer value is skipped, and a track without a string list gives an empty tuning.
std::vector<int> MidiImport::rowTuning(int row) const
{
    std::vector<int> tuning;
    const Json& track = rows_[std::size_t(row)].track;
    if (!track.is_object() || !track.contains("strings") || !track.at("strings").is_array())
        return tuning;
    for (const Json& string : track.at("strings"))
        if (string.is_object() && string.contains("value") && string.at("value").is_number_integer())
            tuning.push_back(string.at("value").get<int>());
    return tuning;
}

// Names the tuning by comparing pitches, string by string and in order. The stock list is searched
// before the user's, so a stock name wins when both hold the same pitches; without a match the
// pitches themselves are spelled out.
QString MidiImport::tuningText(int row) const
{
    if (percussionRow(row))
        return QStringLiteral("Drums");
    const std::vector<int> tuning = rowTuning(row);
    const auto named = [&tuning](const Json& list) -> QString {
        for (const Json& entry : list) {
            if (!entry.is_object() || !entry.contains("values") || !entry.at("values").is_array())
                continue;
            const Json& values = entry.at("values");
            // Different string counts cannot match, and with equal sizes the loop below stays
            // inside both lists.
            if (values.size() != tuning.size())
                continue;
            bool same = true;
            for (std::size_t i = 0; i < tuning.size() && same; ++i)
                same = values[i].is_number_integer() && values[i].get<int>() == tuning[i];
            // A matching entry without a text name is passed over and the search goes on.
            if (same && entry.contains("name") && entry.at("name").is_string())
                return QString::fromStdString(entry.at("name").get<std::string>());
        }
        return {};
    };
    QString name = named(*stockTunings_);
    if (name.isEmpty()) {
        // The user's tunings are read once, not once a row: thousands of rows would read the settings each time.
        if (!userTunings_)
            userTunings_ = tuningLibrary::userEntries(settingsPath_);
        name = named(*userTunings_);
    }
    if (!name.isEmpty())
        return name;
    QStringList labels;
    for (int pitch : tuning)
        labels << pitchLabel(pitch);
    return labels.join(QStringLiteral("  "));
}

void MidiImport::refreshTuningButton(int row)
{
    QPushButton* button = rows_[std::size_t(row)].tuningButton;
    const QString text = tuningText(row);
    // Shortened to 160 pixels to suit the column; the tooltip carries the full text.
    button->setText(button->fontMetrics().elidedText(text, Qt::ElideRight, 160));
    button->setToolTip(text + QStringLiteral("\nEdit track properties"));
}

// Shows the lowest and highest pitch of the file's notes after the octave shift of 12 semitones a
// step: 40 to 76 with octave 1 becomes 52 to 88. If either end leaves 0..127, the cell shows "N/A"
// and the tooltip says why.
void MidiImport::refreshRange(int row)
{
    const std::vector<midiImport::Note>& notes = file_.tracks[std::size_t(row)].notes;
    QTableWidgetItem* range = rows_[std::size_t(row)].rangeItem;
    // Without the blocker, setText() would raise itemChanged and lead to a validate() from a mere
    // display change.
    const QSignalBlocker blocker(table_);
    if (notes.empty()) {
        range->setText(QStringLiteral("\u2014"));
        return;
    }
    const auto [lowest, highest] = std::minmax_element(notes.begin(), notes.end(), [](const auto& a, const auto& b) {
        return a.pitch < b.pitch;
    });
    const int octave = cellNumber(rows_[std::size_t(row)].octave);
    const int low = lowest->pitch + 12 * octave;
    const int high = highest->pitch + 12 * octave;
    if (low >= 0 && high <= 127) {
        range->setText(pitchLabel(low) + QStringLiteral(" \u2013 ") + pitchLabel(high));
        range->setToolTip(QStringLiteral("MIDI pitches %1\u2013%2 (octave shift %3)").arg(low).arg(high).arg(octave));
    } else {
        range->setText(QStringLiteral("N/A"));
        range->setToolTip(QStringLiteral("The selected octave places notes outside the MIDI pitch range (0\u2013127)."));
    }
}

// Takes a snapshot of the choices in all rows, hidden and unticked ones included, because the
// result is matched to file_.tracks by index. Channels go back to counting from 0.
std::vector<midiImport::TrackImport> MidiImport::trackImports() const
{
    std::vector<midiImport::TrackImport> imports;
    imports.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        midiImport::TrackImport import;
        import.import = table_->item(int(i), ImportCheck)->checkState() == Qt::Checked;
        import.tuning = rowTuning(int(i));
        import.channel = cellNumber(row.channel1) - 1;
        import.effectChannel = cellNumber(row.channel2) - 1;
        import.port = cellNumber(row.port);
        import.instrument = row.instrument->currentData().toInt();
        import.octave = cellNumber(row.octave);
        import.track = row.track;
        imports.push_back(std::move(import));
    }
    return imports;
}

// Brings the dots, the enabled states, the status text and the Import button in line with the
// current choices. Returns at once before the Import button exists and while a check is already
// running.
void MidiImport::validate()
{
    if (importButton_ == nullptr || validating_)
        return;
    validating_ = true;
    try {
        const std::vector<midiImport::TrackImport> imports = trackImports();
        const int positionGrid = positionGrid_->currentData().toInt();
        const int lengthGrid = lengthGrid_->currentData().toInt();
        std::vector<midiImport::RowChoice> choices;
        choices.reserve(rows_.size());
        const QSignalBlocker quiet(table_);
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            Row& row = rows_[i];
            const midiImport::TrackImport& import = imports[i];
            const QString key = fitKey(row.track, import.octave, positionGrid, lengthGrid);
            // Only a change of strings, octave or grid leads to a new fit check; after a change of
            // port, channel, program or tick the row keeps its last result.
            if (key != row.fitKey) {
                row.fitKey = key;
                takeCheck(int(i), midiImport::checkFit(file_.tracks[i], import.tuning, import.octave, positionGrid,
                                                       lengthGrid, midiImport::fretCountOf(row.track),
                                                       libraryTunings()));
            }
            const bool percussion = percussionRow(int(i));
            row.fit->setText(row.fitSummary);
            // A message from the check goes before the standard texts, even on a row that fits.
            showFit(row, !row.fitMessage.isEmpty() ? row.fitMessage
                         : !row.fits           ? notFittingText()
                         : percussion          ? QStringLiteral("Every hit has a string")
                                               : QStringLiteral("All notes and chords fit"));
            row.tuningButton->setEnabled(import.import);
            row.instrument->setEnabled(import.import);
            for (QTableWidgetItem* cell : {row.port, row.channel1, row.channel2})
                enableCell(cell, import.import);
            // A percussion row keeps its octave cell locked even when ticked, since a pitch stands
            // for a drum there and a shift would select other drums.
            enableCell(row.octave, import.import && !percussion);
            // The channels are handed on counted from 1, as the cells show them.
            choices.push_back({import.import, percussion, row.fits, import.port, import.channel + 1,
                               import.effectChannel + 1, import.instrument});
        }
        // Each row has been judged alone so far; this looks at all the choices together and
        // decides whether Import is enabled. Its message comes after the reasons of the single
        // rows.
        const midiImport::RowsVerdict verdict = midiImport::checkRows(choices);
        importButton_->setEnabled(verdict.importable);
        QString text = blockedRowsText(imports);
        if (!verdict.message.isEmpty())
            text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + verdict.message;
        status_->setText(text);
        status_->setVisible(!text.isEmpty());
    } catch (const std::exception& error) {
        // A failed check gives no verdict, so Import is disabled and the reason takes the place of
        // the status text.
        importButton_->setEnabled(false);
        status_->setText(QString::fromUtf8(error.what()));
        status_->setVisible(true);
    }
    // Reached after a caught exception too; if the flag stayed set, later edits would no longer be
    // checked.
    validating_ = false;
}

// Joins the inputs of a fit check into one text, so that comparing two texts tells whether the
// last result still holds. Octave 1 with both grids at 240 gives the strings' JSON followed by
// "/1/240/240".
QString MidiImport::fitKey(const Json& track, int octave, int positionGrid, int lengthGrid)
{
    return QString::fromStdString(track.is_object() && track.contains("strings") ? track.at("strings").dump()
                                                                                 : std::string()) +
           QStringLiteral("/%1/%2/%3").arg(octave).arg(positionGrid).arg(lengthGrid);
}

// Stores the result in the row and updates the note count; the dot and the summary are left to
// validate(). Its setText() would raise itemChanged, so it is called before that signal is
// connected or under the blocker of validate().
void MidiImport::takeCheck(int index, const midiImport::FitCheck& check)
{
    Row& row = rows_[std::size_t(index)];
    row.fits = check.fits;
    row.fitMessage = check.message;
    row.fitSummary = check.summary;
    row.noTuningHolds = check.noTuningHolds;
    row.retuning = check.retuning;
    const std::vector<midiImport::Note>& notes = file_.tracks[std::size_t(index)].notes;
    if (notes.empty())
        return;
    row.noteCount->setText(QString::number(check.imported));
    row.noteCount->setToolTip(check.merged > 0
                                  ? QStringLiteral("%1 in the file, %2 merged at this grid").arg(notes.size()).arg(check.merged)
                                  : QString());
}

// Gives the reasons why ticked rows cannot be imported and, on the way, updates the two offer
// buttons, so it has to run at every check. Seven blocked rows give four reasons and a line about
// "3 more tracks".
QString MidiImport::blockedRowsText(const std::vector<midiImport::TrackImport>& imports)
{
    // A few rows are named in full; the dialog must keep its table on a small screen.
    constexpr int namedRows = 4;
    QStringList lines;
    int unnamed = 0;
    std::vector<int> unholdable;
    std::vector<int> retunable;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        if (!imports[i].import || row.fits)
            continue;
        // Collected before the limit on named rows applies, so the buttons also count and handle
        // the rows that the text only sums up.
        if (row.noTuningHolds)
            unholdable.push_back(int(i));
        if (!row.retuning.empty())
            retunable.push_back(int(i));
        if (lines.size() == namedRows) {
            ++unnamed;
            continue;
        }
        const QString reason = row.fitMessage.isEmpty() ? notFittingText() : row.fitMessage;
        // Both texts go into one arg() call, so a "%2" inside a track name is not taken for a
        // placeholder.
        lines << QStringLiteral("\u201C%1\u201D cannot be imported: %2").arg(table_->item(int(i), TrackName)->text(), reason);
    }
    if (unnamed > 0)
        lines << (unnamed == 1 ? QStringLiteral("1 more track cannot be imported; its dot is red.")
                               : QStringLiteral("%1 more tracks cannot be imported; their dots are red.").arg(unnamed));
    const auto offer = [this](QPushButton* button, const std::vector<int>& offered, const QString& one,
                              const QString& several, const QString& toolTip) {
        button->setVisible(!offered.empty());
        if (offered.empty())
            return;
        const QString name = table_->item(offered.front(), TrackName)->text();
        button->setText(offered.size() == 1 ? one.arg(button->fontMetrics().elidedText(name, Qt::ElideRight, 160))
                                            : several.arg(offered.size()));
        button->setToolTip(toolTip);
    };
    offer(retuneButton_, retunable, QStringLiteral("Set Tuning of \u201C%1\u201D"),
          QStringLiteral("Set Tunings of %1 Tracks"),
          QStringLiteral("Tune the strings of the tracks that no tuning of the library holds as their messages say"));
    offer(leaveOutButton_, unholdable, QStringLiteral("Leave Out \u201C%1\u201D"), QStringLiteral("Leave Out %1 Tracks"),
          QStringLiteral("Untick the tracks that no tuning of the library holds at any octave"));
    return lines.join(QLatin1Char('\n'));
}

// Unticks the rows that blockedRowsText() counted for this button; the two conditions must stay
// the same, or the button's number would be wrong. validate() is called by hand because the
// blocked signals do not arrive later.
void MidiImport::leaveOutUnholdable()
{
    const std::vector<midiImport::TrackImport> imports = trackImports();
    {
        // One check for all the rows, not one a row.
        const QSignalBlocker quiet(table_);
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (imports[i].import && !rows_[i].fits && rows_[i].noTuningHolds)
                table_->item(int(i), ImportCheck)->setCheckState(Qt::Unchecked);
    }
    validate();
}

// Gives each row counted for the Set Tuning button the strings its check proposed. The new strings
// change the row's fit key, so the validate() at the end checks just these rows again.
void MidiImport::setRetunings()
{
    const std::vector<midiImport::TrackImport> imports = trackImports();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        if (!imports[i].import || row.fits || row.retuning.empty())
            continue;
        // The string count stays, and with it the track's clef and colour.
        row.track["strings"] = midiImport::stringsOf(row.retuning);
        refreshTuningButton(int(i));
    }
    validate();
}

// Collects the pitches of the stock tunings and then the user's, once, at the first call. The
// user's list is shared with tuningText(). Both caches are dropped when the library changes, so
// the returned reference must not be kept beyond the call it is used for.
const std::vector<std::vector<int>>& MidiImport::libraryTunings() const
{
    if (libraryTunings_)
        return *libraryTunings_;
    if (!userTunings_)
        userTunings_ = tuningLibrary::userEntries(settingsPath_);
    std::vector<std::vector<int>>& tunings = libraryTunings_.emplace();
    midiImport::appendTunings(tunings, *stockTunings_);
    midiImport::appendTunings(tunings, *userTunings_);
    return tunings;
}

// Builds the score from the choices as they stand. When the build or the Score constructor throws,
// the dialog stays open with the reason in the status line, and result is not assigned.
void MidiImport::accept()
{
    try {
        const std::vector<midiImport::TrackImport> imports = trackImports();
        // A copy, so that blankScore_ is unchanged for another try after a failure.
        Json blank = blankScore_;
        Json built = midiImport::buildScore(file_, imports, positionGrid_->currentData().toInt(),
                                            lengthGrid_->currentData().toInt(), blank);
        // The score the command installs, built here so that its refusal is shown where it can be corrected.
        result = std::make_shared<Score>(std::move(built));
        QDialog::accept();
    } catch (const std::exception& error) {
        status_->setText(QString::fromUtf8(error.what()));
        status_->setVisible(true);
    }
}

// Ports count from 1; the clamp keeps the index inside the four lists, so 0 gives the first and 9
// the last.
const QStringList& MidiImport::portProgramNames(int port) const
{
    return portNames_[std::size_t(std::clamp(port, 1, 4) - 1)];
}

// Marks a row whose reaction threw. The failure stays in the row and is shown again by validate()
// until takeCheck() stores a new result.
void MidiImport::rowFailed(int row, const std::exception& error)
{
    Row& entry = rows_[std::size_t(row)];
    entry.fits = false;
    entry.fitMessage = QString::fromUtf8(error.what());
    showFit(entry, entry.fitMessage);
    // Done last: the changes showFit() makes to the cell can raise itemChanged and run validate(),
    // which may enable the button again.
    importButton_->setEnabled(false);
}

// Opens the track properties on the row's own track and takes the answer back. The cells are
// written into the track first, so the editor starts from what the table shows. Afterwards the
// name, the program and the tuning are refreshed in the row, while the port and the channels stay
// as their cells say.
void MidiImport::editTrack(int row)
{
    try {
        Row& entry = rows_[std::size_t(row)];
        Json& track = entry.track;
        // These writes remain after Cancel; they only repeat what the cells already hold.
        track["port"] = cellNumber(entry.port);
        track["channel"]["channel"] = cellNumber(entry.channel1) - 1;
        track["channel"]["effectChannel"] = cellNumber(entry.channel2) - 1;
        track["channel"]["instrument"] = entry.instrument->currentData().toInt();

        AddTrackPropertiesDialog editor(track, this, settingsPath_, false, portProgramNames(cellNumber(entry.port)));
        editor.runner = runner;
        // The editor can change the user's tunings while it is open. Both caches go, since
        // libraryTunings_ contains the user's list as well, and every button is renamed because a
        // set of pitches may have gained or lost its name.
        editor.libraryChanged = [this] {
            userTunings_.reset();
            libraryTunings_.reset();
            for (std::size_t i = 0; i < rows_.size(); ++i)
                refreshTuningButton(int(i));
        };
        // Plays pitches with the program and the 12-string state the editor has at that moment,
        // but on the row's port and channel and with the bank of its track; a bank that is missing
        // or no integer counts as 0. The editor is captured by reference, which holds because
        // these callbacks are stored in the editor itself.
        const auto hear = [this, row, &editor](const QList<int>& pitches) {
            if (!audition)
                return;
            // Runs inside the editor's modal loop, so a failure is caught here and shown on the
            // row instead of passing through Qt's event handling.
            try {
                const Row& heard = rows_[std::size_t(row)];
                const Json& channel = heard.track.value("channel", Json::object());
                const Json bank = channel.is_object() ? channel.value("bank", Json(0)) : Json(0);
                audition(pitches, cellNumber(heard.port), cellNumber(heard.channel1) - 1, editor.program,
                         bank.is_number_integer() ? bank.get<int>() : 0, editor.is12String());
            } catch (const std::exception& error) {
                rowFailed(row, error);
            }
        };
        editor.pitchAudition = [hear](int pitch) { hear(QList<int>{pitch}); };
        editor.tuningAudition = [hear](const QList<int>& pitches) { hear(pitches); };
        const int answer = runner != nullptr ? runner->run(editor) : editor.exec();
        if (answer != QDialog::Accepted || !editor.result.is_object())
            return;
        // Assigned before the refreshes below, because refreshTuningButton() reads the strings
        // from it.
        track = editor.result;
        {
            // The new name would otherwise raise itemChanged and start a check before the program
            // list has followed.
            const QSignalBlocker blocker(table_);
            table_->item(row, TrackName)->setText(QString::fromStdString(track.value("name", std::string())));
        }
        const Json& channel = track.value("channel", Json::object());
        const Json instrument = channel.is_object() ? channel.value("instrument", Json(0)) : Json(0);
        refreshProgramList(row, instrument.is_number_integer() ? instrument.get<int>() : 0);
        refreshTuningButton(row);
        // The key does not contain the fret count, which the check also reads from the track. An
        // empty key never equals a built one, so validate() checks this row again even if its
        // strings are the same.
        entry.fitKey.clear();
        validate();
    } catch (const std::exception& error) {
        rowFailed(row, error);
    }
}

}
