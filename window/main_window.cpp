/*
 * Assembles the main window, connects its parts and takes them apart again. The constructor
 * creates the central widgets and build() does the rest: it sets the dialog functions, builds
 * menus and toolbars, wires the score page, nests the views, makes a new score and then restores
 * the stored layout. User actions come in as callbacks that mostly run through runGuarded, which
 * turns an exception into a message, while failures that can repeat go to the status bar. The
 * window also filters the whole application's events for digit keys and the wheel. The destructor
 * first silences what could still call back into the window, because child widgets outlive its
 * members.
 */
#include "window/main_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QWheelEvent>

#include <array>
#include <stdexcept>

#include "dialogs/tone_icons.h"
#include "model/assets_directory.h"
#include "model/defaults.h"
#include "model/failure_log.h"
#include "model/failure_text.h"
#include "pianoroll/piano_roll_view.h"
#include "playback/mac/devices.h"
#include "view/music_outline.h"
#include "view/score_page.h"
#include "view/score_scroll_style.h"
#include "view/score_scroll_area.h"
#include "dialogs/effects/effect_icons.h"
#include "window/interface/icons.h"
#include "window/interface/interface_builder.h"
#include "window/commands/legacy_ids.h"
#include "dialogs/mix/mixer_slider.h"
#include "window/files/score_file_dialog.h"
#include "window/interface/score_pane_splitter.h"
#include "window/tracks/output_choice.h"
#include "window/tracks/track_label_gutter.h"
#include "window/commands/window_edit_host.h"
#include "window/tracks/track_list.h"
#include "window/interface/window_frame.h"

namespace {

QString programAssets()
{
    return tesk::assetsDirectoryFor(QCoreApplication::applicationDirPath(), true);
}

// Opens the settings file anew for each call; a key that is absent gives the fallback.
bool readBool(const QString& path, const char* key, bool fallback)
{
    QSettings settings(path, QSettings::IniFormat);
    return settings.value(QLatin1String(key), fallback).toBool();
}

}

MainWindow::MainWindow(QString settingsPath) : MainWindow(std::move(settingsPath), programAssets()) {}

// The this-> in the preferences initializer matters: the parameters of the same names have already
// been moved from, so only the members still hold the paths. Members are initialized in the order
// of their declaration, so both paths have to be declared before preferences.
MainWindow::MainWindow(QString settingsPath, QString assetsDirectory)
    : settingsPath(std::move(settingsPath)),
      assetsDirectory(std::move(assetsDirectory)),
      preferences(Preferences::load(this->settingsPath, this->assetsDirectory)),
      scorePage(new ScorePage),
      scrollArea(new ScoreScrollArea),
      trackTable(new QTableWidget),
      trackOverview(new TrackOverview),
      toolbarHost(new ToolbarDockHost)
{
    // Widgets made without a parent belong to the window only once placed; until then a failing constructor
    // must not leak them.
    try {
        build();
    } catch (...) {
        // A widget that already has a parent is deleted with it, so only those without one are
        // deleted here. The page stands before the scroll area in the list: its parent is looked
        // at while the page still exists, even if deleting the area then takes it along.
        for (QWidget* widget : std::array<QWidget*, 5>{scorePage, scrollArea, trackTable, trackOverview, toolbarHost})
            if (widget != nullptr && widget->parent() == nullptr)
                delete widget;
        // The destructor does not run for an object whose constructor throws, so the filter is
        // taken off here. Qt ignores the call when build() failed before installing it.
        QApplication::instance()->removeEventFilter(this);
        throw;
    }
}

