// The window's drum-pad panel: its toolbar, the sixteen pad actions, the pads' share of the panel refresh, and the
// pad click that enters or removes a drum note at the cursor.
#include <QAction>
#include <QPointer>
#include <QSettings>
#include <QToolBar>

#include <exception>

#include "model/score.h"
#include "panels/instrument_toolbar.h"
#include "panels/percussion_click.h"
#include "panels/percussion_pad_actions.h"
#include "panels/percussion_pads.h"
#include "view/beep.h"
#include "view/score_page.h"
#include "window/interface/toolbar_dock.h"
#include "window/main_window.h"

// Builds the drum pads and turns pad clicks and pad shortcuts into edits of the score. Both routes
// meet in clickPercussionNote: a click arrives with its note and string, while a shortcut arrives
// as an index that playPercussionPad looks up first. The panel pointers are tested for null before
// use, so a refresh or shortcut that comes before createPercussion does nothing.
void MainWindow::createPercussion()
{
    auto* toolbar = new InstrumentToolbar(QStringLiteral("Drum Machine"), toolbarHost);
    toolbar->setObjectName(QStringLiteral("Toolbar_Percussion"));
    percussionPads = new tesk::panels::PercussionPads(
        settingsPath, [this](QDialog& dialog) { return modalRunner.run(dialog); }, toolbar);
    percussionPads->padClicked = [this](int note, int string) { clickPercussionNote(note, string); };
    toolbar->addWidget(percussionPads);
    percussionToolbar = toolbar;
    dockInstrumentToolbar(toolbar, QStringLiteral("View_DrumMachine"), QStringLiteral("Percussion"),
                          [this] { updatePercussionPanel(); });
    toolbar->setFit([toolbar, pads = percussionPads] {
        // The toolbar follows the pads' height: pads 120 pixels high give a bar of 126.
        toolbar->setFixedHeight(pads->height() + 6);
        fitToolbarWidth(*toolbar);
    });

    const QSettings settings(settingsPath, QSettings::IniFormat);
    const QList<QAction*> padActions = tesk::panels::percussionPadActions(*this, settings);
    for (int index = 0; index < padActions.size(); ++index) {
        QAction* action = padActions[index];
        // Filed under its object name, the action can be found by the preferences' apply callback,
        // which sets shortcuts by that id.
        actions.insert(action->objectName(), action);
        // The index is captured by value because the loop variable is gone when the action fires.
        QObject::connect(action, &QAction::triggered, this, [this, index] {
            runGuarded(QStringLiteral("Drum Machine"), [&] { playPercussionPad(index); });
        });
    }
}

void MainWindow::updatePercussionPanel()
{
    if (percussionPads == nullptr || percussionToolbar == nullptr || !percussionToolbar->isVisibleTo(this)
        || score == nullptr || score->tracks.empty())
        return;
    percussionPads->setEnabled(!loading && !saving);
    percussionPads->setLitNotes(tesk::panels::litDrumNotes(*score, panelPoint()));
}

void MainWindow::clickPercussionNote(int note, int string)
{
    tesk::panels::PercussionClick result = tesk::panels::PercussionClick::Ignored;
    try {
        result = tesk::panels::clickPercussionNote(edits(), note, string);
    } catch (const std::exception&) {
        // The click changed nothing: the commit refused before anything was stored.
        tesk::beep();
        // Refused is not Ignored, so focus and panels are still refreshed below.
        result = tesk::panels::PercussionClick::Refused;
    }
    if (result == tesk::panels::PercussionClick::Ignored)
        return;
    // Kept outside the try block above, so that a failing refresh is not mistaken for a refused
    // click.
    runGuarded(QStringLiteral("Drum Machine"), [&] {
        focusEditingView();
        updateInstrumentPanels();
    });
}

// Loading and saving are tested directly because updatePercussionPanel leaves the pads' enabled
// state alone while the toolbar is hidden.
void MainWindow::playPercussionPad(int index)
{
    // Shortcuts play the pads whether or not the toolbar shows, but never while the pads would refuse a click.
    if (percussionPads == nullptr || !percussionPads->isEnabled() || loading || saving || player.running()
        || scorePage->playbackTick >= 0)
        return;
    const tesk::panels::PercussionPadAssignment pad = percussionPads->assignment(index);
    clickPercussionNote(pad.note, pad.string);
}

std::function<std::optional<int>(int drumNote)> MainWindow::padStrings() const
{
    // The QPointer turns null when the pads are destroyed, so a function that outlives them
    // returns no string.
    return [pads = QPointer<tesk::panels::PercussionPads>(percussionPads)](int note) -> std::optional<int> {
        return pads != nullptr ? pads->preferredString(note) : std::nullopt;
    };
}
