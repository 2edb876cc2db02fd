// The window's side of the scale tools: the scales dialog on the keyboard panel's scale, the audition of its
// notes on the preview player, the keyboard panel's scale set from a choice, the scale detection and the modal
// shift with the score view's transpositions.
#include <QComboBox>
#include <QStatusBar>

#include "dialogs/scales/scale_commands.h"
#include "model/score.h"
#include "panels/panel_holders.h"
#include "playback/preview/scale_audition.h"
#include "view/score_page.h"
#include "window/main_window.h"

using tesk::Json;

std::vector<int> MainWindow::trackTranspositions() const
{
    std::vector<int> transpositions;
    if (score == nullptr)
        return transpositions;
    for (std::size_t track = 0; track < score->tracks.size(); ++track)
        transpositions.push_back(scoreTransposition(int(track)));
    return transpositions;
}

void MainWindow::scalesCommand()
{
    if (score == nullptr || loading || saving)
        return;
    tesk::scaleTools::ScalesHooks hooks;
    hooks.root = keyboardScaleRoot;
    hooks.scaleIndex = keyboardScaleType;
    hooks.apply = [this](int root, int scaleIndex) { applyKeyboardScale(root, scaleIndex); };
    hooks.detect = [this](const tesk::scaleTools::ScaleChoice& chosen) { openIntelligentScaleDetection(chosen); };
    hooks.listen = [this](const QList<int>& notes) { auditionNotes(notes); };
    hooks.stopListening = [this] { previewPlayer.stop(); };
    tesk::scaleTools::showScales(rangeToolContext(), hooks);
}

void MainWindow::auditionNotes(const QList<int>& notes)
{
    if (interface.outputCombo == nullptr || interface.outputCombo->currentIndex() < 0 || score == nullptr)
        return;
    previewPlayer.stop();
    try {
        const Json& track = score->document.at("song").at("tracks").at(std::size_t(scorePage->currentTrack));
        const int device = outputDeviceForTrack(track);
        if (device < 0)
            return;
        playPreview(tesk::preview::scaleAuditionSequence(track, std::vector<int>(notes.begin(), notes.end())), device);
    } catch (const std::exception& error) {
        // Called from the dialog's buttons and keys: a scale that cannot be heard is told, not thrown into Qt.
        statusBar()->showMessage(QString::fromUtf8(error.what()));
    }
}

void MainWindow::applyKeyboardScale(int root, int scaleIndex)
{
    keyboardScaleRoot = root;
    keyboardScaleType = scaleIndex;
    keyboardMode = 5;
    if (keyboardPanel != nullptr)
        keyboardPanel->showMode(keyboardMode);
    fitKeyboardToolbar();
    saveKeyboardSettings();
    updateInstrumentPanels();
    syncFretboardPanel();
}

void MainWindow::openIntelligentScaleDetection(const std::function<void(int root, int scaleIndex)>& callback)
{
    tesk::scaleTools::detectScale(rangeToolContext(), trackTranspositions(), [this, callback](int root, int scaleIndex) {
        applyKeyboardScale(root, scaleIndex);
        if (callback)
            callback(root, scaleIndex);
    });
}

void MainWindow::modalShiftCommand()
{
    tesk::scaleTools::modalShift(rangeToolContext(), trackTranspositions(), keyboardScaleRoot, keyboardScaleType);
}
