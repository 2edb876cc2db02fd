// The window's side of the navigation commands: it applies the cursor targets to the score page and keeps the
// track views and the scroll position in step with the cursor.
#include <QComboBox>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableWidget>

#include <algorithm>

#include "model/score.h"
#include "pianoroll/piano_roll_view.h"
#include "view/hit_test.h"
#include "view/score_page.h"
#include "view/score_scroll_area.h"
#include "view/track_transposition.h"
#include "window/main_window.h"
#include "window/navigation/navigation.h"
#include "window/navigation/piano_roll_sync.h"
#include "window/status/track_overview.h"
#include "window/tracks/track_label_gutter.h"

namespace nav = tesk::navigation;

namespace {

// The result is a copy. nav::navigate() changes the copy, and navigate() writes it back only when
// there is a target, so a refused move leaves the page as it was.
nav::CursorState cursorState(const ScorePage& page)
{
    nav::CursorState state;
    state.cursor = nav::Cursor{page.currentTrack, page.cursorBar, page.cursorVoice, page.cursorBeat, page.cursorString};
    state.selection = nav::RangeSelection{page.selectionActive, page.wholeBarSelection, page.keyboardSelection,
                                          page.selectionAnchor, page.selectionEnd};
    state.rememberedTick = page.rememberedTick;
    return state;
}

// The callers rely on this before they use the first track or clamp a bar to the bar count.
bool hasTracks(const MainWindow& window)
{
    return window.score != nullptr && !window.score->tracks.empty() && window.score->barCount > 0;
}

bool multitrackSystems(const ScorePage& page)
{
    return page.multitrack && (page.verticalLayout || page.horizontalLayout);
}

}

// True means that the id belongs to navigation, even if nothing moved. False leaves the id to the
// caller.
bool MainWindow::navigationCommand(const QString& id)
{
    if (id.startsWith(QLatin1String("Navigate_"))) {
        navigate(id);
        return true;
    }
    const bool marker = id == QLatin1String("Marker_Previous") || id == QLatin1String("Marker_Next");
    // Without a score every navigation id is taken and does nothing.
    if (score == nullptr)
        return marker || nav::barStep(id, 0, 0) || nav::trackStep(id, 0, 0).understood;
    // The step also names the way to move: goToBar() takes a running player along, while
    // setCursorBar() moves just the cursor and the view.
    if (const auto step = nav::barStep(id, scorePage->cursorBar, score->barCount)) {
        if (step->goTo)
            goToBar(step->bar, step->fromStart);
        else
            setCursorBar(step->bar);
        return true;
    }
    if (marker) {
        // While playing, markers are found around what is heard, not around the cursor.
        const int reference =
            player.running() ? nav::barOfTick(*score, playbackTimeline.scoreTick(player.playedTick()))
                             : scorePage->cursorBar;
        // With no marker in that direction the cursor stays, but the command still counts as
        // handled.
        if (const auto bar = nav::markerTarget(nav::markerBars(*score), reference,
                                               id == QLatin1String("Marker_Next")))
            goToBar(*bar, false);
        return true;
    }
    const auto step = nav::trackStep(id, scorePage->currentTrack, static_cast<int>(score->tracks.size()));
    if (!step.understood)
        return false;
    // An understood step may carry no track, and then the selection stays as it is.
    if (step.track)
        selectTrack(*step.track);
    return true;
}

void MainWindow::navigate(const QString& id)
{
    // A playback tick of 0 or more blocks the move even when the player is not running, because
    // the page still holds a playback position.
    if (!hasTracks(*this) || loading || saving || player.running() || scorePage->playbackTick >= 0)
        return;
    nav::CursorState state = cursorState(*scorePage);
    // This is read before nav::navigate() changes the state, because the test for a new selection
    // below needs the old value.
    const bool keptBefore = state.selection.active && state.selection.keepAnchor;
    const auto target = nav::navigate(*score, state, id, scorePage->cursorTick());
    if (!target)
        return;
    scorePage->selectionActive = state.selection.active;
    scorePage->wholeBarSelection = state.selection.wholeBars;
    scorePage->keyboardSelection = state.selection.keepAnchor;
    scorePage->selectionAnchor = state.selection.anchor;
    scorePage->selectionEnd = state.selection.end;
    // The origin is set when a selection that keeps its anchor begins. If three moves in a row
    // extend one, the first sets it and the other two leave it alone.
    if (state.selection.active && !keptBefore)
        scorePage->selectionOrigin = state.selection.anchor;
    // Only bar and beat are taken over; track, voice and string on the page are not written here.
    scorePage->cursorBar = state.cursor.bar;
    scorePage->cursorBeat = state.cursor.beat;
    // -1 stands for none. Both values belong to the place just left and must not affect the next
    // move or typed digit.
    scorePage->rememberedTick = -1;
    pendingFretDigit = -1;
    scorePage->update();
    // The page fields must be set by now, since the views read the track and bar from the page.
    syncViewsToCursor(true);
    if (preferences.layout == QLatin1String("PianoRoll") && pianoRoll != nullptr) {
        const bool selecting = state.selection.active;
        // Without a selection the anchor equals the target tick, so the range is empty.
        pianoRoll->setCursorPosition(target->bar, target->tick, selecting,
                                     selecting ? state.selection.anchor.tick : target->tick);
    }
}

