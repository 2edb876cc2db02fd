// The window's keyboard and fretboard panels: their toolbars, anchoring and remembered visibility, the shared
// display mode and its settings, the refresh from the point shown, and the clicks that enter or remove notes; and
// the live MIDI input's timers.
#include <QAction>
#include <QSettings>
#include <QToolBar>

#include <algorithm>

#include "editing/document_access.h"
#include "editing/measure_commit.h"
#include "model/score.h"
#include "panels/displayed_notes.h"
#include "panels/fretboard.h"
#include "panels/instrument_toolbar.h"
#include "panels/keyboard_display.h"
#include "panels/panel_clicks.h"
#include "panels/panel_holders.h"
#include "panels/piano_keyboard.h"
#include "pianoroll/piano_roll_view.h"
#include "scales/scale_library.h"
#include "tools/scale_detection.h"
#include "view/beep.h"
#include "view/score_page.h"
#include "window/interface/toolbar_dock.h"
#include "window/main_window.h"

namespace {

// The library index of a scale name; 0 when none is named so.
int libraryScaleIndex(const QString& name)
{
    return tesk::scaleLibrary::indexOf(name);
}

}

const tesk::keyboard::ScaleTable& MainWindow::panelScales() const
{
    return tesk::keyboard::scales();
}

void MainWindow::createInstrumentPanels()
{
    // The keyboard comes first: it reads the stored display mode, which createFretboard hands to
    // its own panel.
    createKeyboard();
    createFretboard();
    createPercussion();
}

namespace {

// A panel's title says the pitch frame of a track shown transposed.
QString framedTitle(const QString& panel, int transposition)
{
    return transposition == 0 ? panel : panel + QStringLiteral(" — ") + tesk::editing::pitchFrameText(transposition);
}

}

// Gives the toolbar a row of its own in the top area and ties its visibility to the command's
// check mark, the panel's refresh and the stored setting. The object name must be set before the
// call, because it is the key in toolbars.
void MainWindow::dockInstrumentToolbar(QToolBar* toolbar, const QString& command, const QString& settingsGroup,
                                       std::function<void()> refreshWhenShown)
{
    toolbars.insert(toolbar->objectName(), toolbar);
    toolbarHost->addToolBarBreak(Qt::TopToolBarArea);
    toolbarHost->addToolBar(Qt::TopToolBarArea, toolbar);
    toolbarHost->registerToolBar(toolbar);
    toolbar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    // Hidden before the handler is connected, so this first hide does not reach it.
    toolbar->hide();
    QObject::connect(toolbar, &QToolBar::visibilityChanged, this,
                     [this, toolbar, command, settingsGroup, refresh = std::move(refreshWhenShown)](bool visible) {
                         runGuarded(QStringLiteral("Panels"), [&] {
                             // The panel's row in the dock is as tall as the toolbar was fixed to, never trimmed to
                             // what its layout alone asks for.
                             if (visible && toolbar->minimumHeight() != toolbar->maximumHeight())
                                 toolbar->setMinimumHeight(toolbar->maximumHeight());
                             if (QAction* action = actions.value(command))
                                 action->setChecked(visible);
                             // Hidden panels are skipped by the regular updates, so a panel has to
                             // catch up when it appears.
                             if (visible && refresh)
                                 refresh();
                             // Hiding the window hides its toolbars too; only the user's choice is remembered.
                             if (!panelStateReady || !isVisible())
                                 return;
                             {
                                 // The inner block ends the settings object, which writes its
                                 // changes out, before layoutChanged runs.
                                 QSettings settings(settingsPath, QSettings::IniFormat);
                                 settings.setValue(settingsGroup + QStringLiteral("/Visible"), visible);
                             }
                             if (toolbarHost->layoutChanged)
                                 toolbarHost->layoutChanged();
                         });
                     });
}

void MainWindow::createKeyboard()
{
    const tesk::keyboard::ScaleTable& scales = panelScales();
    const QSettings settings(settingsPath, QSettings::IniFormat);
    // The stored mode and scale become the window's shared fields, from which panelPoint later
    // feeds the panels.
    const tesk::panels::KeyboardDisplay display = tesk::panels::readKeyboardDisplay(
        settings, static_cast<int>(scales.size()), libraryScaleIndex);
    keyboardMode = display.mode;
    keyboardScaleRoot = display.scaleRoot;
    keyboardScaleType = display.scaleIndex;

    auto* toolbar = new InstrumentToolbar(QStringLiteral("Keyboard"), toolbarHost);
    toolbar->setObjectName(QStringLiteral("Toolbar_Keyboard"));
    keyboardPanel = new KeyboardPanel(keyboardMode);
    keyboardPanel->modeChosen = [this](int mode) {
        runGuarded(QStringLiteral("Keyboard"), [&] { chooseKeyboardMode(mode, false); });
    };
    keyboardPanel->scalesClicked = [this] { showKeyboardScales(); };
    keyboardPanel->keyboard->keyClicked = [this](int key) { clickKeyboardNote(key); };
    toolbar->addWidget(keyboardPanel);
    keyboardToolbar = toolbar;
    dockInstrumentToolbar(toolbar, QStringLiteral("View_Keyboard"), QStringLiteral("Keyboard"),
                          [this] { updateInstrumentPanels(); });
    // Sets the minimum and maximum height alike, the state the visibility handler restores if the
    // minimum has changed since.
    toolbar->setFixedHeight(70);
    toolbar->setFit([this] { fitKeyboardToolbar(); });
}