// Runs once, from the constructor, and any exception leaving it ends the construction. The order
// of the steps matters: the message functions come first so that later failures can be shown, the
// views exist before newScore() and applyViewPreferences() fill and style them, and the stored
// toolbar layout is restored only once the toolbars are in place.
void MainWindow::build()
{
    // A settings file written under the older identifiers is renamed before anything reads it by name.
    {
        QSettings settings(settingsPath, QSettings::IniFormat);
        tesk::ui::migrateLegacyIdentifiers(settings);
    }
    // Messages may quote text from score files, which is never read as markup.
    showInformation = [this](const QString& title, const QString& text) {
        QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    };
    showWarning = [this](const QString& title, const QString& text) {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    };
    chooseScoreFile = [this](bool save, const QString& suggested) {
        return tesk::scoreFiles::askScoreFile(this, settingsPath, save, suggested);
    };
    askSaveChanges = [this](const QString& name) {
        SaveChangesDialog dialog(name, this);
        const int result = dialog.exec();
        if (result == QDialogButtonBox::Yes)
            return tesk::newScore::Answer::Save;
        if (result == QDialogButtonBox::No)
            return tesk::newScore::Answer::Discard;
        // Any result other than Yes or No counts as Cancel, so changes are given up only on an
        // explicit No.
        return tesk::newScore::Answer::Cancel;
    };

    askSaveFailure = [this](const QString& message, const QString& detail, tesk::scoreFiles::SaveFailureOffer offer) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Save failed"), message, QMessageBox::Close, this);
        box.setTextFormat(Qt::PlainText);
        if (!detail.isEmpty())
            box.setDetailedText(detail);
        // Stays null when the offer is neither of the two below; the box then has only its Close
        // button and the answer is false. True means that the user took the offer, and carrying it
        // out is left to the caller.
        QPushButton* taken = nullptr;
        if (offer == tesk::scoreFiles::SaveFailureOffer::GoToLocation)
            taken = box.addButton(QStringLiteral("Go to location"), QMessageBox::ActionRole);
        else if (offer == tesk::scoreFiles::SaveFailureOffer::SaveAs)
            taken = box.addButton(QStringLiteral("Save As..."), QMessageBox::ActionRole);
        box.exec();
        return taken != nullptr && box.clickedButton() == taken;
    };
    // A watcher signals in the thread it lives in, not in the one that ran the task, so these
    // handlers may touch widgets.
    QObject::connect(&loadWatcher, &QFutureWatcherBase::finished, this, [this] { loadFinished(); });
    QObject::connect(&saveWatcher, &QFutureWatcherBase::finished, this,
                     [this] { runGuarded(QStringLiteral("Save"), [&] { saveFinished(); }); });
    undoStack.setMemoryLimitMiB(preferences.undoCacheMiB);
    // Starting a running timer sets it back, so starts that follow each other within 250 ms lead
    // to a single label update, 250 ms after the last of them.
    chordLabelTimer.setSingleShot(true);
    chordLabelTimer.setInterval(250);
    QObject::connect(&chordLabelTimer, &QTimer::timeout, this,
                     [this] { runReportingInStatus(QStringLiteral("Chord"), [this] { updateChordLabel(); }); });
    tesk::theme::installDialogIcons();
    tesk::dialogs::setToneIconStyle(
        [](const QString& path, int tone) { return tesk::theme::flatIcon(QIcon(path), tone); });
    tesk::effects::setAssetIconStyle(&tesk::theme::themedIcon);

    setWindowTitle(tesk::windowFrame::titleWithProgram(QString()));
    // 1280 x 900 where the screen has room for it; a smaller screen gets a window that fits it whole, status bar
    // included.
    resize(tesk::windowFrame::fittedSize(QSize(1280, 900), screen() != nullptr ? screen()->availableGeometry() : QRect(),
                                         tesk::windowFrame::assumedFrame));
    // File names are appended directly to assetsDirectory here and below, so the path has to end
    // with a separator.
    setWindowIcon(QIcon(assetsDirectory + QStringLiteral("app.png")));
    QApplication::instance()->installEventFilter(this);

    const QString family = tesk::engraving::registerMusicFont(assetsDirectory + QStringLiteral("Tesk.ttf"));
    // Without the font the window is not usable, so construction stops here and the constructor's
    // handler cleans up.
    if (family.isEmpty())
        throw std::runtime_error("Tesk music font is missing");
    scorePage->musicFontFamily = family;

    patchLibrary = std::make_unique<tesk::PatchLibrary>(assetsDirectory, settingsPath);
    dynamicsToChord = readBool(settingsPath, "Editor/DynamicsToChord", false);
    metronomeOn = readBool(settingsPath, "Playback/Metronome", false);
    countInOn = readBool(settingsPath, "Playback/Countdown", false);

    interface.multitrack = multitrack;
    interface.metronomeOn = metronomeOn;
    interface.countInOn = countInOn;
    // The members left empty here, which are the toolbar registration, the outputs and the
    // callbacks, are filled in before buildInterface() receives the record.
    tesk::ui::InterfaceBuild interfaceBuild{this, toolbarHost, {}, assetsDirectory, settingsPath, {}, interface, {}};
    interfaceBuild.registerToolBar = [this](QToolBar* toolbar) { toolbarHost->registerToolBar(toolbar); };
    for (const tesk::midi::mac::DeviceEntry& output : tesk::midi::mac::outputs())
        interfaceBuild.outputs.push_back({QString::fromStdString(output.name), output.id});
    auto& callbacks = interfaceBuild.callbacks;
    callbacks.dispatch = [this](const QString& id, const QString& label) { dispatch(id, label); };
    callbacks.selectTrack = [this](int index) { runGuarded(QStringLiteral("Track"), [&] { selectTrack(index); }); };
    callbacks.rebuildRecentMenu = [this](QMenu* menu) {
        runGuarded(QStringLiteral("Open Recent"), [&] { rebuildRecentMenu(menu); });
    };
    callbacks.zoomChosen = [this](const QString&) { runGuarded(QStringLiteral("Zoom"), [&] { applyZoomChoice(); }); };
    callbacks.effectChosen = [this](int button, const QString& id) {
        auto& buttons = interface.effectButtons;
        if (button < 0 || button >= static_cast<int>(buttons.size()))
            return;
        // The chosen id is remembered for this button, so that effectToggled can trigger the same
        // effect again: after choosing an id at button 2, a later toggle of button 2 looks up that
        // id. An id without an action is still stored, but triggers nothing.
        buttons[static_cast<std::size_t>(button)].currentId = id;
        if (QAction* action = actions.value(id))
            action->activate(QAction::Trigger);
    };
    callbacks.effectToggled = [this](int button) {
        auto& buttons = interface.effectButtons;
        if (button < 0 || button >= static_cast<int>(buttons.size()))
            return;
        if (QAction* action = actions.value(buttons[static_cast<std::size_t>(button)].currentId))
            action->activate(QAction::Trigger);
    };
    callbacks.tupletToggled = [this] { runGuarded(QStringLiteral("Tuplet"), [&] { toggleTuplet(); }); };
    callbacks.tupletChosen = [this](int number, const QIcon& icon) {
        runGuarded(QStringLiteral("Tuplet"), [&] { chooseTuplet(number, icon); });
    };
    callbacks.outputChosen = [this](int) { runGuarded(QStringLiteral("MIDI output"), [&] { chooseOutputDevice(); }); };
    callbacks.tempoCoefficientToggled = [this] {
        runGuarded(QStringLiteral("Tempo coefficient"), [&] { updateTempoCoefficientAction(); });
    };
    tesk::ui::buildInterface(interfaceBuild);
    toolbarHost->resetActionProvider = [this] { return actions.value(QStringLiteral("View_ResetToolbars")); };

    auto* deleteShortcut = new QShortcut(this);
    deleteShortcut->setObjectName(QStringLiteral("DeleteSelectedNotes"));
    deleteShortcut->setKeys({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)});
    // Neither key deletes notes through this shortcut until it is enabled.
    deleteShortcut->setEnabled(false);
    QObject::connect(deleteShortcut, &QShortcut::activated, this, [this] { deleteSelectedNotes(); });

    // Another program or editor may change the clipboard at any time: the paste availability follows it here, so
    // that refreshing the actions never waits on the clipboard's owner.
    refreshClipboardKind();
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        runGuarded(QStringLiteral("Clipboard"), [&] {
            refreshClipboardKind();
            refreshActionStates();
        });
    });

    wireScoreView();
    buildViews();
    buildStatusBar();
    startMidiInputTimers();
    startPlayerTimers();

    newScore();
    applyViewPreferences();

    restoreToolbarLayout();
    anchorInstrumentToolbars();
    // The save handlers are set only after the stored layout has been restored and the instrument
    // toolbars anchored, so the moves made by those two steps are not written back through them as
    // if the user had made them.
    layoutChanged = [this] { saveToolbarLayout(); };
    toolbarHost->layoutChanged = [this] { saveToolbarLayout(); };
    toolbarHost->onFailure = [this](const QString& message) {
        showFailureInStatusBar(QStringLiteral("Toolbars"), message);
    };
    toolbarHost->layoutReady = true;
    toolbarHost->relayoutTimer.start(100);
    restorePanelVisibility();

    restoreNotationDisplay();
    schemeWatcher = std::make_unique<tesk::theme::SystemSchemeWatcher>(systemDark, [this](bool) {
        // With a fixed appearance a change of the system's scheme alters nothing here, so the
        // views are restyled only under "System".
        if (preferences.appearance == QLatin1String("System"))
            applyViewPreferences();
    });
    schemeWatcher->failed = [this](const QString& message) { showFailure(QStringLiteral("Appearance"), message); };
    // Qt runs the filter installed last first, so the watcher sees an event before this window's
    // eventFilter does.
    QApplication::instance()->installEventFilter(schemeWatcher.get());

    QSettings settings(settingsPath, QSettings::IniFormat);
    setMultitrack(settings.value(QStringLiteral("View/Multitrack"), multitrack).toBool(), true);
    // Runs after start-up has handed over a score from the command line, which then wins.
    if (preferences.reopenLastFile && !preferences.lastFile.isEmpty())
        QTimer::singleShot(0, this, [this] { runGuarded(QStringLiteral("Open score"), [&] { reopenLastScore(); }); });
    // Focus given to the window itself is passed on to the view of the starting layout. The cast
    // gives both branches of the conditional one common type.
    setFocusProxy(preferences.layout == QLatin1String("PianoRoll") ? pianoRoll : static_cast<QWidget*>(scorePage));
    focusEditingView();
}

