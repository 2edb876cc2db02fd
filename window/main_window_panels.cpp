// The window's places for the instrument panels and the live MIDI input: the three panel toolbars (each only a
// note that the panel is not available yet), their anchoring and remembered visibility, and the input's timers.
#include <QAction>
#include <QSettings>
#include <QToolBar>

#include "window/main_window.h"

namespace {

// The three names are keys as they stand: objectName indexes toolbars, command looks up the
// action, and settingsGroup gets "/Visible" appended. A copy of the struct holds pointers to
// string literals, so the handlers that capture one can outlive the loop.
struct PanelPlace {
    const char* title;
    const char* objectName;
    const char* settingsGroup;
    const char* command;
};

// The order is shared with panelSlots in createInstrumentPanels() and panels in
// restorePanelVisibility(), which pair entries by index. A new row needs an entry at the same
// place in both.
constexpr PanelPlace panelPlaces[] = {
    {"Keyboard", "Toolbar_Keyboard", "Keyboard", "View_Keyboard"},
    {"Fretboard", "Toolbar_Fretboard", "Fretboard", "View_Fretboard"},
    {"Drum Machine", "Toolbar_Percussion", "Percussion", "View_DrumMachine"},
};

}

void MainWindow::createInstrumentPanels()
{
    QToolBar** panelSlots[] = {&keyboardToolbar, &fretboardToolbar, &percussionToolbar};
    for (std::size_t i = 0; i < std::size(panelPlaces); ++i) {
        const PanelPlace& place = panelPlaces[i];
        QToolBar* toolbar = tesk::placeholders::instrumentToolbar(QLatin1String(place.title),
                                                                  QLatin1String(place.objectName), toolbarHost);
        toolbars.insert(toolbar->objectName(), toolbar);
        toolbarHost->addToolBarBreak(Qt::TopToolBarArea);
        toolbarHost->addToolBar(Qt::TopToolBarArea, toolbar);
        toolbarHost->registerToolBar(toolbar);
        toolbar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
        // Hiding comes before the connection below, so this first hide does not reach the handler
        // and cannot be stored.
        toolbar->hide();
        *panelSlots[i] = toolbar;
        // The panel's command shows its state, and the state is remembered once the window is on screen.
        QObject::connect(toolbar, &QToolBar::visibilityChanged, this, [this, place](bool visible) {
            if (QAction* action = actions.value(QLatin1String(place.command)))
                action->setChecked(visible);
            // Until restorePanelVisibility() has finished, changes update the action but not the
            // settings. The second test keeps a panel that goes away with a hidden window from
            // being stored as closed.
            if (!panelStateReady || !isVisible())
                return;
            QSettings settings(settingsPath, QSettings::IniFormat);
            settings.setValue(QLatin1String(place.settingsGroup) + QStringLiteral("/Visible"), visible);
        });
    }
}

void MainWindow::anchorInstrumentToolbars()
{
    // Once per setting, an older layout that left a panel elsewhere gets it moved into the top area.
    const std::pair<const char*, QToolBar*> anchored[] = {{"Keyboard/TopAnchor", keyboardToolbar},
                                                          {"Fretboard/TopAnchor", fretboardToolbar}};
    for (const auto& [key, toolbar] : anchored) {
        QSettings settings(settingsPath, QSettings::IniFormat);
        // A toolbar that does not exist leaves its key unset, so the move is tried again on a
        // later call.
        if (toolbar == nullptr || settings.value(QLatin1String(key), false).toBool())
            continue;
        if (toolbarHost->toolBarArea(toolbar) != Qt::TopToolBarArea) {
            toolbarHost->removeToolBar(toolbar);
            // The break goes in first, so the toolbar starts a line of its own instead of joining
            // the last one.
            toolbarHost->addToolBarBreak(Qt::TopToolBarArea);
            toolbarHost->addToolBar(Qt::TopToolBarArea, toolbar);
        }
        // The key is set even when the toolbar was already at the top, so a later move to the
        // bottom by the user is left alone.
        settings.setValue(QLatin1String(key), true);
        // The layout is stored along with the key. Otherwise the old position could come back from
        // the saved state while the key says the move is done.
        settings.setValue(QStringLiteral("Toolbars/UnifiedLayout"), toolbarHost->saveState(0));
    }
}

void MainWindow::restorePanelVisibility()
{
    const QSettings settings(settingsPath, QSettings::IniFormat);
    QToolBar* panels[] = {keyboardToolbar, fretboardToolbar, percussionToolbar};
    for (std::size_t i = 0; i < std::size(panelPlaces); ++i)
        if (panels[i] != nullptr)
            panels[i]->setVisible(
                settings.value(QLatin1String(panelPlaces[i].settingsGroup) + QStringLiteral("/Visible"), false).toBool());
    // This comes after the loop, so signals sent by setVisible() above do not write the settings
    // just read.
    panelStateReady = true;
}

void MainWindow::startMidiInputTimers()
{
    // The gather timer is only prepared here, while the poll timer starts at once and fires about
    // every 10 ms.
    midiInputGatherTimer.setSingleShot(true);
    QObject::connect(&midiInputGatherTimer, &QTimer::timeout, this, [this] { tryFlushMidiInput(); });
    QObject::connect(&midiInputPollTimer, &QTimer::timeout, this, [this] { pollMidiInput(); });
    midiInputPollTimer.start(10);
}

void MainWindow::stopMidiInput()
{
    // The timers stop before the input closes, so no poll or flush follows from them, and a
    // half-gathered chord is dropped.
    midiInputPollTimer.stop();
    midiInputGatherTimer.stop();
    midiInput.close();
    midiInputName.clear();
    gatheredChord = {};
}
