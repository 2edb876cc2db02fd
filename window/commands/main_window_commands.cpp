// The window's side of command dispatch: the chain's handler for each command, the commands the window
// answers itself, and the notice for commands that are not there yet.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QMessageBox>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>

#include <stdexcept>

#include "app/application.h"
#include "editing/measure_commit.h"
#include "editing/undo_window_state.h"
#include "model/crash_record.h"
#include "model/failure_text.h"
#include "online/service_settings.h"
#include "online/songsterr_browser.h"
#include "view/score_page.h"
#include "window/main_window.h"
#include "window/files/score_file_dialog.h"
#include "window/files/score_files.h"
#include "window/interface/window_frame.h"
#include "window/sound/transport.h"

using tesk::commands::Handler;

// Runs one command by id: finds its action, lets the router choose a handler, and passes the route
// to runCommand. An id without an action, or with a disabled one, does nothing, so the enabled
// state gates callers that bring their own id, such as toggleTuplet. The label serves messages
// only: the title of warnings and the text of the "not implemented" notice.
void MainWindow::dispatch(const QString& id, const QString& label)
{
    // The command's parts each ask for a refresh of the actions; one at its end answers them all.
    const tesk::availability::RefreshBatch::Hold oneRefresh(actionRefreshes);
    // A command run by another one reads the states its caller has left.
    runGuarded(tesk::commands::plainLabel(label), [this] { actionRefreshes.flush(); });
    QAction* action = actions.value(id);
    // The flush just above must come first: without it a command started inside another one would
    // be judged by an enabled state that its caller's changes have made stale.
    if (action == nullptr || !action->isEnabled())
        return;
    // The starting tempo stays closed while the player runs and also while the page still holds a
    // playback tick of 0 or more.
    if (id == QLatin1String("Tempo_StartingTempo") && (player.running() || scorePage->playbackTick >= 0))
        return;
    const tesk::crashDiagnostics::CommandScope crashBreadcrumb(id);
    // No exception may leave a command: the user's open work must survive any failure of a handler.
    try {
        // The callbacks in this context do more than answer: the dialog and piano roll commands
        // are carried out while the router asks whether they are handled. Routing a command twice
        // could therefore run it twice.
        tesk::commands::ChainContext context;
        context.pianoRollLayout = preferences.layout == QLatin1String("PianoRoll");
        context.dialogHandles = [this](const QString& command) { return dialogCommand(command); };
        context.pianoRollHandles = [this](const QString& command) {
            return pianoRollPositionCommand(command) || pianoRollEffectCommand(command);
        };
        // Routing happens inside the try as well, so an exception from a command run by one of the
        // callbacks ends in the same warning as one from a handler.
        runCommand(tesk::commands::routeCommand(id, context), id, label);
    } catch (const std::exception& error) {
        showWarning(tesk::commands::plainLabel(label), tesk::failureText(error));
    }
    // This stands after the try so that a handler that failed halfway still has the action states
    // brought in line with what it changed.
    runGuarded(tesk::commands::plainLabel(label), [this] { refreshActionStates(); });
}

void MainWindow::showNotImplemented(const QString& label)
{
    showInformation(QStringLiteral("Not implemented yet"), tesk::commands::notImplementedText(label));
}

// Handlers use this as the state being asked for: a checkable QAction flips its mark before it
// emits triggered, so a click has already set the new value. An unknown id reads as unchecked.
bool MainWindow::isActionChecked(const QString& id) const
{
    const QAction* action = actions.value(id);
    return action != nullptr && action->isChecked();
}

