// The window's side of the audio settings and shortcut dialogs: thin shells over dialogs/audio and
// dialogs/shortcuts, run through the window's modal runner.
#include <QAction>
#include <QComboBox>

#include <stdexcept>

#include "dialogs/audio/audio_settings_dialog.h"
#include "dialogs/shortcuts/shortcuts_dialog.h"
#include "playback/preview/audition_sequence.h"
#include "window/main_window.h"

namespace {

// The output box's entries as the preferences store them: "@none" for the entry that is no output.
QList<tesk::dialogs::AudioOutput> audioOutputsOf(const QComboBox* box)
{
    QList<tesk::dialogs::AudioOutput> outputs;
    if (box == nullptr)
        return outputs;
    for (int i = 0; i < box->count(); ++i) {
        bool ok = false;
        const int id = box->itemData(i).toInt(&ok);
        outputs.push_back({box->itemText(i), ok && id >= 0 ? box->itemText(i) : QStringLiteral("@none")});
    }
    return outputs;
}

}

void MainWindow::audioSettingsCommand()
{
    stopPlayback();
    // A sample note still sounding ends with the dialog, however it closes.
    struct StopsPreview {
        tesk::midi::Player& player;
        ~StopsPreview() { player.stop(); }
    } stopsPreview{previewPlayer};
    QComboBox* box = interface.outputCombo;
    const auto playSample = [this, box](int index) {
        if (box == nullptr || index < 0 || index >= box->count())
            return;
        bool ok = false;
        const int device = box->itemData(index).toInt(&ok);
        if (!ok || device < 0)
            return;
        playPreview(tesk::preview::outputAuditionSequence(), device);
        previewIsOutputSample = true;
    };
    const std::optional<tesk::dialogs::PortOutputs> choice = tesk::dialogs::chooseAudioSettings(
        modalRunner, audioOutputsOf(box),
        {{{preferences.outputDevice, preferences.outputDelays[0]},
          {preferences.outputDevices[0], preferences.outputDelays[1]},
          {preferences.outputDevices[1], preferences.outputDelays[2]},
          {preferences.outputDevices[2], preferences.outputDelays[3]}}},
        playSample, this, {preferences.midiInputEnabled, preferences.midiInputDevice});
    if (!choice)
        return;
    preferences.outputDevice = (*choice)[0].device;
    for (std::size_t port = 1; port < choice->size(); ++port)
        preferences.outputDevices[port - 1] = (*choice)[port].device;
    for (std::size_t port = 0; port < choice->size(); ++port)
        preferences.outputDelays[port] = (*choice)[port].delayMs;
    applyViewPreferences();
    if (!preferences.save(settingsPath))
        throw std::runtime_error(tesk::dialogs::couldNotSavePreferencesText(settingsPath).toStdString());
}

void MainWindow::shortcutsCommand()
{
    tesk::dialogs::editShortcuts(modalRunner, actions, this, settingsPath);
}
