// The window's multitrack pieces: the inclusion buttons of the track list, the track-label gutter beside the
// horizontal layout, and the output box's choice of the stored device.
#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>

#include "model/score.h"
#include "pianoroll/piano_roll_view.h"
#include "view/score_page.h"
#include "view/score_scroll_area.h"
#include "window/main_window.h"
#include "window/tracks/multitrack_toggles.h"
#include "window/tracks/output_choice.h"
#include "window/tracks/track_label_gutter.h"

namespace {

// Holds a bool while multitrack is on and an invalid value otherwise; trackItemChanged uses that
// difference to ignore items that carry no choice.
constexpr int inclusionRole = Qt::UserRole + 1;

// Lists the entries in the combo's own order, so a position in the list is also a combo index, as
// showOutputDevice needs. An item whose data is not a number gets the id -1.
std::vector<tesk::outputChoice::Entry> outputEntries(const QComboBox* combo)
{
    std::vector<tesk::outputChoice::Entry> entries;
    if (combo == nullptr)
        return entries;
    for (int i = 0; i < combo->count(); ++i) {
        bool ok = false;
        const int id = combo->itemData(i).toInt(&ok);
        entries.push_back({combo->itemText(i), ok ? id : -1});
    }
    return entries;
}

}

void MainWindow::updateMultitrackToggles()
{
    // The item writes below would each send itemChanged, and trackItemChanged calls this method
    // again, so the table stays silent until all rows are done.
    const bool blocked = trackTable->blockSignals(true);
    const int cellSize = trackOverview != nullptr ? trackOverview->cellSize : 24;
    trackTable->setColumnWidth(0, tesk::multitrack::toggleColumnWidth(cellSize, multitrack));
    // Must follow the column width set above, as the header length includes it. A header 200
    // pixels long and a frame of 1 give 200 + 2 + 4 = 206.
    trackTable->setFixedWidth(trackTable->horizontalHeader()->length() + 2 * trackTable->frameWidth() + 4);
    for (int row = 0; row < trackTable->rowCount(); ++row) {
        QTableWidgetItem* item = trackTable->item(row, 0);
        if (item == nullptr)
            continue;
        // Without the flag and the check state the item draws no check box of its own beside the
        // button.
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        item->setData(Qt::CheckStateRole, QVariant());
        const bool included = !scorePage->excludedTracks.contains(row);
        item->setData(inclusionRole, multitrack ? QVariant(included) : QVariant());
        // The button shows the track number in multitrack mode, so the item's text is emptied to
        // keep it from being drawn underneath.
        item->setText(multitrack ? QString() : QString::number(row + 1));
        if (!multitrack) {
            if (trackTable->cellWidget(row, 0) != nullptr)
                trackTable->removeCellWidget(row, 0);
            continue;
        }
        auto* button = qobject_cast<QToolButton*>(trackTable->cellWidget(row, 0));
        // A row's button is made once and reused by later calls, which also keeps the click
        // handler from being connected twice.
        if (button == nullptr) {
            button = new TrackVisibilityButton(trackTable);
            button->setObjectName(QStringLiteral("MultitrackTrack_%1").arg(row));
            trackTable->setCellWidget(row, 0, button);
            QObject::connect(button, &QToolButton::clicked, this, [this, row](bool checked) {
                // The click only stores the new choice in the item. The table's change signal can
                // then carry it to trackItemChanged, where it is accepted or refused. The item is
                // looked up at click time, as it may have been replaced since the button was made.
                if (QTableWidgetItem* cell = trackTable->item(row, 0))
                    cell->setData(inclusionRole, checked);
            });
        }
        // setChecked would otherwise send toggled for a change the user did not make.
        const bool buttonBlocked = button->blockSignals(true);
        button->setText(QString::number(row + 1));
        button->setChecked(included);
        button->setToolTip(tesk::multitrack::toggleToolTip(included));
        button->blockSignals(buttonBlocked);
    }
    trackTable->blockSignals(blocked);
    // The piano roll leaves out of its ghosts the tracks the buttons exclude.
    if (pianoRoll != nullptr)
        pianoRoll->setMultitrack(multitrack, scorePage->excludedTracks);
}

void MainWindow::trackItemChanged(QTableWidgetItem* item)
{
    // Only column 0 carries the inclusion choice, and it counts only in multitrack mode with a
    // score loaded.
    if (score == nullptr || !multitrack || item == nullptr || item->tableWidget() == nullptr || item->column() != 0)
        return;
    const QVariant inclusion = item->data(inclusionRole);
    if (!inclusion.isValid())
        return;
    const int row = item->row();
    const auto change = tesk::multitrack::changeInclusion(scorePage->excludedTracks, row, inclusion.toBool(),
                                                          static_cast<int>(score->tracks.size()));
    scorePage->excludedTracks = change.excluded;
    // This comes before the check for a refusal so that a refused click does not linger: the
    // button is set back to what the stored set says.
    updateMultitrackToggles();
    if (change.refused)
        return;
    if (pianoRoll != nullptr)
        runGuarded(QStringLiteral("Piano Roll"), [&] { pianoRoll->setMultitrack(multitrack, scorePage->excludedTracks); });
    // The current track has just been excluded, so the first visible track is selected in its
    // place and the steps below are skipped.
    if (scorePage->excludedTracks.contains(scorePage->currentTrack)) {
        const std::vector<int> visible = scorePage->visibleTracks();
        if (!visible.empty())
            selectTrack(visible.front());
        return;
    }
    // The layout is renewed before the gutter and the other views are updated, since they follow
    // the rows' new places.
    scorePage->relayout(false);
    updateTrackLabelGutter();
    syncViewsToCursor(!player.running());
    if (player.running()) {
        // The rows moved under the playhead: it is placed again on the new layout.
        lastFollowedBar = -1;
        runReportingInStatus(QStringLiteral("Playback"), [this] { showPlaybackPosition(); });
    }
}

void MainWindow::updateTrackLabelGutter()
{
    if (trackLabelGutter == nullptr)
        return;
    trackLabelGutter->updateWidth();
    // Index 0 of the stacked views is the score; with no stack at all the score counts as shown.
    const bool scoreShown = editorViews == nullptr || editorViews->currentIndex() == 0;
    trackLabelGutter->setVisible(scoreShown && preferences.showHorizontalSidebar && scorePage->multitrack &&
                                 scorePage->horizontalLayout);
    trackLabelGutter->update();
}

void MainWindow::selectTrackFromGutter(int track)
{
    // Selecting a track may scroll the score, so the horizontal position is kept and put back: a
    // click on a label changes the track but not the place in the song.
    const int horizontal = scrollArea->horizontalScrollBar()->value();
    selectTrack(track);
    scrollArea->horizontalScrollBar()->setValue(horizontal);
    focusEditingView();
}

int MainWindow::outputDeviceId(const QString& name) const
{
    return tesk::outputChoice::outputDeviceId(outputEntries(interface.outputCombo), name);
}

QString MainWindow::outputName(int device) const
{
    return tesk::outputChoice::outputText(outputEntries(interface.outputCombo), device);
}

void MainWindow::showOutputDevice()
{
    QComboBox* combo = interface.outputCombo;
    if (combo == nullptr)
        return;
    // Showing the stored device must not look like a choice made by the user, so the index change
    // sends no signal.
    const bool blocked = combo->blockSignals(true);
    combo->setCurrentIndex(tesk::outputChoice::shownIndex(outputEntries(combo), preferences.outputDevice));
    combo->blockSignals(blocked);
}