void MainWindow::createFretboard()
{
    auto* toolbar = new InstrumentToolbar(QStringLiteral("Fretboard"), toolbarHost);
    toolbar->setObjectName(QStringLiteral("Toolbar_Fretboard"));
    fretboardPanel = new FretboardPanel(keyboardMode);
    fretboardPanel->modeChosen = [this](int mode) {
        runGuarded(QStringLiteral("Fretboard"), [&] { chooseKeyboardMode(mode, true); });
    };
    fretboardPanel->scalesClicked = [this] { showKeyboardScales(); };
    fretboardPanel->fretboard->positionClicked = [this](int string, int fret) { clickFretboardNote(string, fret); };
    toolbar->addWidget(fretboardPanel);
    fretboardToolbar = toolbar;
    dockInstrumentToolbar(toolbar, QStringLiteral("View_Fretboard"), QStringLiteral("Fretboard"),
                          [this] { syncFretboardPanel(); });
    // The height follows the fretboard, with 6 pixels added: a fretboard of 120 gives a toolbar of
    // 126. syncFretboardPanel uses the same sum, so the two must change together.
    toolbar->setFit([toolbar, panel = fretboardPanel] {
        toolbar->setFixedHeight(panel->fretboard->height() + 6);
        fitToolbarWidth(*toolbar);
    });
}

void MainWindow::fitKeyboardToolbar()
{
    // chooseKeyboardMode calls this without a check of its own, so missing panels are handled
    // here.
    if (keyboardPanel == nullptr || keyboardToolbar == nullptr)
        return;
    keyboardPanel->fitWidths();
    fitToolbarWidth(*keyboardToolbar);
}

void MainWindow::saveKeyboardSettings()
{
    QSettings settings(settingsPath, QSettings::IniFormat);
    // The braces fill the display's fields by position: mode, root, scale index.
    tesk::panels::writeKeyboardDisplay(settings, {keyboardMode, keyboardScaleRoot, keyboardScaleType});
}

void MainWindow::chooseKeyboardMode(int mode, bool fromFretboard)
{
    // One mode serves both panels. It passes through readableMode first, and that result is what
    // gets shown and saved.
    keyboardMode = tesk::panels::readableMode(mode);
    if (keyboardPanel != nullptr)
        keyboardPanel->showMode(keyboardMode);
    if (fromFretboard && fretboardPanel != nullptr)
        fretboardPanel->showMode(keyboardMode);
    fitKeyboardToolbar();
    saveKeyboardSettings();
    // Comes after the mode is stored, because panelPoint reads keyboardMode for the refresh.
    updateInstrumentPanels();
}

void MainWindow::showKeyboardScales()
{
    if (loading || saving)
        return;
    // Opens the scales through the command's normal dispatch, with the action's own text as title,
    // or "Scales" when there is no such action.
    QAction* scales = actions.value(QStringLiteral("Tools_Scales"));
    dispatch(QStringLiteral("Tools_Scales"), scales != nullptr ? scales->text() : QStringLiteral("Scales"));
}

// Collects the place and display settings the panels are drawn from. The score must not be null;
// updateInstrumentPanels and syncFretboardPanel check that before they call.
tesk::panels::PanelPoint MainWindow::panelPoint() const
{
    tesk::panels::PanelPoint point;
    // The inner max keeps the upper limit at 0 for a score without tracks, so the clamp stays
    // valid.
    point.track = std::clamp(scorePage->currentTrack, 0, std::max(static_cast<int>(score->tracks.size()) - 1, 0));
    point.playing = player.running();
    // During playback the player's tick is mapped back to a tick of the score; otherwise the
    // cursor's tick counts, or 0 while the page has no score.
    point.tick = point.playing ? playbackTimeline.scoreTick(player.playedTick())
                 : scorePage->score != nullptr ? scorePage->cursorTick()
                                                : 0;
    point.mode = keyboardMode;
    point.scaleRoot = keyboardScaleRoot;
    point.scaleIndex = keyboardScaleType;
    point.transposition = scoreTransposition(point.track);
    return point;
}

