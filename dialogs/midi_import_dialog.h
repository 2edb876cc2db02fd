#pragma once
// The "Import MIDI" dialog: one row per track of a read MIDI file with its import choices (tuning, octave, port,
// channels, instrument), two quantization grids, a live check of every row, and on Import the finished score.
#include "formats/midi/import_check.h"
#include "formats/midi/midi_import.h"
#include "model/json.h"

#include <QDialog>
#include <QPixmap>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QStringList>

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableWidget;
class QTableWidgetItem;

namespace tesk {
class Score;
}

namespace tesk::dialogs {

class ModalRunner;

// The 128 program names of each of the four output ports.
using PortPatchNames = std::array<QStringList, 4>;

// The name of a MIDI pitch ("E2"), or "MIDI %1" outside 0..127.
QString pitchLabel(int pitch);

// An octave shift of -6 to 6 that reads 0 as "Same" and shows positive shifts with a sign.
class MidiImportOctaveSpin : public QSpinBox {
public:
    explicit MidiImportOctaveSpin(QWidget* parent = nullptr);

protected:
    QValidator::State validate(QString& input, int& position) const override;
    int valueFromText(const QString& text) const override;
    QString textFromValue(int value) const override;
};

// Edits the number cells of the import rows (octave, port, two channels) with a spin box of the column's range,
// made only while a cell is edited; shows an octave shift as the octave box reads it.
class MidiImportCellDelegate : public QStyledItemDelegate {
public:
    explicit MidiImportCellDelegate(QObject* parent);

    // The range of a number column, or nothing for another column.
    static std::optional<std::pair<int, int>> rangeOf(int column);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

class MidiImport : public QDialog {
public:
    MidiImport(midiImport::MidiFile file, Json blankScore, PortPatchNames portNames, QString settingsPath,
               QWidget* parent);
    ~MidiImport() override;

    // Builds the score; on success keeps it and closes as accepted, else shows why and stays open.
    void accept() override;

    // Opens the track-properties editor of one row.
    void editTrack(int row);

    // Pitches, port, channel, program, bank and octave doubling of a tuning heard from the track editor.
    std::function<void(QList<int>, int, int, int, int, bool)> audition;
    // Runs the track editor (and what it opens); exec() when none is set.
    const ModalRunner* runner = nullptr;
    // The imported score, set by an accepted run: the import command installs it as it is, so a large import is
    // not built twice. Its document is the one the builder returned.
    std::shared_ptr<Score> result;

    std::vector<midiImport::TrackImport> trackImports() const;
    // Whether the row's notes fit, as its dot shows.
    bool rowFits(int row) const;

private:
    struct Row {
        QPushButton* tuningButton = nullptr;
        QTableWidgetItem* octave = nullptr;
        QComboBox* instrument = nullptr;
        QTableWidgetItem* port = nullptr;
        QTableWidgetItem* channel1 = nullptr;
        QTableWidgetItem* channel2 = nullptr;
        // The dot (decoration), whether the notes fit (user role) and why (tooltip).
        QTableWidgetItem* fit = nullptr;
        QTableWidgetItem* rangeItem = nullptr;
        QTableWidgetItem* noteCount = nullptr;
        Json track;
        QString fitKey;
        QString fitMessage;
        QString fitSummary; // what the row shows beside its dot
        bool fits = true;
        bool noTuningHolds = false;
        std::vector<int> retuning; // the strings offered when no tuning of the library holds the notes
    };

    void validate();
    // What the fit check depends on: the strings, the octave and the grids.
    static QString fitKey(const Json& track, int octave, int positionGrid, int lengthGrid);
    // A row's fit check kept, and the notes it imports counted in the row.
    void takeCheck(int row, const midiImport::FitCheck& check);
    QTableWidgetItem* numberCell(int row, int column, int value);
    static int cellNumber(const QTableWidgetItem* cell);
    static void enableCell(QTableWidgetItem* cell, bool enabled);
    void showFit(Row& row, const QString& why);
    // The ticked rows that keep Import disabled, each with its reason, and the offers to retune or leave out those
    // that no tuning of the library holds.
    QString blockedRowsText(const std::vector<midiImport::TrackImport>& imports);
    void leaveOutUnholdable();
    // The rows that no tuning of the library holds take the tuning of their strings that does.
    void setRetunings();
    // The open pitches of every stock and user tuning, for the rows that fit none.
    const std::vector<std::vector<int>>& libraryTunings() const;
    // A number cell edited, or the import box ticked.
    void cellChanged(QTableWidgetItem* cell);
    // A failure of a row's own reaction: the row shows red with the text as its tooltip.
    void rowFailed(int row, const std::exception& error);
    const QStringList& portProgramNames(int port) const;
    void refreshProgramList(int row, int program);
    void refreshTuningButton(int row);
    void refreshRange(int row);
    QString tuningText(int row) const;
    std::vector<int> rowTuning(int row) const;
    bool percussionRow(int row) const;
    QStandardItemModel* programModel(int row, int program);

    midiImport::MidiFile file_;
    Json blankScore_;
    QString settingsPath_;
    PortPatchNames portNames_;
    QTableWidget* table_ = nullptr;
    QComboBox* positionGrid_ = nullptr;
    QComboBox* lengthGrid_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QPushButton* retuneButton_ = nullptr;
    QPushButton* leaveOutButton_ = nullptr;
    const Json* stockTunings_ = nullptr;
    // The user's saved tunings, read when first needed and again after the track editor changed them.
    mutable std::optional<Json> userTunings_;
    mutable std::optional<std::vector<std::vector<int>>> libraryTunings_;
    std::vector<Row> rows_;
    bool validating_ = false;
    // The instrument lists rows share: one per port, one of drum kits; a row with a program no list holds gets
    // its own.
    std::array<QStandardItemModel*, 4> portModels_{};
    QStandardItemModel* drumKitModel_ = nullptr;
    QPixmap fittingDot_;
    QPixmap failingDot_;
};

}