// Members are destroyed after this body, and child widgets later still, by the base class. So
// whatever could fire in between is stopped or cut off first: timers, players, MIDI input,
// background tasks, application filters and widget callbacks.
MainWindow::~MainWindow()
{
    playerPollTimer.stop();
    replanTimer.stop();
    optionUpdateTimer.stop();
    player.stop();
    previewPlayer.stop();
    stopMidiInput();
    // The panels go with the child widgets, after the members their handlers use.
    for (QToolBar* panel : {keyboardToolbar, fretboardToolbar, percussionToolbar})
        if (panel != nullptr)
            panel->disconnect(this);
    // A load still running finishes before the members it would reach go away, and installs nothing.
    // Waiting rethrows the task's failure, which nobody is left to show.
    loadWatcher.disconnect();
    // The signals are cut before the wait, so neither loadFinished() nor saveFinished() runs
    // during destruction. A save under way is waited for as well and so is not abandoned halfway.
    saveWatcher.disconnect();
    for (QFutureWatcherBase* watcher : std::array<QFutureWatcherBase*, 2>{&loadWatcher, &saveWatcher}) {
        try {
            watcher->waitForFinished();
        } catch (...) {
        }
    }
    // The window may outlive the application object, and then there is nothing left to remove the
    // filters from.
    if (QCoreApplication::instance() != nullptr) {
        QApplication::instance()->removeEventFilter(this);
        if (schemeWatcher)
            QApplication::instance()->removeEventFilter(schemeWatcher.get());
    }
    chordLabelTimer.stop();
    autoScrollTimer.stop();
    if (viewportFitTimer)
        viewportFitTimer->stop();
    // These callbacks hold this window's pointer. A late focus, resize or paint event during the
    // deletion of the children could otherwise call into members that are already gone.
    scorePage->onContextMenu = nullptr;
    scorePage->onMixTableActivated = nullptr;
    scorePage->onKey = nullptr;
    scorePage->onCursorMoved = nullptr;
    scorePage->onLayoutChanged = nullptr;
    scorePage->onMouseReleased = nullptr;
    scorePage->onDragStarted = nullptr;
    scorePage->onSelectionChanged = nullptr;
    scrollArea->onViewportResized = nullptr;
    scrollArea->onZoomSteps = nullptr;
    scrollArea->onFailure = nullptr;
    scorePage->onFailure = nullptr;
    toolbarHost->onFailure = nullptr;
    undoStack.onChanged = nullptr;
}