void MainWindow::updateInstrumentPanels()
{
    // These two run before the score is checked here; syncFretboardPanel makes its own checks, as
    // it is also called alone when the fretboard appears.
    updatePercussionPanel();
    syncFretboardPanel();
    if (score == nullptr || score->tracks.empty())
        return;
    // isVisibleTo asks whether the panel would show if the window did, so the panels are kept up
    // to date while the window itself is hidden.
    const bool keyboardShown = keyboardPanel != nullptr && keyboardToolbar != nullptr
                               && keyboardToolbar->isVisibleTo(this);
    const bool pianoRollShown = pianoRoll != nullptr && pianoRoll->isVisibleTo(this);
    if (!keyboardShown && !pianoRollShown)
        return;
    // Taken once, so the piano roll and the keyboard show the same tick even while playback moves
    // on.
    const tesk::panels::PanelPoint point = panelPoint();
    if (pianoRollShown) {
        const tesk::panels::StripeChoice stripes{preferences.keyStripeOpacity, preferences.scaleStripeOpacity,
                                                 preferences.keyStripeColor, preferences.scaleStripeColor};
        tesk::panels::refreshPianoRoll(*pianoRoll, *score, point, stripes, panelScales());
    }
    if (keyboardShown) {
        tesk::panels::refreshKeyboard(*keyboardPanel->keyboard, *score, point, panelScales());
        keyboardToolbar->setWindowTitle(framedTitle(QStringLiteral("Keyboard"), point.transposition));
    }
}

void MainWindow::syncFretboardPanel()
{
    if (fretboardPanel == nullptr || fretboardToolbar == nullptr || !fretboardToolbar->isVisibleTo(this)
        || score == nullptr || score->tracks.empty())
        return;
    const tesk::panels::PanelPoint point = panelPoint();
    tesk::panels::refreshFretboard(*fretboardPanel, *score, point, panelScales());
    fretboardToolbar->setWindowTitle(framedTitle(QStringLiteral("Fretboard"), point.transposition));
    const int height = fretboardPanel->fretboard->height() + 6;
    // Set only when it differs, which spares a new layout when just the notes changed.
    if (fretboardToolbar->height() != height)
        fretboardToolbar->setFixedHeight(height);
    fitToolbarWidth(*fretboardToolbar);
}

namespace {

// Panel clicks change the score only where the editing commands may.
bool panelEditAllowed(const MainWindow& window, const ScorePage& page)
{
    // Both signs of playback must be absent: a playbackTick of 0 or more blocks edits even when
    // the player is not running.
    return window.score != nullptr && !window.loading && !window.saving && !window.player.running()
           && page.playbackTick < 0;
}

}

// A click toggles a note: a pitch found at the cursor is removed, any other is entered there.
// Entry goes through editSelection as if 0 had been typed, with pitchOverride carrying the actual
// pitch.
void MainWindow::clickKeyboardNote(int pitch)
{
    if (!panelEditAllowed(*this, *scorePage) || score->tracks.empty())
        return;
    // The pitch override holds for this one key only, whatever becomes of it.
    struct Reset {
        MainWindow& window;
        ~Reset() { window.pitchOverride = window.pendingFretDigit = -1; }
    } reset{*this};
    try {
        scorePage->clearSelection();
        scorePage->cursorInNotation = false;
        scorePage->update();
        const Selection cursor = tesk::editing::pageCursor(*scorePage);
        const tesk::Track& track = score->tracks.at(static_cast<std::size_t>(cursor.track));
        const int transposition = scoreTransposition(cursor.track);
        // Works on a copy of the measure; the document takes the change only through
        // commitSingleMeasure.
        tesk::Json after = tesk::editing::measureAt(score->document, cursor.track, cursor.bar);
        if (tesk::panels::removeKeyboardPitch(after, cursor.voice, scorePage->cursorTick(), track, pitch,
                                              transposition)) {
            commitSingleMeasure(QStringLiteral("Delete piano note"), cursor.track, cursor.bar, std::move(after),
                                cursor, true);
            focusEditingView();
        } else {
            // The key clicked is in the track's shown pitch frame, so the transposition is taken
            // off: with 2, key 60 is entered as 58. A percussion track takes the key's number as
            // it is.
            pitchOverride = track.isPercussionTrack ? pitch : pitch - transposition;
            pendingFretDigit = -1;
            editSelection(Qt::Key_0, Qt::NoModifier);
        }
    } catch (const std::exception&) {
        // A refused edit is answered with a beep, and the refresh below still runs, so the panels
        // show the score as it now stands.
        tesk::beep();
    }
    runGuarded(QStringLiteral("Keyboard"), [&] { updateInstrumentPanels(); });
}