// Without playback this is just setCursorBar(), and fromStart has no effect. During playback the
// player, the cursor and the playhead all move.
void MainWindow::goToBar(int bar, bool fromStart)
{
    if (!hasTracks(*this))
        return;
    const int index = nav::clampBar(bar, score->barCount);
    if (!player.running()) {
        setCursorBar(index);
        return;
    }
    // Bar starts are read from the first track, whichever track is current. at() throws if that
    // track has fewer bars than barCount.
    const auto& measures = score->tracks.front().measures;
    const std::int64_t start = measures.at(static_cast<std::size_t>(index)).start;
    // Score ticks and played ticks are two different counts. The timeline converts the bar's start
    // with the present position as reference, and a negative result becomes 0. With fromStart the
    // player goes to played tick 0.
    const std::int64_t played =
        fromStart ? 0 : std::max<std::int64_t>(playbackTimeline.playedTick(start, player.playedTick()), 0);
    player.seek(played);
    setCursorBar(index);
    // playedPosition takes the played tick, while setPlaybackTick() takes the score tick of the
    // same jump.
    scorePage->playedPosition = played;
    scorePage->setPlaybackTick(start);
    if (trackOverview != nullptr)
        trackOverview->playbackBar = index;
    // -1 matches no bar, so no bar counts as already followed after the jump.
    lastFollowedBar = -1;
    updateStatusBar();
}

// Scrolling goes from coarse to fine: the bar's row goes to the top, then the later calls correct
// the position for systems, sideways and for the page top.
void MainWindow::setCursorBar(int bar)
{
    if (!hasTracks(*this))
        return;
    scorePage->clearSelection();
    scorePage->update();
    const int index = nav::clampBar(bar, score->barCount);
    scorePage->cursorBar = index;
    scorePage->cursorBeat = 0;
    scorePage->rememberedTick = -1;
    pendingFretDigit = -1;
    const int row = nav::rowOfBar(scorePage->measureRows, scorePage->rowTracks, scorePage->currentTrack, index);
    // Row positions are in layout units. A top of 200 at scale 1.5 with a margin of 10 scrolls to
    // 310. A row of -1 or past the end leaves the scroll bar alone.
    if (row >= 0 && static_cast<std::size_t>(row) < scorePage->rows.size())
        scrollArea->verticalScrollBar()->setValue(tesk::engraving::roundHalfAway(
            scorePage->rows[static_cast<std::size_t>(row)].top * scorePage->layoutScale() + scorePage->screenMargin()));
    if (multitrackSystems(*scorePage))
        centerCursorSystem();
    keepCursorInView();
    showCursorSystem();
    // The view has been scrolled above, so the sync is told not to scroll the score again.
    syncViewsToCursor(false);
    scorePage->update();
    if (preferences.layout == QLatin1String("PianoRoll") && pianoRoll != nullptr)
        pianoRoll->selectMeasure(index);
}

