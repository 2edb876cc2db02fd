// The window's views of the score: installing a score, a new score and the unsaved-changes question, the view
// preferences, the restored toolbar layout and notation display, the theme, and the handlers of the score view's
// callbacks.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableWidget>
#include <QThreadPool>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <array>
#include <cmath>

#include "editing/range_selection.h"
#include "editing/undo_window_state.h"
#include "model/defaults.h"
#include "model/font_roles.h"
#include "model/score.h"
#include "pianoroll/piano_roll_view.h"
#include "view/score_page.h"
#include "view/score_scroll_area.h"
#include "window/main_window.h"
#include "window/files/mismatch_tolerance.h"
#include "window/navigation/piano_roll_sync.h"
#include "window/interface/icons.h"
#include "window/navigation/score_view_wiring.h"
#include "window/interface/toolbar_builder.h"
#include "window/tracks/track_list.h"
#include "window/interface/view_preferences.h"

using tesk::Json;

// Replaces the score with a fresh document. When there is a score, the question about unsaved
// changes comes first and gets this same method as its continuation, so the checks run again from
// the top.
void MainWindow::newScore()
{
    if (loading || saving)
        return;
    if (score != nullptr && !promptSaveChanges([this] { newScore(); }))
        return;
    if (playing || player.running())
        stopPlayback();
    // The path is cleared before installScore, which updates the window title.
    currentPath.clear();
    auto next = std::make_shared<tesk::Score>(tesk::newScore::newDocument(settingsPath));
    installScore(std::move(next), true);
    updateWindowTitle();
}

// Gathers what the question needs: whether the score is clean, the name to show, and ways to ask,
// to save and to see whether a save is still running.
bool MainWindow::promptSaveChanges(std::function<void()> continuation)
{
    // Undoing back to the saved step counts as clean: saved at index 4, edited to 5 and undone to
    // 4, there is nothing to ask.
    const bool clean = undoStack.index == undoStack.cleanIndex;
    const QString title = score != nullptr ? QString::fromStdString(score->title) : QString();
    // The last callback reads saving when it is called, not when the prompt is built, so it can
    // tell the state after saveScore has been started.
    tesk::newScore::Prompt prompt{askSaveChanges, [this] { saveScore(false); }, [this] { return saving; }};
    return tesk::newScore::promptSaveChanges(clean, tesk::newScore::promptName(currentPath, title), prompt,
                                             std::move(continuation), afterSave);
}

// Makes next the window's score and puts the cursor at its start. With reset, as for a new score,
// the undo history and entry values start over too; installEditedScore passes false and moves the
// cursor back itself afterwards. next must not be null.
void MainWindow::installScore(std::shared_ptr<tesk::Score> next, bool reset)
{
    const bool blocked = trackTable->blockSignals(true);
    // Compares the old score with the new one, so it has to run before score is moved away below.
    const bool fit = tesk::installation::fitsLowerPane(reset, score.get(), *next);
    scorePage->clearSelection();
    scorePage->update();
    // Keeps the old score alive until the views have the new one; the piano roll holds a plain
    // pointer that would otherwise dangle in between.
    std::shared_ptr<tesk::Score> previous = std::move(score);
    score = std::move(next);
    scorePage->setScore(score);
    // The piano roll holds the score too, shown or not, so it never paints from a score that is gone.
    if (pianoRoll != nullptr)
        pianoRoll->setScore(score.get());
    if (reset) {
        showImportNotices({});
        scorePage->excludedTracks.clear();
        if (QAction* loop = actions.value(QStringLiteral("Transport_Loop")))
            loop->setChecked(false);
        undoStack.clear();
        entryDuration = tesk::editing::defaults().at("Duration");
        entryVelocity = 95;
    }
    // The cursor goes to the first bar, voice and beat on string 1. Strings count from 1, the
    // other positions from 0, and -1 stands for no remembered tick.
    scorePage->rememberedTick = -1;
    scorePage->cursorBar = 0;
    scorePage->cursorVoice = 0;
    scorePage->cursorBeat = 0;
    scorePage->cursorString = 1;
    rememberedCursor = Selection{0, 0, 0, 0, 1};
    pendingFretDigit = -1;
    // Cleared before the actions are refreshed below; commands such as newScore refuse to run
    // while it is set.
    loading = false;
    // The rhythm marks at the end refresh every other action for the new score.
    applyHistoryActions();
    // The tempo is written on the action and on its button in each toolbar; a toolbar without the
    // action gives no button and is skipped.
    if (QAction* tempo = actions.value(QStringLiteral("Tempo_StartingTempo"))) {
        tempo->setIconText(QString::number(score->tempo));
        for (QToolBar* toolbar : std::as_const(toolbars))
            if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(tempo)))
                button->setText(QString::number(score->tempo));
    }
    if (interface.playAction != nullptr)
        interface.playAction->setEnabled(true);
    if (interface.exportMidiAction != nullptr)
        interface.exportMidiAction->setEnabled(true);
    scorePage->multitrack = multitrack;
    scorePage->setCurrentTrack(0);
    // -1 means that no playback position is shown; the context menu reads 0 and above as playing.
    scorePage->playbackTick = -1;
    scorePage->relayout(false);
    if (reset) {
        // A new or opened score starts on the tablature's first string, whatever staff the last track's cursor
        // stood on; only a track that shows no tablature keeps the cursor on its notation.
        scorePage->cursorInNotation = !scorePage->showTab;
        scorePage->cursorHasStep = false;
    }
    fillTrackViews();
    if (reset) {
        scrollArea->horizontalScrollBar()->setValue(scrollArea->horizontalScrollBar()->minimum());
        if (pianoRoll != nullptr)
            tesk::pianoRollSync::resetToStart(*pianoRoll);
    }
    // The vertical position returns to the top for an edited score as well, while the horizontal
    // one above is reset for a new score alone.
    scrollArea->verticalScrollBar()->setValue(0);
    trackOverview->horizontalScrollBar()->setValue(0);
    updateWindowTitle();
    statusBar()->clearMessage();
    updateStatusBar();
    // Queued for the event loop, so the pane is fitted after this method has finished and pending
    // layout work has had its chance.
    if (fit)
        QTimer::singleShot(0, this, [this] { runGuarded(QStringLiteral("Layout"), [&] { fitLowerPane(); }); });
    if (reset)
        focusEditingView();
    // Freeing a large score takes as long as building it, and it is plain memory that nothing else holds once the
    // views have the new one: a pool thread lets it go.
    if (previous != nullptr)
        QThreadPool::globalInstance()->start([retired = std::move(previous)]() mutable { retired.reset(); });
    // Restores the earlier blocking state instead of plainly unblocking, so a caller that had
    // blocked the table keeps its block. syncRhythm follows with the table in that state again.
    trackTable->blockSignals(blocked);
    syncRhythm(true);
}