void MainWindow::clickFretboardNote(int string, int fret)
{
    if (!panelEditAllowed(*this, *scorePage) || score->tracks.empty())
        return;
    const int current = std::clamp(scorePage->currentTrack, 0, static_cast<int>(score->tracks.size()) - 1);
    // Percussion tracks take no notes from the fretboard, so the click ends before the cursor or
    // selection is touched.
    if (score->tracks[static_cast<std::size_t>(current)].isPercussionTrack)
        return;
    // Clears the forced fret on every way out, exceptions included, so that it cannot leak into a
    // later keystroke. As a local of the whole function it does so after the final refresh.
    struct Reset {
        MainWindow& window;
        ~Reset() { window.forcedFret = window.pendingFretDigit = -1; }
    } reset{*this};
    try {
        scorePage->clearSelection();
        scorePage->cursorInNotation = false;
        scorePage->update();
        // The clicked string becomes the cursor's string before the cursor is read and the edit is
        // sent, so both refer to that string.
        scorePage->cursorString = string;
        pendingFretDigit = -1;
        const Selection cursor = tesk::editing::pageCursor(*scorePage);
        const tesk::Json& measure = tesk::editing::measureAt(score->document, cursor.track, cursor.bar);
        const bool sounding = tesk::panels::beatHasPosition(measure, cursor.voice, cursor.beat, string, fret,
                                                            tesk::keyboard::capoOnString(score->tracks[std::size_t(current)], string));
        forcedFret = fret;
        // A position already sounding in the beat is deleted; otherwise 0 is sent as the key and
        // forcedFret supplies the fret.
        editSelection(sounding ? Qt::Key_Delete : Qt::Key_0, Qt::NoModifier);
    } catch (const std::exception&) {
        tesk::beep();
    }
    runGuarded(QStringLiteral("Fretboard"), [&] {
        focusEditingView();
        updateInstrumentPanels();
    });
}

void MainWindow::anchorInstrumentToolbars()
{
    // Once per setting, an older layout that left a panel elsewhere gets it moved into the top area.
    const std::pair<const char*, QToolBar*> anchored[] = {{"Keyboard/TopAnchor", keyboardToolbar},
                                                          {"Fretboard/TopAnchor", fretboardToolbar}};
    for (const auto& [key, toolbar] : anchored) {
        QSettings settings(settingsPath, QSettings::IniFormat);
        // Once the setting is true the panel is left alone, so a place the user gives it later is
        // kept.
        if (toolbar == nullptr || settings.value(QLatin1String(key), false).toBool())
            continue;
        if (toolbarHost->toolBarArea(toolbar) != Qt::TopToolBarArea) {
            toolbarHost->removeToolBar(toolbar);
            toolbarHost->addToolBarBreak(Qt::TopToolBarArea);
            toolbarHost->addToolBar(Qt::TopToolBarArea, toolbar);
        }
        // Set even when the toolbar was already at the top, so the check is not repeated at the
        // next start.
        settings.setValue(QLatin1String(key), true);
        // The layout is saved again at once; otherwise the stored state would still hold the old
        // place.
        settings.setValue(QStringLiteral("Toolbars/UnifiedLayout"), toolbarHost->saveState(0));
    }
}

void MainWindow::restorePanelVisibility()
{
    const QSettings settings(settingsPath, QSettings::IniFormat);
    const std::pair<QToolBar*, const char*> panels[] = {{keyboardToolbar, "Keyboard/Visible"},
                                                        {fretboardToolbar, "Fretboard/Visible"},
                                                        {percussionToolbar, "Percussion/Visible"}};
    // A panel without a stored choice starts hidden.
    for (const auto& [toolbar, key] : panels)
        if (toolbar != nullptr)
            toolbar->setVisible(settings.value(QLatin1String(key), false).toBool());
    // Set last: until then the visibility handler writes nothing, so restoring the panels does not
    // overwrite the stored choices.
    panelStateReady = true;
}

// Call this once, as each further call would connect the handlers a second time. The two timers
// work in sequence: the poll takes messages in and restarts the gather timer, whose timeout writes
// the chord.
void MainWindow::startMidiInputTimers()
{
    // Single-shot, so that one pause leads to one flush.
    midiInputGatherTimer.setSingleShot(true);
    QObject::connect(&midiInputGatherTimer, &QTimer::timeout, this, [this] { tryFlushMidiInput(); });
    QObject::connect(&midiInputPollTimer, &QTimer::timeout, this, [this] { pollMidiInput(); });
    midiInputPollTimer.start(10);
}

void MainWindow::stopMidiInput()
{
    // Both timers stop before the device closes, so nothing is polled or written afterwards, and
    // notes still being gathered are dropped. The cleared name lets syncMidiInput see the device
    // as not open.
    midiInputPollTimer.stop();
    midiInputGatherTimer.stop();
    midiInput.close();
    midiInputName.clear();
    gatheredChord = {};
}
