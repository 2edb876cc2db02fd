// The window's side of playback: the sequence for the main player from the window's settings, and the devices of
// the output ports.
#include <QAction>

#include <stdexcept>

#include "model/score.h"
#include "window/main_window.h"

PlaybackSequence MainWindow::preparePlayback(bool restartTrainer)
{
    if (score == nullptr)
        throw std::runtime_error("There is no score to play.");
    tesk::MainPlaybackOptions options;
    options.metronomeNotes = preferences.metronomeNotes;
    options.metronomeVelocities = preferences.metronomeVelocities;
    options.portDevices = outputPortDevices();
    options.applyCoefficient =
        interface.tempoCoefficientToggle != nullptr && interface.tempoCoefficientToggle->isChecked();
    options.coefficientPercent = interface.tempoCoefficient;
    options.loop = loopSettings;
    if (!restartTrainer && player.running())
        options.passes = player.loopPasses();
    return tesk::prepareMainPlayback(*score, options);
}

std::array<int, 4> MainWindow::outputPortDevices() const
{
    return {outputDeviceId(preferences.outputDevice), outputDeviceId(preferences.outputDevices[0]),
            outputDeviceId(preferences.outputDevices[1]), outputDeviceId(preferences.outputDevices[2])};
}
