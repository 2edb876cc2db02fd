// "Settings_Open": the preferences dialog over the window's record, applied live, and the refresh of what a change
// of preferences touches.
#include "window/main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QTableWidget>

#include "app/preference_changes.h"
#include "dialogs/preferences/preferences_dialog.h"
#include "pianoroll/piano_roll_canvas.h"
#include "pianoroll/piano_roll_view.h"
#include "view/score_page.h"
#include "window/tracks/track_list.h"

// Collects the output names, wires the dialog to the window's callbacks and runs it. On acceptance
// the result replaces the window's record, and applyPreferenceChanges compares it with the record
// held before.
void MainWindow::showPreferences()
{
    // The update check may have written its own choice into the file since the window read it.
    preferences.checkUpdates = Preferences::load(settingsPath, assetsDirectory).checkUpdates;

    QList<QString> outputNames;
    // An entry with a negative id is the one for no output, so its text is not offered as a device
    // name; id 0 is a real device and stays in.
    if (interface.outputCombo != nullptr)
        for (int i = 0; i < interface.outputCombo->count(); ++i)
            if (interface.outputCombo->itemData(i).toInt() >= 0)
                outputNames << interface.outputCombo->itemText(i);

    PreferencesDialog dialog(preferences, settingsPath, outputNames, assetsDirectory, this);
    dialog.addShortcuts(actions);
    dialog.runner = &modalRunner;
    dialog.showWarning = [this](const QString& title, const QString& text) { showWarning(title, text); };
    dialog.showInformation = [this](const QString& title, const QString& text) { showInformation(title, text); };
    // Both lambdas refer to the local dialog and read it when they are called, so they see its
    // state at that moment and must not be used after this method returns.
    const PreferenceCallbacks callbacks =
        preferenceCallbacks([&dialog] { return dialog.result; }, [&dialog] { return dialog.editedShortcuts(); });
    dialog.applyCallback = callbacks.apply;
    dialog.revertCallback = callbacks.revert;
    dialog.checkForUpdatesCallback = callbacks.checkForUpdates;
    dialog.auditionClickCallback = callbacks.auditionMetronome;
    dialog.auditionOutputCallback = callbacks.auditionOutput;
    // The sample buttons are found by their object names, and the test is made once, before the
    // dialog opens.
    if (player.running()) {
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
            if (button->objectName().startsWith(QLatin1String("AudioSample"))) {
                button->setEnabled(false);
                button->setToolTip(QStringLiteral("Stop playback to audition this MIDI output."));
            }
        }
    }

    const int answer = modalRunner.run(dialog);
    if (answer == QDialog::Accepted) {
        // The copy must be taken before the assignment, or there would be no old record left to
        // compare with.
        const Preferences before = preferences;
        preferences = dialog.result;
        // applyPreferenceChanges hands on neither the undo limit nor the shortcuts, so both are
        // set here. An edited shortcut whose id has no action is skipped.
        undoStack.setMemoryLimitMiB(preferences.undoCacheMiB);
        for (const auto& [id, keys] : dialog.editedShortcuts())
            if (QAction* action = actions.value(id))
                action->setShortcut(keys);
        applyPreferenceChanges(before);
    }
    // Runs after a cancelled dialog too, so a sample started in it does not sound on.
    if (!player.running())
        previewPlayer.stop();
}

// Expects preferences to hold the new record already. A full refresh reapplies the whole view and
// returns; otherwise each flag is tested on its own, and several may apply to one change.
void MainWindow::applyPreferenceChanges(const Preferences& previous)
{
    const tesk::preferenceChanges::Refresh refresh = tesk::preferenceChanges::refreshFor(previous, preferences);
    if (refresh.full) {
        applyViewPreferences();
        updateInstrumentPanels();
        return;
    }
    if (pianoRoll != nullptr && refresh.pianoRollPreferences) {
        pianoRoll->setPreferences(preferences.alternateTrackOpacity, preferences.horizontalWheel,
                                  preferences.verticalWheel, preferences.horizontalScroll, preferences.verticalScroll,
                                  preferences.invertHorizontalScroll, preferences.invertVerticalScroll,
                                  preferences.invertHorizontalZoom, preferences.invertVerticalZoom);
        // The record stores percent and the piano roll takes a factor: 150 becomes 1.5.
        pianoRoll->setHorizontalZoom(preferences.pianoRollHorizontalZoom / 100.0, false);
        pianoRoll->setVerticalZoom(preferences.pianoRollVerticalZoom / 100.0, false);
    }
    if (refresh.pianoRollStripes)
        updateInstrumentPanels();
    if (refresh.dynamics) {
        scorePage->showDynamics = preferences.showDynamics;
        scorePage->update();
    }
    if (refresh.midiInput)
        syncMidiInput();
    if (refresh.outputDevice)
        showOutputDevice();
    if (refresh.patchLibrary) {
        // Built before it replaces the old one, so a broken patch file leaves the names shown as they were.
        auto library = std::make_unique<tesk::PatchLibrary>(assetsDirectory, settingsPath);
        patchLibrary = std::move(library);
        if (score != nullptr) {
            // The program remembered on each instrument cell is cleared before the labels are
            // updated from the new library.
            for (int row = 0; row < trackTable->rowCount(); ++row)
                if (QTableWidgetItem* item = trackTable->item(row, tesk::trackList::Instrument))
                    item->setData(tesk::trackList::programRole, QVariant());
            // While playing, the labels belong to the score position of the last played tick,
            // otherwise to the cursor.
            updateTrackInstrumentLabels(playing ? playbackTimeline.scoreTick(player.playedTick()) : scorePage->cursorTick());
        }
    }
    if (refresh.warmUp && !player.running() && interface.outputCombo != nullptr
        && interface.outputCombo->currentIndex() >= 0) {
        // A negative id means that no device was found for the stored name, and nothing is warmed
        // up.
        const int device = outputDeviceId(preferences.outputDevice);
        if (device >= 0) {
            previewWarmingUp = true;
            previewPlayer.warmUp(device);
        }
    }
}
