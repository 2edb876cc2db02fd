// The window's side of the track overview and its marker strip: filling them from an installed score, the
// track colours, the cursor and range marks, and a click on a cell.
#include <QModelIndex>
#include <QScrollBar>
#include <QTableWidget>

#include <cstddef>

#include "model/score.h"
#include "view/score_page.h"
#include "window/main_window.h"
#include "window/status/track_overview.h"

using tesk::Json;

namespace {

// The returned pointer leads into the score's own document, so it holds only while that document
// is neither replaced nor restructured. Null covers a document or "song" that is not an object and
// a key that is missing or not an array.
const Json* songArray(const tesk::Score& score, const char* key)
{
    const Json& document = score.document;
    if (!document.is_object())
        return nullptr;
    const auto song = document.find("song");
    if (song == document.end() || !song->is_object())
        return nullptr;
    const auto list = song->find(key);
    return list != song->end() && list->is_array() ? &*list : nullptr;
}

// Falls back to one shared null value for a null list or an index outside it, so the reference
// stays valid after the call and a caller needs no check of its own.
const Json& element(const Json* list, int index)
{
    static const Json none;
    if (list == nullptr || index < 0 || index >= static_cast<int>(list->size()))
        return none;
    return (*list)[static_cast<std::size_t>(index)];
}

}

QColor MainWindow::trackColor(int track) const
{
    // Without a score the lookup yields the null value, and the colour then comes from the track's
    // index alone.
    const Json& trackObject = score != nullptr ? element(songArray(*score, "tracks"), track) : element(nullptr, 0);
    return tesk::overview::trackColor(trackObject, track);
}

// Reads the score without a null check, so one must be installed before this is called.
void MainWindow::rebuildTrackOverview()
{
    // A negative playback bar means nothing is being played, which is how markedBar tells it from
    // bar 0.
    trackOverview->playbackBar = -1;
    trackOverview->clear();
    const int tracks = static_cast<int>(score->tracks.size());
    trackOverview->setRowCount(tracks);
    trackOverview->setColumnCount(score->barCount);
    trackOverview->setScore(score.get(), [this](int track) { return trackColor(track); });
    trackOverview->fillBarHeaders(0);
    for (int row = 0; row < tracks; ++row)
        trackOverview->setRowHeight(row, 24);
}

void MainWindow::refreshMarkerHeader()
{
    MarkerHeader* header = trackOverview->markerHeader;
    // Cleared before the score is looked at, so closing a score leaves no old flags behind.
    header->markers.clear();
    if (score != nullptr)
        header->markers = tesk::overview::sectionMarkers(score->document, score->barCount);
    // The markers must be in place first, because the strip's height depends on whether there are
    // any; the gap widget below then copies the height just computed.
    header->updateHeight();
    if (auto* gap = findChild<QWidget*>(QStringLiteral("TrackMarkerGap")))
        gap->setFixedHeight(header->markerStripHeight);
}

void MainWindow::showSelectionInOverview()
{
    const tesk::overview::BarRange range =
        tesk::overview::selectionRange(scorePage->selectionActive, scorePage->currentTrack,
                                       scorePage->selectionAnchor.bar, scorePage->selectionEnd.bar);
    trackOverview->rangeTrack = range.track;
    trackOverview->rangeFirstBar = range.firstBar;
    trackOverview->rangeLastBar = range.lastBar;
    trackOverview->viewport()->update();
}

void MainWindow::showCursorInOverview()
{
    trackOverview->showMarks(
        scorePage->currentTrack, scorePage->cursorBar,
        tesk::overview::selectionRange(scorePage->selectionActive, scorePage->currentTrack,
                                       scorePage->selectionAnchor.bar, scorePage->selectionEnd.bar));
}

void MainWindow::overviewCellClicked(int row, int column)
{
    if (score == nullptr)
        return;
    // The cell is measured before the track and the cursor change, so the direction belongs to the
    // place that was clicked.
    const QRect cell = trackOverview->visualRect(trackOverview->model()->index(row, column));
    const int direction = tesk::overview::edgeDirection(cell.left(), cell.right(), trackOverview->viewport()->width());
    if (row != scorePage->currentTrack)
        selectTrack(row);
    trackTable->selectRow(row);
    setCursorBar(column);
    // A click near an edge moves the view by one cell that way; the scroll bar keeps the sum
    // within its range.
    if (direction != 0) {
        QScrollBar* bar = trackOverview->horizontalScrollBar();
        bar->setValue(bar->value() + direction * trackOverview->cellSize);
    }
    // The cursor stands on a score tick while the player counts played ticks, so the position is
    // converted before seeking, and a negative result becomes 0.
    if (player.running()) {
        player.seek(std::max<std::int64_t>(0, playbackTimeline.playedTick(scorePage->cursorTick(), player.playedTick())));
        lastFollowedBar = -1;
    }
    focusEditingView();
}