void MainWindow::selectTrack(int track)
{
    if (track < 0 || score == nullptr || track >= static_cast<int>(score->tracks.size()))
        return;
    // Choosing the current track again keeps the selection.
    if (track != scorePage->currentTrack) {
        scorePage->clearSelection();
        scorePage->update();
    }
    // erase() returns how many entries it removed, so the toggles are refreshed only if the track
    // really was excluded.
    if (scorePage->multitrack && scorePage->excludedTracks.erase(track) > 0)
        updateMultitrackToggles();
    scorePage->setCurrentTrack(track);
    // Coming from string 7 to a track with 4 strings puts the cursor on string 4; a lower number
    // is kept.
    scorePage->cursorString =
        std::min(scorePage->cursorString, score->tracks[static_cast<std::size_t>(track)].stringCount);
    scorePage->cursorBeat = 0;
    // The layout must be renewed before the centring, which reads the cursor rectangle and the
    // rows.
    scorePage->relayout(false);
    centerViewOnCursor();
    // During playback the view has just been centred on the playhead, and showing the cursor's
    // system could pull it away.
    if (!player.running() && scorePage->playbackTick < 0)
        showCursorSystem();
    if (trackTable != nullptr && track < trackTable->rowCount())
        trackTable->setCurrentCell(track, 1, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (interface.trackCombo != nullptr) {
        // The earlier blocking state is put back instead of plain false, so a caller that had
        // already blocked the box keeps it blocked.
        const bool blocked = interface.trackCombo->blockSignals(true);
        interface.trackCombo->setCurrentIndex(track);
        interface.trackCombo->blockSignals(blocked);
    }
    updateStatusBar();
    if (trackLabelGutter != nullptr)
        trackLabelGutter->update();
    if (pianoRoll != nullptr && pianoRoll->isVisible())
        tesk::pianoRollSync::followTrack(*pianoRoll, {track, scorePage->cursorVoice, scorePage->cursorBar},
                                         scoreTransposition(track));
    // The track moves follow the track reached, however it was chosen.
    requestActionRefresh();
}

void MainWindow::centerViewOnCursor()
{
    if (!hasTracks(*this))
        return;
    QRectF box = scorePage->cursorRect();
    // An empty playhead rectangle is passed over, and the cursor's box is used instead.
    if (player.running() || scorePage->playbackTick >= 0) {
        const QRectF playhead = scorePage->playheadRect();
        if (playhead.width() > 0 && playhead.height() > 0)
            box = playhead;
    }
    const double scale = scorePage->layoutScale();
    const double margin = scorePage->screenMargin();
    QScrollBar* horizontal = scrollArea->horizontalScrollBar();
    horizontal->setValue(nav::centredScroll(box.x(), box.width(), scale, margin, scrollArea->viewport()->width(),
                                            {horizontal->minimum(), horizontal->maximum()}));
    // Here a whole row is centred instead of the cursor's box, so the vertical step below is
    // skipped. The horizontal position is already set.
    if (multitrackSystems(*scorePage) && !scorePage->printLayout) {
        centerCursorSystem();
        return;
    }
    QScrollBar* vertical = scrollArea->verticalScrollBar();
    vertical->setValue(nav::centredScroll(box.y(), box.height(), scale, margin, scrollArea->viewport()->height(),
                                          {vertical->minimum(), vertical->maximum()}));
}

void MainWindow::centerCursorSystem()
{
    if (!scorePage->multitrack)
        return;
    const int row =
        nav::rowOfBar(scorePage->measureRows, scorePage->rowTracks, scorePage->currentTrack, scorePage->cursorBar);
    if (row < 0 || static_cast<std::size_t>(row) >= scorePage->rows.size())
        return;
    const double top = scorePage->rows[static_cast<std::size_t>(row)].top;
    const double bottom = scorePage->rowBottom(row);
    // With top 100, bottom 300, scale 2, margin 20 and a viewport 400 high, the middle lies at 420
    // and the value is 220. The scroll bar itself limits values outside its range.
    scrollArea->verticalScrollBar()->setValue(
        tesk::engraving::roundHalfAway((top + bottom) / 2.0 * scorePage->layoutScale() + scorePage->screenMargin()
                                       - scrollArea->viewport()->height() / 2.0));
}

void MainWindow::keepCursorInView()
{
    QScrollBar* horizontal = scrollArea->horizontalScrollBar();
    const int width = scrollArea->viewport()->width();
    // Equal limits mean that there is nothing to scroll sideways.
    if (score == nullptr || preferences.layout == QLatin1String("PianoRoll")
        || horizontal->minimum() == horizontal->maximum() || width < 1)
        return;
    const ScorePage::BarSpan bar = scorePage->barRect(scorePage->cursorBar);
    if (!bar.valid)
        return;
    // The centre stays empty when the cursor has no rectangle, and the bar's edges alone are then
    // passed on.
    std::optional<int> centre;
    if (const QRectF cursor = scorePage->cursorRect(); !cursor.isEmpty())
        centre = tesk::engraving::roundHalfAway(scorePage->toWidgetRect(cursor).center().x());
    if (const auto value = nav::keepInView(bar.left, bar.right, centre, horizontal->value(), width))
        horizontal->setValue(*value);
}

// Moves the view vertically only. It starts from the present scroll value, so it belongs after the
// calls that set a rough position.
void MainWindow::showCursorSystem()
{
    if (!hasTracks(*this) || preferences.layout == QLatin1String("PianoRoll"))
        return;
    const int row =
        nav::rowOfBar(scorePage->measureRows, scorePage->rowTracks, scorePage->currentTrack, scorePage->cursorBar);
    if (row < 0 || static_cast<std::size_t>(row) >= scorePage->rows.size())
        return;
    const double scale = scorePage->layoutScale();
    const double margin = scorePage->screenMargin();
    const auto pixels = [scale, margin](double y) { return tesk::engraving::roundHalfAway(y * scale + margin); };
    const auto index = static_cast<std::size_t>(row);
    const std::size_t page = scorePage->rows[index].page;
    // Walks back to the first row on the cursor's page. With rows 3 to 5 on one page and the
    // cursor in row 4, first becomes 3.
    std::size_t first = index;
    while (first > 0 && scorePage->rows[first - 1].page == page)
        --first;
    // Rows above the cursor's on its page may be the other staves of the same system (multitrack view).
    std::optional<int> head;
    // The page head is offered if the cursor's row is the first on its page, or if that first row
    // also holds the cursor bar and so belongs to the same system.
    if (first == index
        || (first < scorePage->measureRows.size()
            && tesk::engraving::boxOfBar(scorePage->measureRows[first], scorePage->cursorBar) != nullptr)) {
        // pixels() adds the margin, which is taken off again so that the margin above the page
        // shows. A page top of 500 at scale 1 with margin 20 gives 520 - 20 = 500.
        const double pageTop = page < scorePage->pages.size() ? scorePage->pages[page].y() : 0.0;
        head = std::max(0, pixels(pageTop) - tesk::engraving::roundHalfAway(margin));
    }
    QScrollBar* vertical = scrollArea->verticalScrollBar();
    vertical->setValue(nav::systemInView(vertical->value(), scrollArea->viewport()->height(),
                                         pixels(scorePage->rows[index].top), pixels(scorePage->rowBottom(row)), head));
}

// Gives 0 without a score or for a track out of range, so callers need no check of their own.
int MainWindow::scoreTransposition(int track) const
{
    if (score == nullptr || track < 0 || static_cast<std::size_t>(track) >= score->tracks.size())
        return 0;
    return tesk::engraving::scoreTransposition(score->tracks[static_cast<std::size_t>(track)],
                                               preferences.fixedTransposition, preferences.transpositionSemitones);
}

// Brings the other views to the page's track and bar without changing either. Callers must set the
// page's cursor first.
void MainWindow::syncViewsToCursor(bool scrollToCursor)
{
    if (trackLabelGutter != nullptr)
        trackLabelGutter->update();
    const int track = scorePage->currentTrack;
    const int bar = scorePage->cursorBar;
    if (pianoRoll != nullptr && pianoRoll->isVisible())
        tesk::pianoRollSync::followCursor(*pianoRoll, {track, scorePage->cursorVoice, bar}, scoreTransposition(track));
    // The table's size is checked against the cursor, because its rows and columns can differ from
    // the score's.
    if (QTableWidget* overview = trackOverview;
        overview != nullptr && track >= 0 && track < overview->rowCount() && bar >= 0 && bar < overview->columnCount()) {
        const QModelIndex cell = overview->model()->index(track, bar);
        overview->scrollTo(cell, QAbstractItemView::EnsureVisible);
        // The rectangle is measured after scrollTo(), so the shift covers just what that call left
        // to do.
        const QRect rect = overview->visualRect(cell);
        const int shift = nav::overviewShift(rect.isValid(), rect.right(), overview->viewport()->width(),
                                             overview->columnWidth(bar));
        if (shift != 0)
            overview->horizontalScrollBar()->setValue(overview->horizontalScrollBar()->value() + shift);
    }
    if (trackTable != nullptr && trackTable->currentRow() != track && track >= 0 && track < trackTable->rowCount()) {
        // Blocked signals keep this selection from coming back as if the user had chosen a track.
        const bool blocked = trackTable->blockSignals(true);
        trackTable->selectRow(track);
        trackTable->blockSignals(blocked);
    }
    if (interface.trackCombo != nullptr && interface.trackCombo->currentIndex() != track) {
        const bool blocked = interface.trackCombo->blockSignals(true);
        interface.trackCombo->setCurrentIndex(track);
        interface.trackCombo->blockSignals(blocked);
    }
    syncPianoRollDuration();
    syncRhythm(true);
    pendingFretDigit = -1;
    // During a drag the score must not move under the pointer.
    if (scrollToCursor && preferences.layout != QLatin1String("PianoRoll") && !scorePage->dragSelecting) {
        const bool flat = preferences.layout == QLatin1String("Vertical") || preferences.layout == QLatin1String("Horizontal");
        const QPoint centre = nav::cursorCentre(scorePage->cursorRect(), scorePage->zoom, scorePage->pageScale, flat);
        // Keeps 40 pixels free at the sides of the cursor's centre and 30 above and below.
        scrollArea->ensureVisible(centre.x(), centre.y(), 40, 30);
        // At the first bar the view goes fully left, so whatever stands before the bar shows too.
        if (preferences.layout == QLatin1String("Horizontal") && bar == 0)
            scrollArea->horizontalScrollBar()->setValue(0);
        if (scorePage->multitrack)
            centerCursorSystem();
        // The centre alone can leave the top of a tall system, or the title above the first, out of view.
        showCursorSystem();
    }
    // A temporary message covers the status bar's normal content, so it goes before the update.
    statusBar()->clearMessage();
    updateStatusBar();
}