void MainWindow::wireScoreView()
{
    scorePage->onContextMenu = [this](const QPoint& point) {
        runGuarded(QStringLiteral("Score"), [&] { showScoreContextMenu(point); });
    };
    scorePage->onMixTableActivated = [this](int track, int bar, int voice, int beat) {
        runGuarded(QStringLiteral("Mix Table"), [&] { openMixTableMarker(track, bar, voice, beat); });
    };
    scorePage->onSelectionChanged = [this] { runGuarded(QStringLiteral("Selection"), [&] { showSelectionInOverview(); }); };
    scorePage->onDragStarted = [this] { runGuarded(QStringLiteral("Score"), [&] { startDragAutoScroll(); }); };
    scorePage->onMouseReleased = [this] { runGuarded(QStringLiteral("Score"), [&] { finishMouseGesture(); }); };
    scorePage->onKey = [this](int key, Qt::KeyboardModifier flags) {
        scoreKeyPressed(key, Qt::KeyboardModifiers(flags));
    };
    // Painting and resizing come back again and again: their failures go to the status bar, not into boxes.
    scorePage->onFailure = [this](const QString& message) { showFailureInStatusBar(QStringLiteral("Score"), message); };
    scrollArea->onFailure = [this](const QString& message) { showFailureInStatusBar(QStringLiteral("Score"), message); };
    scorePage->onCursorMoved = [this] { runReportingInStatus(QStringLiteral("Cursor"), [&] { cursorMoved(); }); };
    // Sets only the pace, about 33 scroll steps a second; the timer is not started here.
    autoScrollTimer.setInterval(30);
    QObject::connect(&autoScrollTimer, &QTimer::timeout, this,
                     [this] { runGuarded(QStringLiteral("Scroll"), [&] { dragAutoScroll(); }); });
    undoStack.onChanged = [this] { runGuarded(QStringLiteral("Undo"), [&] { undoStackChanged(); }); };
    scrollArea->onZoomSteps = [this](int steps) { runGuarded(QStringLiteral("Zoom"), [&] { stepZoom(steps); }); };
    viewportFitTimer = new QTimer(this);
    viewportFitTimer->setSingleShot(true);
    viewportFitTimer->setInterval(35);
    QObject::connect(viewportFitTimer, &QTimer::timeout, this,
                     [this] { runGuarded(QStringLiteral("Layout"), [&] { fitPageToViewport(); }); });
    // Each resize starts the 35 ms wait again: resizes at 0, 20 and 40 ms cause one fit at 75 ms
    // instead of three, so dragging the window's edge does not fit the page at every step.
    scrollArea->onViewportResized = [timer = viewportFitTimer] {
        if (timer)
            timer->start();
    };
}