// Rebuilds what lists the tracks: the track box, the track list, the overview and its marker
// header. It leaves row 0 selected, so a caller whose cursor is on another track selects that row
// afterwards.
void MainWindow::fillTrackViews()
{
    if (interface.trackCombo != nullptr) {
        // Clearing and filling the box changes its current index, which would reach the track
        // handler as if the user had chosen a track.
        const bool blocked = interface.trackCombo->blockSignals(true);
        interface.trackCombo->clear();
        for (std::size_t i = 0; i < score->tracks.size(); ++i) {
            const QString name = QString::fromStdString(score->tracks[i].name);
            interface.trackCombo->addItem(QIcon(), tesk::installation::trackSelectorText(static_cast<int>(i), name));
            interface.trackCombo->setItemData(static_cast<int>(i), tesk::trackList::plainToolTip(name),
                                              Qt::ToolTipRole);
        }
        interface.trackCombo->blockSignals(blocked);
    }
    const int trackCount = static_cast<int>(score->tracks.size());
    fillTrackList();
    rebuildTrackOverview();
    refreshMarkerHeader();
    applyTrackListMetrics();
    updateMultitrackToggles();
    if (trackCount > 0)
        trackTable->selectRow(0);
}

// Installs a changed score through installScore without a reset, then restores what that call sent
// back to the start: the cursor, the selected track and the view. Playback that was running goes
// on.
void MainWindow::installEditedScore(std::shared_ptr<tesk::Score> next, const Selection& selection)
{
    // Needs the old score together with the old cursor, so it comes before the installation
    // replaces both.
    if (next != nullptr)
        tesk::overview::carryMismatchTolerance(score.get(), *next, scorePage->currentTrack, scorePage->cursorBar,
                                               selection.track, selection.bar);
    // Kept here and written back once the track row is selected, so whatever installing and
    // selecting do to them, the user's entry values survive.
    const Json duration = entryDuration;
    const int velocity = entryVelocity;
    const bool wasPlaying = player.running();
    installScore(next, false);
    // installScore has just given the piano roll the whole score. The flag tells undoStackChanged
    // that no second refresh is needed.
    changedMeasures.clear();
    pianoRollUpdated = true;
    // The edit may have removed the track, bar or beat the selection names, so it is fitted to the
    // score that is now installed.
    const Selection cursor = tesk::installation::clampSelection(selection, *score);
    scorePage->setCurrentTrack(cursor.track);
    scorePage->cursorBar = cursor.bar;
    scorePage->cursorVoice = cursor.voice;
    scorePage->cursorBeat = cursor.beat;
    scorePage->cursorString = cursor.string;
    // Blocked so that moving the box to the cursor's track does not act as a choice by the user.
    if (interface.trackCombo != nullptr) {
        const bool blocked = interface.trackCombo->blockSignals(true);
        interface.trackCombo->setCurrentIndex(cursor.track);
        interface.trackCombo->blockSignals(blocked);
    }
    trackTable->setCurrentCell(cursor.track, 1, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    entryDuration = duration;
    entryVelocity = velocity;
    // The remembered cursor takes string 1, while the page keeps the string the selection named.
    rememberedCursor = Selection{cursor.track, cursor.bar, cursor.voice, cursor.beat, 1};
    // installScore has already laid the page out for track 0, so a repaint is enough there;
    // another track needs its own layout.
    if (cursor.track == 0)
        scorePage->update();
    else
        scorePage->relayout(false);
    syncViewsToCursor(true);
    updateWindowTitle();
    // Playback goes on with the changed score, re-planned once the burst of edits has settled.
    if (wasPlaying) {
        replanTimer.start();
        // -1 equals no bar number, so the bar being played counts as a new one to follow.
        lastFollowedBar = -1;
        showPlaybackPosition();
        updateTransportActions();
    }
}

// Refreshes the views after the tracks changed inside the score that is already installed. Unlike
// installScore it keeps the undo history and the page's cursor. The caller passes countChanged
// when tracks were added or removed, since that changes the height the lower pane needs.
void MainWindow::showChangedTracks(bool countChanged)
{
    const bool blocked = trackTable->blockSignals(true);
    // The piano roll forgets what it held of the old tracks, as for a newly installed score.
    if (pianoRoll != nullptr) {
        pianoRoll->setScore(nullptr);
        pianoRoll->setScore(score.get());
    }
    changedMeasures.clear();
    pianoRollUpdated = true;
    applyHistoryActions();
    fillTrackViews();
    // fillTrackViews leaves row 0 selected in the list, so the page's own cursor says which track
    // to select again in the box and the table.
    const Selection cursor{scorePage->currentTrack, scorePage->cursorBar, scorePage->cursorVoice,
                           scorePage->cursorBeat, scorePage->cursorString};
    if (interface.trackCombo != nullptr) {
        const bool comboBlocked = interface.trackCombo->blockSignals(true);
        interface.trackCombo->setCurrentIndex(cursor.track);
        interface.trackCombo->blockSignals(comboBlocked);
    }
    trackTable->setCurrentCell(cursor.track, 1, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    rememberedCursor = Selection{cursor.track, cursor.bar, cursor.voice, cursor.beat, 1};
    trackTable->blockSignals(blocked);
    syncRhythm(true);
    if (countChanged)
        QTimer::singleShot(0, this, [this] { runGuarded(QStringLiteral("Layout"), [&] { fitLowerPane(); }); });
}

// Pushes the whole preferences record into the theme, the page, the piano roll, the toolbars and
// the instrument views. applyingPreferences stays set until the end, so setMultitrack,
// applyZoomChoice and saveToolbarLayout do not write back to the settings what is merely being
// applied.
void MainWindow::applyViewPreferences()
{
    tesk::fonts::active = preferences.fonts;
    // The old layout, scale and scroll position are read before the page fields change; they are
    // needed after the relayout to keep the place.
    const bool wasHorizontal = scorePage->horizontalLayout;
    const double oldScale = scorePage->zoom * scorePage->pageScale;
    const int oldScroll = scrollArea->horizontalScrollBar()->value();
    applyingPreferences = true;

    // Without a systemDark callback the system counts as light.
    applyTheme(tesk::viewPreferences::darkAppearance(preferences.appearance, systemDark ? systemDark() : false));
    if (QAction* action = actions.value(QStringLiteral("Settings_Appearance") + preferences.appearance))
        action->setChecked(true);
    // Written in the form applyZoomChoice reads, 125 as "125%", with signals blocked so the change
    // does not come back as a zoom chosen by the user.
    if (interface.zoomCombo != nullptr) {
        const bool blocked = interface.zoomCombo->blockSignals(true);
        interface.zoomCombo->setCurrentText(QString::number(preferences.zoom) + QLatin1Char('%'));
        interface.zoomCombo->blockSignals(blocked);
    }
    scorePage->hideNotation = preferences.hideStandardNotation;
    scorePage->hideTab = preferences.hideTab;
    // The cursor cannot stand on a staff that is no longer shown.
    if (scorePage->hideNotation)
        scorePage->cursorInNotation = false;
    updateNotationVisibilityActions();

    // Yields the layout flags together with the id of the action to check further down.
    const auto mode = tesk::viewPreferences::layoutMode(preferences.layout);
    scorePage->fixedTransposition = preferences.fixedTransposition;
    scorePage->transpositionSemitones = preferences.transpositionSemitones;
    scorePage->showDynamics = preferences.showDynamics;
    scorePage->zoom = preferences.zoom / 100.0;
    scorePage->noteSpacing = preferences.noteSpacing;
    scorePage->progressiveScaling = preferences.progressiveScaling;
    scorePage->pagedLayout = mode.paged;
    scorePage->verticalLayout = mode.vertical;
    scorePage->horizontalLayout = mode.horizontal;
    updateTrackLabelGutter();
    scorePage->viewportWidth = scrollArea->viewport()->width();
    scorePage->viewportHeight = scrollArea->viewport()->height();
    scorePage->paperColor = preferences.paperColor;
    scorePage->textColor = preferences.textColor;
    scorePage->staffColor = preferences.staffColor;
    scorePage->playheadColor = preferences.playheadColor;
    scorePage->playheadThickness = preferences.playheadThickness;
    scorePage->update();
    // One relayout after the page fields are set, so the layout is computed from the complete new
    // set and not from a mixture of old and new values.
    scorePage->relayout(false);
    // The old position has a meaning only if the page was horizontal before and still is. The two
    // scales let it be converted when the zoom changed.
    if (wasHorizontal && scorePage->horizontalLayout)
        scrollArea->horizontalScrollBar()->setValue(tesk::viewPreferences::keptScrollValue(
            oldScroll, oldScale, scorePage->zoom * scorePage->pageScale));

    if (editorViews != nullptr && pianoRoll != nullptr) {
        // Page 1 of the stack is the piano roll and page 0 the score. The focus proxy follows, so
        // that focus given to the window lands in the visible editor.
        editorViews->setCurrentIndex(mode.pianoRoll ? 1 : 0);
        pianoRoll->setMultitrack(multitrack, scorePage->excludedTracks);
        setFocusProxy(editorViews->currentWidget() == pianoRoll ? pianoRoll : static_cast<QWidget*>(scorePage));
        focusEditingView();
        if (mode.pianoRoll && score != nullptr)
            tesk::pianoRollSync::showLayout(
                *pianoRoll, score.get(), preferences,
                {scorePage->currentTrack, scorePage->cursorVoice, scorePage->cursorBar},
                scoreTransposition(scorePage->currentTrack), tesk::pianoRollSync::insertionLength(entryDuration));
        // Repeated because the stack may have switched editors since the first call.
        updateTrackLabelGutter();
    }
    if (QAction* action = actions.value(QStringLiteral("View_Multitrack")))
        action->setEnabled(true);
    updateStatusBar();
    if (QAction* action = actions.value(QLatin1String(mode.action)))
        action->setChecked(true);

    syncMidiInput();
    // Left to the event loop, so applying the preferences does not wait for the output to warm up.
    if (preferences.previewNotes && interface.outputCombo != nullptr && interface.outputCombo->currentIndex() >= 0)
        QTimer::singleShot(0, this, [this] {
            runReportingInStatus(QStringLiteral("Note preview"), [&] { warmUpPreviewOutput(); });
        });

    const QSize iconSize = tesk::viewPreferences::toolbarIconSize(preferences.iconSize);
    // The icon size is set before the buttons are fitted, since their size depends on it.
    for (QToolBar* toolbar : std::as_const(toolbars))
        toolbar->setIconSize(iconSize);
    tesk::ui::fitToolbarIconButtons(toolbars);
    tesk::ui::fitToolButtonWidths(*this);
    applyTrackListMetrics();
    showOutputDevice();

    updateInstrumentPanels();
    // The library is rebuilt on each full application, and the labels are then read from it for
    // the cursor's position.
    patchLibrary = std::make_unique<tesk::PatchLibrary>(assetsDirectory, settingsPath);
    if (score != nullptr)
        updateTrackInstrumentLabels(scorePage->cursorTick());
    applyingPreferences = false;
}

// Builds one palette for the mode, derives variants for tables, desk and scroll bars, and sets
// them widget by widget. It reads preferences.layout for the desk, so the record must be up to
// date before the call.
void MainWindow::applyTheme(bool darkTheme)
{
    dark = darkTheme;
    const QPalette palette = tesk::theme::buildPalette(darkTheme);
    tesk::theme::applyToApplication(this, palette, interface.baseStyleSheet);
    statusBar()->setPalette(palette);
    // The children are given the palette one by one as well, so a child that has a palette of its
    // own also changes.
    for (QWidget* child : statusBar()->findChildren<QWidget*>())
        child->setPalette(palette);
    if (paneSplitter != nullptr) {
        paneSplitter->setPalette(palette);
        // Handle 1 lies between the first and second pane; Qt keeps handle 0 hidden.
        if (QSplitterHandle* handle = paneSplitter->handle(1))
            handle->setPalette(palette);
    }
    const QPalette table = tesk::theme::tablePalette(palette, darkTheme);
    const QPalette trackList = tesk::theme::trackListPalette(table, palette);
    for (QTableWidget* widget : std::array<QTableWidget*, 2>{trackTable, trackOverview}) {
        // The track list has its own variant. Viewport and header are separate widgets and get
        // their palettes directly.
        widget->setPalette(widget == trackTable ? trackList : table);
        widget->viewport()->setPalette(widget == trackTable ? trackList : table);
        widget->horizontalHeader()->setPalette(palette);
        widget->horizontalHeader()->viewport()->setPalette(palette);
        widget->viewport()->update();
    }
    const QPalette desk = tesk::theme::scoreAreaPalette(palette, darkTheme, preferences.layout);
    scrollArea->setPalette(desk);
    scrollArea->viewport()->setPalette(desk);
    scorePage->setPalette(desk);
    if (QWidget* corner = scrollArea->cornerWidget())
        corner->setPalette(palette);
    const QPalette bars = tesk::theme::scrollBarPalette(palette);
    scrollArea->verticalScrollBar()->setPalette(bars);
    scrollArea->horizontalScrollBar()->setPalette(bars);
    trackOverview->horizontalScrollBar()->setPalette(bars);
    // The page draws parts of itself by this flag and not by the palette alone, hence the repaint.
    scorePage->darkAppearance = darkTheme;
    scorePage->update();
}

// Switches the multitrack view in the page, the piano roll and the actions. A caller that lays the
// page out itself passes false for relayout. The choice is stored unless preferences are being
// applied.
void MainWindow::setMultitrack(bool on, bool relayout)
{
    // Returns only if both flags already agree; when the window and the page differ, the rest
    // still runs and brings them together.
    if (multitrack == on && scorePage->multitrack == on)
        return;
    multitrack = on;
    scorePage->multitrack = on;
    if (pianoRoll != nullptr)
        pianoRoll->setMultitrack(on, scorePage->excludedTracks);
    updateTrackLabelGutter();
    // Both flags are set by now, so a call that came back here through the action would end at the
    // first check.
    if (QAction* action = actions.value(QStringLiteral("View_Multitrack")))
        action->setChecked(on);
    updateMultitrackToggles();
    if (score != nullptr && relayout) {
        scorePage->relayout(false);
        syncViewsToCursor(!player.running());
    }
    if (!applyingPreferences) {
        QSettings settings(settingsPath, QSettings::IniFormat);
        settings.setValue(QStringLiteral("View/Multitrack"), on);
    }
}

// Brings both visibility actions in line with the page. The wording depends on whether the part is
// hidden now, so text and tooltip are renewed along with the check mark.
void MainWindow::updateNotationVisibilityActions()
{
    const std::pair<const char*, bool> pairs[] = {{"View_HideStandardNotation", scorePage->hideNotation},
                                                  {"View_HideTab", scorePage->hideTab}};
    for (const auto& [id, hidden] : pairs) {
        QAction* action = actions.value(QLatin1String(id));
        if (action == nullptr)
            continue;
        action->setChecked(hidden);
        const QString text =
            tesk::viewPreferences::notationActionText(hidden, QLatin1String(id) == QLatin1String("View_HideTab"));
        action->setText(text);
        action->setToolTip(text);
    }
}

// Does nothing while preferences are applied, so toolbar changes caused by that are not stored as
// the user's arrangement.
void MainWindow::saveToolbarLayout()
{
    if (applyingPreferences)
        return;
    QSettings settings(settingsPath, QSettings::IniFormat);
    // The version number 0 must match the one in restoreToolbarLayout; Qt refuses a saved state
    // with a different version.
    settings.setValue(QStringLiteral("Toolbars/UnifiedLayout"), toolbarHost->saveState(0));
}

// Prefers the unified layout. Where none is stored, the upper layout is restored and the effects
// and note toolbars are placed at the bottom.
void MainWindow::restoreToolbarLayout()
{
    QSettings settings(settingsPath, QSettings::IniFormat);
    if (settings.contains(QStringLiteral("Toolbars/UnifiedLayout"))) {
        toolbarHost->restoreState(settings.value(QStringLiteral("Toolbars/UnifiedLayout")).toByteArray(), 0);
    } else {
        toolbarHost->restoreState(settings.value(QStringLiteral("Toolbars/UpperLayout")).toByteArray(), 0);
        // addToolBar moves a toolbar that the host already has, so no second copy appears.
        for (const char* name : {"Toolbar_Effects", "Toolbar_Note"})
            if (QToolBar* toolbar = toolbars.value(QLatin1String(name)))
                toolbarHost->addToolBar(Qt::BottomToolBarArea, toolbar);
    }
}

// Reads the voice and visibility choices into the page, then the actions, then lays out once.
void MainWindow::restoreNotationDisplay()
{
    QSettings settings(settingsPath, QSettings::IniFormat);
    scorePage->grayInactiveVoice = settings.value(QStringLiteral("Voices/GrayInactive"), true).toBool();
    scorePage->hideNotation = settings.value(QStringLiteral("View/HideStandardNotation"), false).toBool();
    // At least one staff stays visible: if both are stored as hidden, the notation is hidden and
    // the tablature is shown.
    scorePage->hideTab = scorePage->hideNotation ? false : settings.value(QStringLiteral("View/HideTab"), false).toBool();
    if (QAction* action = actions.value(QStringLiteral("Voice_GrayInactive")))
        action->setChecked(scorePage->grayInactiveVoice);
    updateNotationVisibilityActions();
    scorePage->relayout(false);
}

// Divides the splitter so that the lower pane has room for its track rows, within what
// defaultLowerPaneHeight allows. Without a score or before the splitter has a height there is
// nothing to measure.
void MainWindow::fitLowerPane()
{
    if (paneSplitter == nullptr || score == nullptr || paneSplitter->height() < 1)
        return;
    const int rows = trackTable->verticalHeader()->length();
    auto contentHeight = [rows](QTableWidget* table) {
        // Header, rows and both frame edges: a header of 24, five rows of 20 and a frame of 1 make
        // 24 + 100 + 2 = 126. The track table's row length serves for both tables.
        int height = table->horizontalHeader()->height() + rows + 2 * table->frameWidth();
        const auto policy = table->horizontalScrollBarPolicy();
        // A scroll bar takes height if it is permanent, or if it appears on demand and the columns
        // are wider than the viewport.
        if (policy == Qt::ScrollBarAlwaysOn
            || (policy == Qt::ScrollBarAsNeeded && table->viewport()->width() < table->horizontalHeader()->length()))
            height += table->horizontalScrollBar()->sizeHint().height();
        return height;
    };
    // The track list sits below a gap as tall as the overview's marker strip.
    const int strip = trackOverview->markerHeader != nullptr ? trackOverview->markerHeader->markerStripHeight : 0;
    // The taller side decides: a list of 126 below a strip of 18 needs 144, so an overview of 141
    // does not count.
    const int wanted = std::max(contentHeight(trackTable) + strip, contentHeight(trackOverview));
    const int available = paneSplitter->height() - paneSplitter->handleWidth();
    // The toolbar rows above the score are not the score's room.
    const int chrome = editorViews != nullptr ? toolbarHost->height() - editorViews->height() : 0;
    const int lower = tesk::viewPreferences::defaultLowerPaneHeight(paneSplitter->height(), paneSplitter->handleWidth(),
                                                                    chrome, wanted);
    // The two sizes add up to the height without the handle: 800 high with a handle of 6 and a
    // lower pane of 200 gives 594 and 200.
    paneSplitter->setSizes({available - lower, lower});
}

// Builds the menu afresh on each call from the window's actions and the cursor's position, runs it
// and returns the focus to the editor. It does nothing during loading or saving.
void MainWindow::showScoreContextMenu(const QPoint& globalPosition)
{
    if (score == nullptr || loading || saving)
        return;
    // Comes first, because the entries copy the enabled state of their commands once, while the
    // menu is built.
    refreshActionStates();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("ScoreContextMenu"));
    const int trackIndex = scorePage->currentTrack;
    const bool haveTrack = trackIndex >= 0 && trackIndex < static_cast<int>(score->tracks.size());
    // Frets are offered for a single cursor on a stringed track; a range has no one place for a
    // note, and percussion has no frets.
    if (haveTrack && !scorePage->selectionActive && !score->tracks[static_cast<std::size_t>(trackIndex)].isPercussionTrack) {
        const tesk::Track& track = score->tracks[static_cast<std::size_t>(trackIndex)];
        // The inner maximum keeps the range valid for a track with no strings, since clamp needs
        // its lower limit not to exceed the upper one.
        const int string = std::clamp(scorePage->cursorString, 1, std::max(1, track.stringCount));
        // String 1 is tuning entry 0; a string without a tuning entry counts as pitch 0.
        const int openPitch = string - 1 < static_cast<int>(track.tuning.size()) ? track.tuning[static_cast<std::size_t>(string - 1)] : 0;
        const Json& trackJson = score->document.at("song").at("tracks").at(static_cast<std::size_t>(trackIndex));
        // A missing or non-integer fret count falls back to 24.
        const int fretCount = trackJson.contains("fretCount") && trackJson["fretCount"].is_number_integer()
                                  ? trackJson["fretCount"].get<int>() : 24;
        QMenu* frets = menu.addMenu(tesk::theme::themedIcon(assetsDirectory + QStringLiteral("icons/Note_QuarterNote.png")),
                                    QStringLiteral("Add Note"));
        frets->setObjectName(QStringLiteral("Context_Fret"));
        const bool playing = player.running() || scorePage->playbackTick >= 0;
        for (const auto& choice : tesk::scoreView::contextFrets(fretCount, track.offset, openPitch, playing)) {
            QAction* action = frets->addAction(QString::number(choice.fret));
            action->setObjectName(QStringLiteral("Context_Fret_%1").arg(choice.fret));
            action->setEnabled(choice.enabled);
            // The fret is captured by value, since the loop's choice is gone by the time the entry
            // is triggered.
            QObject::connect(action, &QAction::triggered, this, [this, fret = choice.fret] { enterContextFret(fret); });
        }
        menu.addSeparator();
    }
    const bool noRange = !scorePage->selectionActive;
    // Adds an entry that stands in for a command, with its own label and an extra condition, and
    // passes the trigger on. A command without an action is left out.
    auto add = [&](const char* label, const char* id, bool allowed) {
        QAction* command = actions.value(QLatin1String(id));
        if (command == nullptr)
            return;
        QAction* entry = menu.addAction(command->icon(), QLatin1String(label));
        entry->setObjectName(QStringLiteral("Context_") + QLatin1String(id));
        entry->setEnabled(allowed && command->isEnabled());
        entry->setShortcut(command->shortcut());
        // The entry only displays the shortcut. The narrow context keeps it from competing with
        // the command's own, which Qt would report as ambiguous.
        entry->setShortcutContext(Qt::WidgetShortcut);
        entry->setShortcutVisibleInContextMenu(true);
        QObject::connect(entry, &QAction::triggered, command, &QAction::trigger);
    };
    add("Cut", "Edit_Cut", true);
    add("Copy", "Edit_Copy", true);
    add("Paste", "Edit_Paste", true);
    menu.addSeparator();
    // Entries given noRange act at the cursor and are disabled while a range is selected.
    add("Insert a Bar", "Bar_Insert", noRange);
    add("Clear Bars", "Bar_Clear", true);
    add("Delete Bars", "Bar_Delete", true);
    menu.addSeparator();
    add("Select All", "Edit_SelectAll", true);
    menu.addSeparator();
    add("Insert a Marker...", "Marker_Insert", true);
    add("Mix Table...", "Beat_MixTable", noRange);
    add("Chord...", "Beat_ChordDiagram", noRange);
    add("Text...", "Beat_Text", noRange);
    // A set runContextMenu takes the place of the normal run. The menu is local, so the callback
    // must be done with it when it returns.
    if (runContextMenu)
        runContextMenu(menu, globalPosition);
    else
        menu.exec(globalPosition);
    focusEditingView();
}

// Moves the cursor to the marker's beat and triggers the ordinary mix table command, so a click on
// a marker takes the same path as the menu.
void MainWindow::openMixTableMarker(int track, int bar, int voice, int beat)
{
    if (loading || saving)
        return;
    // The dialog edits what is heard; it opens on a score that stands still.
    stopPlayback();
    // From the outside in: track, then bar, then voice and beat, so that moving to another track
    // or bar does not overwrite the finer position.
    selectTrack(track);
    setCursorBar(bar);
    scorePage->cursorVoice = voice;
    scorePage->cursorBeat = beat;
    scorePage->rememberedTick = -1;
    scorePage->relayout(false);
    syncViewsToCursor(true);
    if (QAction* action = actions.value(QStringLiteral("Beat_MixTable")))
        action->trigger();
}

// Starts a tick every 30 ms, about 33 a second, handled by dragAutoScroll. During playback the
// view is not scrolled by dragging.
void MainWindow::startDragAutoScroll()
{
    if (!player.running())
        autoScrollTimer.start(30);
}

// One tick of scrolling while a selection is dragged. The pointer is read from the system, because
// a pointer held still sends no move events.
void MainWindow::dragAutoScroll()
{
    // The timer stops itself when the drag has ended or the button is up, even if
    // finishMouseGesture was not reached.
    if (!scorePage->dragSelecting || !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        autoScrollTimer.stop();
        return;
    }
    // A drag that has selected nothing yet leaves the timer running and waits for a later tick.
    if (!scorePage->selectionActive)
        return;
    QWidget* viewport = scrollArea->viewport();
    const QPoint position = viewport->mapFromGlobal(QCursor::pos());
    const int dx = tesk::scoreView::autoScrollStep(position.x(), viewport->width());
    const int dy = tesk::scoreView::autoScrollStep(position.y(), viewport->height());
    if (dx == 0 && dy == 0)
        return;
    QScrollBar* horizontal = scrollArea->horizontalScrollBar();
    QScrollBar* vertical = scrollArea->verticalScrollBar();
    const int oldX = horizontal->value();
    const int oldY = vertical->value();
    if (dx != 0)
        horizontal->setValue(oldX + dx);
    if (dy != 0)
        vertical->setValue(oldY + dy);
    // A scroll bar at its limit keeps its value, and then the selection needs no change. After a
    // real scroll the pointer is mapped anew, as the page has moved beneath it.
    if (horizontal->value() != oldX || vertical->value() != oldY)
        scorePage->dragSelectTo(scorePage->mapFromGlobal(QCursor::pos()));
}

// Ends a click or drag: scrolling stops, the chord label timer is set again, the other views
// follow the cursor, and the cursor is brought into view unless a range is to stay put.
void MainWindow::finishMouseGesture()
{
    autoScrollTimer.stop();
    // With a delay of 0 the timer fires as soon as the event loop runs; stopping it first drops a
    // longer wait. While a drag is still selecting it stays stopped.
    if (!player.running()) {
        chordLabelTimer.stop();
        if (!scorePage->dragSelecting)
            chordLabelTimer.start(0);
    }
    if (scorePage->isVisible())
        focusEditingView();
    syncViewsToCursor(false);
    // A range reaching over several bars, or part of one bar, stays where the user left it.
    const bool range = scorePage->selectionActive && (scorePage->selectionAnchor.bar != scorePage->selectionEnd.bar ||
                                                      !scorePage->wholeBarSelection);
    if (!range)
        keepCursorInView();
}

// Brings selection, title, actions, memory display and piano roll in line after the stack changed.
// The edits leave their traces in changedMeasures and pianoRollUpdated, which are used up here.
void MainWindow::undoStackChanged()
{
    // Every edit, undo and redo passes here before the next command reads the selection: bars it took out leave
    // no selection on them.
    if (score != nullptr && tesk::editing::fitSelectionToScore(*scorePage, *score)) {
        scorePage->update();
        showCursorInOverview();
    }
    if (score != nullptr)
        updateWindowTitle();
    requestActionRefresh();
    if (undoMemoryLabel != nullptr) {
        const QString text = tesk::editing::undoMemoryText(undoStack.totalCost, preferences.undoCacheMiB,
                                                           undoStack.entries.size(), undoStack.droppedSteps());
        undoMemoryLabel->setText(text);
        undoMemoryLabel->setToolTip(tesk::editing::undoMemoryToolTip(undoStack.droppedSteps()));
        // An empty text hides the label instead of leaving a gap in the status bar.
        undoMemoryLabel->setVisible(!text.isEmpty());
    }
    if (undoStack.takeHistoryShortened())
        statusBar()->showMessage(tesk::editing::undoHistoryShortenedText());
    // The piano roll refreshes the bars the step changed, or takes the whole score when an edit did not say which.
    if (pianoRoll != nullptr && pianoRoll->isVisible()) {
        // Three cases: named bars are refreshed alone, an unnamed change passes the whole score,
        // and with pianoRollUpdated set nothing is left to do.
        if (!changedMeasures.empty())
            pianoRoll->measuresChanged(changedMeasures);
        else if (!pianoRollUpdated)
            pianoRoll->setScore(score.get());
    }
    // Cleared even if the piano roll was not refreshed, so the marks of one step are not taken for
    // those of the next.
    changedMeasures.clear();
    pianoRollUpdated = false;
}

// Moves the zoom box by a number of entries; the box's change then leads to applyZoomChoice. The
// piano roll layout is left out, as this box belongs to the score page.
void MainWindow::stepZoom(int steps)
{
    QComboBox* zoom = interface.zoomCombo;
    if (zoom == nullptr || preferences.layout == QLatin1String("PianoRoll"))
        return;
    const int index = tesk::scoreView::zoomStepIndex(zoom->currentIndex(), steps, zoom->count());
    // At either end of the list the index stays the same, and no change is announced.
    if (index == zoom->currentIndex())
        return;
    // Set just around the change of index, so applyZoomChoice can tell a step from a choice made
    // in the box.
    zoomStepping = true;
    zoom->setCurrentIndex(index);
    zoomStepping = false;
}

// Takes the zoom from the box's text, applies it and chooses the scroll position: centred on the
// cursor after a step, the kept place in a horizontal layout otherwise. Outside
// applyingPreferences the new zoom is saved at once.
void MainWindow::applyZoomChoice()
{
    QComboBox* zoom = interface.zoomCombo;
    if (zoom == nullptr)
        return;
    // Scale and scroll position are read before setZoom changes them.
    const bool horizontal = scorePage->horizontalLayout;
    const double oldScale = scorePage->zoom * scorePage->pageScale;
    const int oldScroll = scrollArea->horizontalScrollBar()->value();
    QString text = zoom->currentText();
    // Drops the last character, the percent sign: "125%" becomes "125" and the page gets 1.25.
    text.chop(1);
    bool ok = false;
    const double percent = text.toDouble(&ok);
    // A text that is no zoom leaves the page as it is rather than at a zoom of nothing.
    if (!ok || !(percent > 0.0))
        return;
    scorePage->setZoom(percent / 100.0);
    // Centring needs a cursor to centre on, hence the test for a score with tracks.
    const auto centred =
        zoomStepping && score != nullptr && !score->tracks.empty()
            ? tesk::scoreView::centredScroll(scorePage->cursorRect(), scorePage->layoutScale(),
                                             scorePage->screenMargin(), scrollArea->viewport()->size())
            : std::nullopt;
    if (centred) {
        scrollArea->horizontalScrollBar()->setValue(centred->x());
        scrollArea->verticalScrollBar()->setValue(centred->y());
    } else if (horizontal && !(zoomStepping && score != nullptr && !score->tracks.empty())) {
        scrollArea->horizontalScrollBar()->setValue(
            tesk::viewPreferences::keptScrollValue(oldScroll, oldScale, scorePage->layoutScale()));
    }
    updateStatusBar();
    if (!applyingPreferences) {
        // Rounded to the nearest whole percent, because a factor times 100 can land just beside
        // it; cutting off could lose one percent.
        preferences.zoom = static_cast<int>(std::lround(scorePage->zoom * 100.0));
        preferences.save(settingsPath);
    }
}

// Adapts the page to a resized viewport with as little work as possible. Paged layouts do not
// depend on the viewport here and return at once.
void MainWindow::fitPageToViewport()
{
    if (!scorePage->verticalLayout && !scorePage->horizontalLayout)
        return;
    const int width = scrollArea->viewport()->width();
    const int height = scrollArea->viewport()->height();
    // A new width changes how the music is laid out; a new height does so in multitrack view
    // alone, where the cursor's system is then centred again.
    if (width != scorePage->viewportWidth || (height != scorePage->viewportHeight && scorePage->multitrack)) {
        scorePage->viewportWidth = width;
        scorePage->viewportHeight = height;
        scorePage->relayout(false);
        if (scorePage->multitrack)
            centerCursorSystem();
        return;
    }
    if (height == scorePage->viewportHeight)
        return;
    scorePage->viewportHeight = height;
    // Only the height changed: the systems stay as they are and the last area grows or shrinks to the viewport.
    const double scale = scorePage->layoutScale();
    // Without laid out rows or pages there is no last area to stretch, and a scale of zero could
    // not be divided by.
    if (scorePage->rows.empty() || scorePage->pages.empty() || !(scale > 0.0))
        return;
    // Viewport pixels become layout units: 900 pixels at scale 0.5 are 1800 units. Against a
    // layout height of 1000 the page gets 1800, and a last area starting at 600 becomes 1200 high.
    const double pageHeight = std::max(scorePage->layoutHeight, height / scale);
    QRectF& last = scorePage->pages.back();
    last.setHeight(pageHeight - last.y());
    // Back to pixels, so 1800 units at scale 0.5 give a widget 900 high, the height of the
    // viewport.
    scorePage->setFixedHeight(static_cast<int>(std::lround(pageHeight * scale)));
    scorePage->update();
    // The page's size changed here without a relayout, so the listener is told directly.
    if (scorePage->onLayoutChanged)
        scorePage->onLayoutChanged();
}