// Carries out a routed command. A case that has done its work returns; a case that breaks, or a
// handler with no case, falls to the "not implemented" notice at the end. A new case must
// therefore return once it is done. Exceptions are left to dispatch.
void MainWindow::runCommand(const tesk::commands::Route& route, const QString& id, const QString& label)
{
    switch (route.handler) {
    case Handler::MetronomeToggle: {
        const bool on = isActionChecked(id);
        // One case serves two toggles. An id other than Transport_Metronome counts as the
        // count-in, for the field as well as for the settings key.
        const bool metronome = id == QLatin1String("Transport_Metronome");
        (metronome ? metronomeOn : countInOn) = on;
        QSettings settings(settingsPath, QSettings::IniFormat);
        settings.setValue(metronome ? QStringLiteral("Playback/Metronome") : QStringLiteral("Playback/Countdown"), on);
        // The clicks of running playback follow at once; a count-in waits for the next start.
        if (metronome && playing)
            player.setMetronome(on);
        updateTransportActions();
        if (on)
            statusBar()->showMessage(clickPortText());
        return;
    }
    case Handler::TempoCoefficient:
        // "x 1.00" is the coefficient switched off; the toggle keeps the last coefficient for switching it on.
        if (route.parameter != tesk::transport::unchangedTempoPercent)
            interface.tempoCoefficient = route.parameter;
        // Choosing 75 percent, for example, stores 75 and checks the toggle. Choosing the
        // unchanged tempo afterwards unchecks it and leaves 75 stored, ready for the next
        // switch-on.
        if (interface.tempoCoefficientToggle != nullptr)
            interface.tempoCoefficientToggle->setChecked(route.parameter != tesk::transport::unchangedTempoPercent);
        updateTempoCoefficientAction();
        return;
    case Handler::NewScore:
        newScore();
        return;
    case Handler::Exit:
        // close() goes through the window's close event, which can refuse, so the window may still
        // be open after this line.
        close();
        return;
    case Handler::LayoutMode:
        setLayout(route.text);
        return;
    case Handler::Multitrack:
        setMultitrack(isActionChecked(id), true);
        return;
    case Handler::Appearance:
        preferences.appearance = route.text;
        applyViewPreferences();
        preferences.save(settingsPath);
        return;
    case Handler::InterfaceSize:
        preferences.iconSize = route.parameter;
        applyViewPreferences();
        preferences.save(settingsPath);
        return;
    case Handler::NotationVisibility:
        setNotationVisibility(id);
        return;
    case Handler::GrayInactive: {
        scorePage->grayInactiveVoice = isActionChecked(id);
        QSettings settings(settingsPath, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Voices/GrayInactive"), scorePage->grayInactiveVoice);
        // A repaint is enough here, because graying changes how notes are drawn and not where they
        // stand; no new layout is asked for.
        scorePage->update();
        return;
    }
    case Handler::DynamicsToChord: {
        dynamicsToChord = isActionChecked(id);
        QSettings settings(settingsPath, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Editor/DynamicsToChord"), dynamicsToChord);
        // syncRhythm sets the check mark of the action from the field, so the field has to be
        // assigned before this call.
        syncRhythm(true);
        return;
    }
    case Handler::Dynamic:
        dynamicCommand(id);
        return;
    case Handler::Rhythm:
        rhythmCommand(id);
        return;
    case Handler::DeadNote:
    case Handler::GhostNote:
        // The key the command stands for: "X" or "O".
        editSelection(route.parameter, Qt::NoModifier);
        return;
    case Handler::NoteEffect:
        noteEffectCommand(id);
        return;
    case Handler::Articulation:
        articulationCommand(id);
        return;
    case Handler::NotationMark:
        notationMarkCommand(id);
        return;
    case Handler::Slide:
    case Handler::SlideInOut:
        slideCommand(route.parameter);
        return;
    case Handler::Octave:
        octaveCommand(route.parameter);
        return;
    case Handler::TremoloPicking:
        tremoloPickingCommand(route.parameter);
        return;
    case Handler::WahWah:
        wahCommand(route.parameter);
        return;
    case Handler::ForceTupletBracket:
        forceTupletBracketCommand();
        return;
    case Handler::BeamCommand:
        beamCommand(id);
        return;
    case Handler::NotationCommand:
        notationCommand(id);
        return;
    case Handler::NotePosition:
        notePositionCommand(id);
        return;
    case Handler::BeatQuickEdit:
        beatQuickEdit(id);
        return;
    case Handler::TieNote:
        tieNoteCommand();
        return;
    case Handler::VoiceEdit:
        switchVoice(route.parameter);
        return;
    case Handler::SelectAll:
        selectAll();
        return;
    case Handler::UndoRedo:
        // A first fret digit waiting for a second one is dropped. Otherwise the next digit typed
        // would combine with one that was entered before the score changed under it.
        pendingFretDigit = -1;
        if (route.parameter == 1)
            undoStack.redo();
        else
            undoStack.undo();
        return;
    case Handler::Transport:
        // Stop only stops and "from start" restarts even during playback. The remaining transport
        // ids act as a toggle: they stop a running playback, or start one without the from-start
        // flag.
        if (id == QLatin1String("Transport_Stop")) {
            stopPlayback();
        } else if (id == QLatin1String("Transport_PlayFromStart")) {
            if (playing)
                stopPlayback();
            startPlayback(true);
        } else if (playing) {
            stopPlayback();
        } else {
            startPlayback(false);
        }
        return;
    case Handler::About: {
        // The box QMessageBox::about would make, run through the window's runner like every other box.
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("About %1").arg(QLatin1String(tesk::appInfo::name)),
                        tesk::aboutText(tesk::online::ServiceSettings::load(settingsPath).website), QMessageBox::Ok,
                        this);
        box.setObjectName(QStringLiteral("AboutBox"));
        box.setTextFormat(Qt::RichText);
        const QIcon icon = box.windowIcon();
        // actualSize gives at most 64 by 64, so a smaller icon is shown at its own size instead of
        // being stretched. Without a window icon the box stays without a picture.
        if (!icon.isNull())
            box.setIconPixmap(icon.pixmap(icon.actualSize(QSize(64, 64))));
        modalRunner.run(box);
        return;
    }
    case Handler::Marker:
        if (id == QLatin1String("Marker_Insert")) {
            editMarker(scorePage->cursorBar);
            return;
        }
        if (id == QLatin1String("Marker_List")) {
            showMarkersList();
            return;
        }
        // Marker ids other than insert and list are moves between places, so they are offered to
        // navigationCommand; if it declines, the break leads to the notice.
        if (navigationCommand(id))
            return;
        break;
    case Handler::TimeSignature:
        changeTimeSignature();
        return;
    case Handler::Navigate:
    case Handler::BarNavigation:
    case Handler::TrackNavigation:
        if (navigationCommand(id))
            return;
        break;
    case Handler::ToolbarVisibility:
        // The toolbar is looked up by the name in the route. An unknown name gives null and ends
        // in the notice instead of a call on a missing toolbar.
        if (QToolBar* toolbar = toolbars.value(route.text)) {
            toolbar->setVisible(isActionChecked(id));
            return;
        }
        break;
    case Handler::PanelVisibility:
        // Only View_Keyboard names the keyboard; the other ids of this handler mean the fretboard.
        // Before the chosen panel exists the command ends in the notice.
        if (QToolBar* panel = id == QLatin1String("View_Keyboard") ? keyboardToolbar : fretboardToolbar) {
            panel->setVisible(isActionChecked(id));
            if (panel->isVisible())
                panel->raise();
            return;
        }
        break;
    case Handler::AllToolbars:
        // as_const keeps the loop from detaching the Qt container, which would copy it if it were
        // shared.
        for (QToolBar* toolbar : std::as_const(toolbars))
            toolbar->setVisible(route.parameter == 1);
        return;
    case Handler::OpenFile:
        openScoreFile();
        return;
    case Handler::BrowseSongsterr:
        browseSongsterr();
        return;
    case Handler::PianoRollClipboard:
        pianoRollClipboardCommand(id);
        return;
    case Handler::PianoRollCommand:
        // The piano roll ran the command on its selection while it was asked.
        return;
    case Handler::DialogCommand:
        // The router ran the command while it was asked.
        return;
    case Handler::BarCommand:
        barCommand(id);
        return;
    case Handler::TrackCommand:
        trackCommand(id);
        return;
    case Handler::TrackProperties:
        trackProperties(route.parameter == 1);
        return;
    case Handler::MoveVoiceNote:
        moveVoiceNote();
        return;
    case Handler::CompleteBars:
        completeBarsWithRests();
        return;
    case Handler::Save:
        saveScore(route.parameter == 1);
        return;
    case Handler::ExportMidi:
        exportMidi();
        return;
    case Handler::ScoreInformation:
        scoreInformation(route.parameter == 1);
        return;
    case Handler::ResetToolbars:
        resetToolbars();
        return;
    case Handler::Preferences:
        showPreferences();
        return;
    default:
        break;
    }
    showNotImplemented(label);
}

// Switches the layout and, with automatic multitrack on, sets multitrack to fit: on for Vertical
// and Horizontal, off for the other page layouts. The piano roll leaves multitrack as it was, so
// going there and back does not lose the choice by itself.
void MainWindow::setLayout(const QString& layout)
{
    preferences.layout = layout;
    const bool pianoRollLayout = layout == QLatin1String("PianoRoll");
    if (preferences.autoMultitrack && !pianoRollLayout)
        setMultitrack(layout == QLatin1String("Vertical") || layout == QLatin1String("Horizontal"), false);
    applyViewPreferences();
    // Playback counts as followed while it plays, while the player runs, or while a playback tick
    // is still held. In those cases the view belongs to the playhead, and centering on the cursor
    // would pull it away.
    const bool followingPlayback = playing || player.running() || scorePage->playbackTick >= 0;
    if (!followingPlayback && !pianoRollLayout)
        centerViewOnCursor();
    preferences.save(settingsPath);
    syncViewsToCursor(!followingPlayback && !pianoRollLayout);
}

// Hides the standard notation or the tablature and keeps one of them visible: hiding one shows the
// other. With the tablature hidden, checking "hide standard notation" gives hideNotation true and
// hideTab false. Unchecking clears its own flag and leaves the other alone.
void MainWindow::setNotationVisibility(const QString& id)
{
    const bool checked = isActionChecked(id);
    if (id == QLatin1String("View_HideStandardNotation")) {
        scorePage->hideNotation = checked;
        if (checked)
            scorePage->hideTab = false;
    } else {
        scorePage->hideTab = checked;
        if (checked)
            scorePage->hideNotation = false;
    }
    // Both check marks are set again, since the flag of the command that was not clicked may have
    // changed too.
    updateNotationVisibilityActions();
    // The cursor may not stay in a staff that is no longer drawn, so it leaves the notation when
    // that is hidden.
    if (scorePage->hideNotation)
        scorePage->cursorInNotation = false;
    preferences.hideStandardNotation = scorePage->hideNotation;
    preferences.hideTab = scorePage->hideTab;
    QSettings settings(settingsPath, QSettings::IniFormat);
    settings.setValue(QStringLiteral("View/HideStandardNotation"), scorePage->hideNotation);
    settings.setValue(QStringLiteral("View/HideTab"), scorePage->hideTab);
    // The new layout has to exist before the views are synchronized, because the position of the
    // cursor and of the playhead on the page follows from it.
    scorePage->relayout(false);
    const bool followingPlayback = playing || player.running() || scorePage->playbackTick >= 0;
    syncViewsToCursor(!followingPlayback);
    if (followingPlayback) {
        // The rows moved under the playhead: it is placed again on the new layout.
        lastFollowedBar = -1;
        showPlaybackPosition();
    }
}

// Starts opening a score: it checks the file, asks about unsaved changes, stops playback and reads
// the file on the thread pool; loadFinished completes the work. Nothing of the open score is
// replaced here. While a load or a save runs, a new call returns at once.
void MainWindow::load(const QString& path, bool rememberFolder)
{
    if (loading || saving)
        return;
    // The file type is checked before the save prompt, so nobody is asked about unsaved changes
    // for a file that will not be opened.
    if (!tesk::scoreFiles::acceptedForOpening(path)) {
        showWarning(QStringLiteral("Open score"), QStringLiteral("Open a Rivare Pro 3, 4, 5, 6, 7 or 8 score."));
        return;
    }
    // A false result ends this call. The continuation carries the same path and folder flag, so
    // the load can be started again from the top, with all its checks, once the changes are dealt
    // with.
    if (!promptSaveChanges([this, path, rememberFolder] { load(path, rememberFolder); }))
        return;
    // Playback stops only after the prompt has let the load go on; a cancelled prompt leaves the
    // music running.
    if (playing || player.running())
        stopPlayback();
    // Set before the actions are refreshed, as they are worked out from this flag. It also makes
    // saveScore, saveTo and another load return at once.
    loading = true;
    updateEditActions();
    if (interface.playAction != nullptr)
        interface.playAction->setEnabled(false);
    if (interface.exportMidiAction != nullptr)
        interface.exportMidiAction->setEnabled(false);
    statusBar()->showMessage(QStringLiteral("Loading score"));
    if (rememberFolder)
        tesk::scoreFiles::rememberFolder(settingsPath, path);
    // Kept apart from currentPath, which goes on naming the open score until the new one is
    // installed.
    loadingPath = path;
    tesk::crashDiagnostics::markScoreFile(tesk::crashDiagnostics::ScoreActivity::Loading,
                                          QFileInfo(path).absoluteFilePath());
    // The task works on its own copy of the path and builds the whole score on the pool thread.
    loadWatcher.setFuture(
        QtConcurrent::run(QThreadPool::globalInstance(), [path] { return tesk::scoreFiles::loadScore(path); }));
}

// Completes a load in the window's thread. Either the new score is installed and named, or the
// window goes back to the score it had and explains why the file did not open.
void MainWindow::loadFinished()
{
    try {
        // result() throws again here whatever exception the pool task ended with, so a failed read
        // lands in the catch below. currentPath is changed only after this line, and a file that
        // could not be read leaves the old name in place.
        installScore(loadWatcher.result(), true);
        currentPath = QFileInfo(loadingPath).absoluteFilePath();
        rememberRecentScore();
        updateWindowTitle();
        if (const auto notices = tesk::scoreFiles::importNoticeText(score->document)) {
            // The message stays for 15000 milliseconds, which is 15 seconds.
            statusBar()->showMessage(*notices, 15000);
            showImportNotices(tesk::scoreFiles::importNotices(score->document));
        }
    } catch (const std::exception& error) {
        loading = false;
        updateEditActions();
        // Play and export return only if a score was open before the failed load, since that score
        // is still there.
        if (interface.playAction != nullptr)
            interface.playAction->setEnabled(score != nullptr);
        if (interface.exportMidiAction != nullptr)
            interface.exportMidiAction->setEnabled(score != nullptr);
        statusBar()->clearMessage();
        // The crash record was pointed at the file being loaded; it goes back to the score that
        // stayed open.
        tesk::crashDiagnostics::markScoreFile(tesk::crashDiagnostics::ScoreActivity::Open, currentPath);
        showWarning(QStringLiteral("Score error"),
                    tesk::scoreFiles::openFailureText(loadingPath, tesk::scoreFiles::loadFailureText(error),
                                                      tesk::scoreFiles::openRefusal(error)));
        // The page lost the focus while it was disabled for the load; the keys belong to the score again.
        focusEditingView();
    }
}

// Opens the last file again only into an untouched window: no load has been started, no file is
// named, nothing was edited since the clean state. A score the user already opened or began is not
// replaced.
void MainWindow::reopenLastScore()
{
    if (!loadingPath.isEmpty() || !currentPath.isEmpty() || undoStack.index != undoStack.cleanIndex || loading)
        return;
    // An empty last file does not exist either, so a first start takes the message branch as well.
    if (QFile::exists(preferences.lastFile))
        load(preferences.lastFile, true);
    else
        statusBar()->showMessage(QStringLiteral("Last score is unavailable; starting with a blank score."));
}

void MainWindow::openScoreFile()
{
    const QString path = chooseScoreFile ? chooseScoreFile(false, QString()) : QString();
    if (path.isEmpty())
        return;
    // load would remember the folder too, but only after its checks and the save prompt. Doing it
    // here keeps the chosen folder even when the load is refused or cancelled.
    tesk::scoreFiles::rememberFolder(settingsPath, path);
    load(path, true);
}

void MainWindow::browseSongsterr()
{
    const auto runDialog = [this](QDialog& dialog) { return modalRunner.run(dialog); };
    const QString path = tesk::online::browseSongsterr(this, tesk::online::ServiceSettings::load(settingsPath), runDialog,
                                                       tesk::online::downloadsFolder());
    // An empty path means there is nothing to open. The false keeps the downloads folder from
    // becoming the remembered score folder.
    if (!path.isEmpty())
        load(path, false);
}

void MainWindow::saveScore(bool saveAs)
{
    if (score == nullptr || loading || saving)
        return;
    if (!saveAs && tesk::scoreFiles::isGp5Path(currentPath)) {
        saveTo(currentPath);
        return;
    }
    const QString suggested = tesk::scoreFiles::suggestedSaveName(currentPath, QString::fromStdString(score->title));
    // Without a file chooser the result is an empty path, treated like a cancelled choice.
    QString path = chooseScoreFile ? chooseScoreFile(true, suggested) : QString();
    if (path.isEmpty()) {
        // Whatever waited for this save is dropped with it.
        afterSave = nullptr;
        return;
    }
    // The suffix is added and not exchanged: "song" becomes "song.gp5", and "song.gp4" becomes
    // "song.gp4.gp5".
    if (!tesk::scoreFiles::isGp5Path(path))
        path += QStringLiteral(".gp5");
    tesk::scoreFiles::rememberFolder(settingsPath, path);
    saveTo(path);
}

// Prepares the save in the window's thread and writes on the pool; saveFinished takes the result.
// A failure during the preparation goes to showSaveFailure, the same place where a failed write
// ends.
void MainWindow::saveTo(const QString& path)
{
    if (score == nullptr || loading || saving)
        return;
    try {
        if (!tesk::scoreFiles::isGp5Path(path))
            throw std::runtime_error("Scores can only be saved as .gp5 files");
        if (!placeOffBeatChangesForSave()) {
            // Whatever waited for this save is dropped with it.
            afterSave = nullptr;
            return;
        }
        saveTargetPath = QFileInfo(path).absoluteFilePath();
        tesk::crashDiagnostics::markScoreFile(tesk::crashDiagnostics::ScoreActivity::Saving, saveTargetPath);
        // The task shares the score instead of copying it, which on a large score would hold the window
        // for seconds and double the memory. Nothing changes the score while a save runs: every edit,
        // undo and load waits for it, and saveFinished writes to the document only after the task ended.
        std::shared_ptr<const tesk::Score> snapshot = score;
        // The second form is an aliasing shared_ptr: it points at the document but shares
        // ownership of the whole score. The task thus keeps the score alive until it ends, without
        // a copy.
        std::shared_ptr<const tesk::Json> document =
            placedForSave != nullptr ? placedForSave : std::shared_ptr<const tesk::Json>(snapshot, &snapshot->document);
        // The task gets its values as copies made here, because it runs beside the window and must
        // not read members that the window may change.
        const QString target = saveTargetPath;
        const QString source = currentPath;
        const bool backup = preferences.automaticBackup;
        const QString settings = settingsPath;
        const QString lastFile = preferences.lastFile;
        // Has to be set before the watcher gets its future: saveFinished ignores a result that
        // arrives while this is false.
        saving = true;
        updateEditActions();
        statusBar()->showMessage(QStringLiteral("Saving GP5 score"));
        saveWatcher.setFuture(QtConcurrent::run(
            QThreadPool::globalInstance(), [document = std::move(document), target, source, backup, settings, lastFile] {
                tesk::Json report = tesk::scoreFiles::saveScore(*document, target, source, backup);
                // Reached only when saveScore returned without throwing, so a failed write does
                // not become the last file.
                tesk::scoreFiles::rememberSavedScore(settings, target, lastFile);
                return report;
            }));
    } catch (const std::exception& error) {
        // showSaveFailure returns at once unless a save is under way, so the flag is set to have a
        // failure before the start reported as well.
        saving = true;
        showSaveFailure(QString::fromUtf8(error.what()), tesk::Json::object());
    }
}

// Ends a save that reached the pool. The order matters: take the report, commit the placement,
// update path and document, clear the saving flag, mark the undo state clean, and only then run
// what waited for the save.
void MainWindow::saveFinished()
{
    if (!saving)
        return;
    try {
        const tesk::Json report = saveWatcher.result();
        // The changes between beats were placed as the file has them: that placement is an edit of its own, undone
        // like any other, made only now that the file is written.
        if (placedForSave != nullptr) {
            // Moving the pointer out empties the member before the commit, so the next save cannot
            // pick up this placement again.
            const std::shared_ptr<const tesk::Json> placed = std::move(placedForSave);
            commitDocument(QStringLiteral("Place changes on beats"), *placed, tesk::editing::pageCursor(*scorePage));
        }
        currentPath = saveTargetPath;
        // The task has stored the folder, the recent scores and the last file in the settings.
        preferences.lastFile = currentPath;
        // The checksum and version of the written file go into the open document, which from now
        // on describes that file and not the one it came from.
        score->document["sourceSha256"] = report.at("sha256");
        score->document["song"]["versionTuple"] = report.at("version");
        saveTargetPath.clear();
        saving = false;
        // Taken after the placement was committed, so that its own undo step counts as saved. If
        // the index was 4 and the placement made it 5, the clean index is 5, and undoing the
        // placement leaves the score marked as changed.
        undoStack.cleanIndex = undoStack.index;
        updateEditActions();
        updateWindowTitle();
        // What the file cannot keep is said now, and stays readable beside the notes on opening.
        const QStringList notices = tesk::scoreFiles::saveNotices(report);
        showSaveNotices(notices);
        statusBar()->showMessage(tesk::scoreFiles::savedText(currentPath, notices));
    } catch (const ScoreTaskError& error) {
        // Handled apart from other exceptions because this one carries details, from which the
        // place of the problem can be found.
        showSaveFailure(QString::fromUtf8(error.what()), error.details);
        return;
    } catch (const std::exception& error) {
        showSaveFailure(QString::fromUtf8(error.what()), tesk::Json::object());
        return;
    }
    // The waiting action is taken out of the member before it runs. It may start a save or load
    // that sets afterSave anew, and clearing the member later would wipe that out.
    std::function<void()> next = std::move(afterSave);
    afterSave = nullptr;
    if (next) {
        try {
            next();
        } catch (const std::exception& error) {
            showSaveFailure(QString::fromUtf8(error.what()), tesk::Json::object());
        }
    }
}

// The common end of a failed save. It first puts the window back into its state outside a save,
// then offers the user either another file name or a jump to the beat that caused the failure.
// currentPath and the clean index stay untouched, so the score still counts as unsaved.
void MainWindow::showSaveFailure(const QString& message, const tesk::Json& details)
{
    if (!saving)
        return;
    saving = false;
    afterSave = nullptr;
    // A save that wrote nothing changed nothing: the placement it would have written goes with it.
    placedForSave.reset();
    saveTargetPath.clear();
    tesk::crashDiagnostics::markScoreFile(tesk::crashDiagnostics::ScoreActivity::Open, currentPath);
    updateEditActions();
    statusBar()->showMessage(QStringLiteral("GP5 save failed"));
    tesk::scoreFiles::SaveLocation cursor{scorePage->currentTrack, scorePage->cursorBar, scorePage->cursorVoice,
                                          scorePage->cursorBeat, scorePage->cursorString};
    const auto location = tesk::scoreFiles::saveFailureLocation(score.get(), details, cursor);
    QString detail;
    // Callers without details pass an empty object. The path is read only if it is there and is a
    // string, since the wrong type would throw in the middle of reporting.
    if (details.is_object() && details.contains("path") && details.at("path").is_string())
        detail = QStringLiteral("Verification field: ") + QString::fromStdString(details.at("path").get<std::string>());
    const tesk::scoreFiles::SaveFailureOffer offer = tesk::scoreFiles::saveFailureOffer(details, location.has_value());
    if (!askSaveFailure || !askSaveFailure(message, detail, offer))
        return;
    if (offer == tesk::scoreFiles::SaveFailureOffer::SaveAs) {
        // The saving flag was cleared above; otherwise the guard at the top of saveScore would
        // drop this second attempt.
        saveScore(true);
        return;
    }
    if (!location)
        return;
    // The place is shown on the page, so the piano roll is left first. Triggering the action, not
    // setting the layout, keeps its check mark in step.
    if (preferences.layout == QLatin1String("PianoRoll"))
        if (QAction* pageMode = actions.value(QStringLiteral("View_PageMode")))
            pageMode->trigger();
    scorePage->clearSelection();
    scorePage->rememberedTick = -1;
    // The track is chosen before the cursor fields are written, as bar, voice, beat and string are
    // meant within that track.
    selectTrack(location->track);
    scorePage->cursorBar = location->bar;
    scorePage->cursorVoice = location->voice;
    scorePage->cursorBeat = location->beat;
    scorePage->cursorString = location->string;
    // The named beat is selected, so that it stands out on the page as the place to mend.
    const SelectionPoint beat{location->bar, scorePage->cursorTick()};
    scorePage->selectionAnchor = scorePage->selectionEnd = scorePage->selectionOrigin = beat;
    scorePage->selectionActive = true;
    scorePage->wholeBarSelection = false;
    scorePage->keyboardSelection = false;
    scorePage->update();
    syncViewsToCursor(true);
    focusEditingView();
}

void MainWindow::updateEditActions()
{
    // A load or a save that starts or ends changes what every other command may do as well: a save that ends
    // gives back every command it held.
    requestActionRefresh();
}

// The states are derived afresh from the undo stack, the path and the two busy flags, so there is
// no separate record of them to keep up to date.
void MainWindow::applyHistoryActions()
{
    const auto states =
        tesk::editing::editActionStates(undoStack, score != nullptr, currentPath, loading, saving);
    tesk::editing::applyEditActions(actions, scorePage, states);
}

// Sets the title and also tells the crash record which score is open. A change of currentPath
// should therefore be followed by this call, as in loadFinished and saveFinished.
void MainWindow::updateWindowTitle()
{
    if (score == nullptr)
        return;
    tesk::crashDiagnostics::markScoreFile(tesk::crashDiagnostics::ScoreActivity::Open, currentPath);
    tesk::editing::WindowTitle title = tesk::editing::windowTitle(undoStack, currentPath, score->title);
    title.title = tesk::windowFrame::titleWithProgram(title.title);
    tesk::editing::applyWindowTitle(*this, title);
}