// Nests the views from the inside out: gutter and scroll area form the workspace, workspace and
// piano roll share the stacked editorViews, this is the centre of toolbarHost, and the splitter
// puts toolbarHost above the lower track pane. Widgets made without a parent get one when they are
// added to their container.
void MainWindow::buildViews()
{
    scrollArea->verticalScrollBar()->setObjectName(QStringLiteral("ScoreVerticalScrollBar"));
    scrollArea->horizontalScrollBar()->setObjectName(QStringLiteral("ScoreHorizontalScrollBar"));
    for (QScrollBar* bar : {scrollArea->verticalScrollBar(), scrollArea->horizontalScrollBar()})
        ScoreScrollStyle::install(bar);
    auto* corner = new QWidget(scrollArea);
    corner->setObjectName(QStringLiteral("ScoreScrollCorner"));
    corner->setAutoFillBackground(true);
    scrollArea->setCornerWidget(corner);
    scrollArea->setWidget(scorePage);
    // Of the score area's parts only the page takes the focus, so a click on a scroll bar does not
    // take the keyboard away from the score.
    scrollArea->setFocusPolicy(Qt::NoFocus);
    scrollArea->verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    scrollArea->horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
    scorePage->setFocusPolicy(Qt::StrongFocus);
    scrollArea->setAlignment(Qt::AlignHCenter);
    // The page keeps the size it gives itself and is scrolled, rather than being stretched to the
    // viewport.
    scrollArea->setWidgetResizable(false);
    scorePage->relayout(false);

    buildTrackPane();

    auto* workspace = new QWidget(toolbarHost);
    workspace->setObjectName(QStringLiteral("ScoreWorkspace"));
    auto* workspaceLayout = new QHBoxLayout(workspace);
    workspaceLayout->setContentsMargins(0, 0, 0, 0);
    workspaceLayout->setSpacing(0);
    trackLabelGutter = new TrackLabelGutter(scorePage, scrollArea, workspace);
    trackLabelGutter->onTrackClicked = [this](int track) {
        runGuarded(QStringLiteral("Track"), [&] { selectTrackFromGutter(track); });
    };
    trackLabelGutter->hide();
    workspaceLayout->addWidget(trackLabelGutter, 0);
    workspaceLayout->addWidget(scrollArea, 1);
    // The gutter is the connection's context object, so Qt drops the connection when the gutter is
    // destroyed and the plain pointer cannot dangle. The page's callback below has no such
    // context, which is why it holds a QPointer and tests it.
    QObject::connect(scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, trackLabelGutter,
                     [gutter = trackLabelGutter] { gutter->update(); });
    scorePage->onLayoutChanged = [gutter = QPointer<TrackLabelGutter>(trackLabelGutter)] {
        if (gutter) {
            gutter->updateWidth();
            gutter->update();
        }
    };

    editorViews = new QStackedWidget(toolbarHost);
    editorViews->setObjectName(QStringLiteral("EditorViews"));
    // Added first, the workspace has index 0 in the stack and the piano roll index 1; the order
    // must stay, since setCurrentIndex(0) below selects the score.
    editorViews->addWidget(workspace);
    pianoRoll = new PianoRollView(nullptr, 0, 0, editorViews);
    wirePianoRoll();
    editorViews->addWidget(pianoRoll);
    editorViews->setCurrentIndex(0);
    toolbarHost->setCentralWidget(editorViews);

    createInstrumentPanels();
    // Taken after the instrument panels exist, so that they are part of the default, and before
    // build() restores the stored layout over it. The 0 is a version number: restoreState()
    // refuses the data unless it is given the same one.
    defaultToolbarLayout = toolbarHost->saveState(0);
    toolbarHost->setObjectName(QStringLiteral("ScoreToolbarHost"));

    auto* lowerPane = new QWidget;
    lowerPane->setObjectName(QStringLiteral("LowerTrackPane"));
    auto* lowerLayout = new QHBoxLayout(lowerPane);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(0);
    lowerLayout->addWidget(trackListColumn, 0);
    lowerLayout->addWidget(trackOverview, 1);

    auto* splitter = new ScorePaneSplitter(Qt::Vertical);
    splitter->fit = [this] { runGuarded(QStringLiteral("Layout"), [this] { fitLowerPane(); }); };
    paneSplitter = splitter;
    paneSplitter->setObjectName(QStringLiteral("ScorePaneSplitter"));
    paneSplitter->setHandleWidth(8);
    paneSplitter->setChildrenCollapsible(false);
    paneSplitter->addWidget(toolbarHost);
    paneSplitter->addWidget(lowerPane);
    // Extra height from enlarging the window goes to the score, while the lower pane keeps its
    // own.
    paneSplitter->setStretchFactor(0, 1);
    paneSplitter->setStretchFactor(1, 0);
    // QSplitter treats these as proportions when they do not add up to its real height, so the
    // score starts with about 79 percent.
    paneSplitter->setSizes({655, 175});
    // A splitter creates its handles as panes are added, so naming them has to wait until both are
    // in.
    splitter->nameHandles();
    setCentralWidget(paneSplitter);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // While a save is running the window refuses to close and says why, without asking anything.
    if (saving) {
        event->ignore();
        statusBar()->showMessage(QStringLiteral("Saving GP5 score"));
        return;
    }
    // Starts as false so that an exception in the prompt, which runGuarded reports and swallows,
    // leaves the window open. The function handed to the prompt calls close(), which comes back
    // through this handler and its checks.
    bool accept = false;
    runGuarded(QStringLiteral("Close"), [&] { accept = promptSaveChanges([this] { close(); }); });
    if (accept)
        ToolbarDockHost::closeEvent(event);
    else
        event->ignore();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Every event of the program passes here: nothing may escape, and a failure is shown where it cannot repeat
    // into a stream of boxes.
    try {
        // The wheel is looked at only when the digit filter has not taken the event. Returning
        // true ends the event's delivery; after a failure it goes on to its receiver as usual.
        if (filterDigitKey(watched, event) || routeWheel(watched, event))
            return true;
    } catch (const std::exception& error) {
        showFailureInStatusBar(QStringLiteral("Keyboard and wheel"), QString::fromUtf8(error.what()));
    }
    return QObject::eventFilter(watched, event);
}

void MainWindow::focusEditingView()
{
    // An open modal dialog keeps the keyboard.
    if (QApplication::activeModalWidget() != nullptr)
        return;
    if (preferences.layout == QLatin1String("PianoRoll") && pianoRoll != nullptr) {
        pianoRoll->focusCanvas();
        return;
    }
    if (scorePage != nullptr && !scorePage->hasFocus())
        scorePage->setFocus(Qt::OtherFocusReason);
}

// Replaces all five dialog functions, so that none of them waits for a user: both kinds of message
// go to report, unsaved changes are discarded, the file choice comes back empty and a failed save
// declines the offered way out.
void MainWindow::reportMessagesTo(std::function<void(const QString& title, const QString& text)> report)
{
    showInformation = report;
    showWarning = report;
    askSaveChanges = [](const QString&) { return tesk::newScore::Answer::Discard; };
    chooseScoreFile = [](bool, const QString&) { return QString(); };
    askSaveFailure = [report](const QString& message, const QString& detail, tesk::scoreFiles::SaveFailureOffer) {
        report(QStringLiteral("Save failed"), detail.isEmpty() ? message : message + QLatin1Char('\n') + detail);
        return false;
    };
}

// Returns normally after a failure, so a caller that needs the outcome has to record it inside the
// action, as closeEvent does with accept. Only exceptions derived from std::exception are caught;
// others pass through.
void MainWindow::runGuarded(const QString& title, const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        showFailure(title, tesk::failureText(error));
    }
}

void MainWindow::showFailure(const QString& title, const QString& message)
{
    // Stays empty while showWarning is unset, and reportFailure then gets the message without a
    // means to show it. The lambda refers to title by reference and must not be kept beyond this
    // call.
    std::function<void(const QString&)> show;
    if (showWarning)
        show = [&](const QString& text) { showWarning(title, text); };
    tesk::reportFailure(show, title.toUtf8().constData(), message);
}

void MainWindow::showFailureInStatusBar(const QString& title, const QString& message)
{
    // Given without a timeout, the message stays until another replaces it or it is cleared, and
    // repeated failures overwrite each other.
    statusBar()->showMessage(title + QStringLiteral(": ") + message);
}
