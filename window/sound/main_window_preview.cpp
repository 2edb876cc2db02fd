// The window's previews on the preview player: an edit heard as it is made, the instrument and pitch auditions,
// the preferences' listen buttons and the early opening of the preview output; and the callbacks through which
// the preferences dialog applies and reverts its settings.
#include <QAction>
#include <QApplication>
#include <QComboBox>

#include "app/patch_library.h"
#include "model/score.h"
#include "playback/preview/audition_sequence.h"
#include "playback/preview/chord_audition.h"
#include "playback/preview/edit_audition.h"
#include "view/score_page.h"
#include "window/main_window.h"
#include "window/tracks/mixer_commands.h"

using tesk::Json;

void MainWindow::auditionEdit(const Json& measure, std::int64_t tick)
{
    if (player.running() || !preferences.previewNotes || score == nullptr)
        return;
    try {
        const int track = scorePage->currentTrack;
        tesk::preview::EditAudition audition =
            tesk::preview::buildEditAudition(*score, scorePage->mixAutomation, track, scorePage->cursorBar, measure, tick);
        if (audition.sequence.events.empty())
            return;
        scorePage->setProperty("PreviewCount", scorePage->property("PreviewCount").toInt() + 1);
        scorePage->setProperty("PreviewBpm", audition.bpm);
        scorePage->setProperty("PreviewAttacks", audition.attacks);
        scorePage->setProperty("PreviewTicks", qint64(audition.sequence.length));
        const int device = outputDeviceForTrack(score->document.at("song").at("tracks").at(std::size_t(track)));
        if (device >= 0)
            playPreview(std::move(audition.sequence), device);
    } catch (const std::exception&) {
        // The edit is stored and on the undo stack before it is heard; a beat that cannot be played (a bar the
        // score cannot hold, a channel out of range) is simply not heard, and the edit stays as it is.
    }
}

void MainWindow::auditionTrackPreview(const QList<int>& pitches, int program, int bank, bool octaveDoubling)
{
    if (program < 0 || interface.outputCombo == nullptr || interface.outputCombo->currentIndex() < 0
        || score == nullptr || score->tracks.empty())
        return;
    previewPlayer.stop();
    const Json& track = score->document.at("song").at("tracks").at(std::size_t(scorePage->currentTrack));
    const Json& channelObject = track.value("channel", Json::object());
    const int channel = channelObject.is_object() ? channelObject.value("channel", 0) % 16 : 0;
    const std::vector<std::int32_t> list(pitches.begin(), pitches.end());
    playPreview(tesk::preview::buildAuditionSequence(list, channel, program, bank, octaveDoubling),
                outputDeviceForTrack(track));
}

void MainWindow::auditionChord(int track, const std::vector<int>& pitches)
{
    previewPlayer.stop();
    if (score == nullptr)
        return;
    const Json* tracks = nullptr;
    const auto song = score->document.find("song");
    if (song != score->document.end() && song->is_object()) {
        const auto found = song->find("tracks");
        if (found != song->end() && found->is_array())
            tracks = &*found;
    }
    if (tracks == nullptr || track < 0 || std::size_t(track) >= tracks->size())
        return;
    const Json& trackObject = (*tracks)[std::size_t(track)];
    const int device = outputDeviceForTrack(trackObject);
    if (device < 0)
        return;
    playPreview(tesk::preview::chordAuditionSequence(trackObject, pitches), device);
}

void MainWindow::auditionInstrument(const Json& track, int program, int bank)
{
    const tesk::preview::InstrumentAudition audition = tesk::preview::instrumentAudition(track);
    auditionTrackPreview(QList<int>(audition.pitches.begin(), audition.pitches.end()), program, bank,
                         audition.octaveDoubling);
}

void MainWindow::auditionMetronome(int note, int velocity)
{
    if (player.running())
        return;
    const int device = outputDeviceId(preferences.outputDevice);
    if (device < 0)
        return;
    playPreview(tesk::preview::metronomeAuditionSequence(note, velocity), device);
}

void MainWindow::auditionOutput(const QString& outputName)
{
    if (player.running())
        return;
    const int device = outputDeviceId(outputName);
    if (device < 0)
        return;
    playPreview(tesk::preview::outputAuditionSequence(), device);
    previewIsOutputSample = true;
}

void MainWindow::warmUpPreviewOutput()
{
    if (!preferences.previewNotes || player.running())
        return;
    if (interface.outputCombo == nullptr || interface.outputCombo->currentIndex() < 0)
        return;
    const int device = outputDeviceId(preferences.outputDevice);
    // An idle preview player opens the device now; one that holds an output keeps it for the next preview.
    if (device >= 0 && !previewPlayer.running()) {
        previewWarmingUp = true;
        previewPlayer.warmUp(device);
    }
}

const QStringList& MainWindow::trackPatchNames(const Json& track) const
{
    const int port = std::clamp(tesk::mixer::trackPort(track), 1, 4);
    return tesk::patchLibrary::programNames(patchLibrary->sets, preferences.patchSets[std::size_t(port - 1)]);
}

void MainWindow::playPreview(PlaybackSequence sequence, int device)
{
    previewWarmingUp = false;
    previewIsOutputSample = false;
    previewPlayer.playOnDevice(std::move(sequence), device, 0);
}

MainWindow::PreferenceCallbacks MainWindow::preferenceCallbacks(
    std::function<Preferences()> editedPreferences, std::function<std::map<QString, QKeySequence>()> editedShortcuts)
{
    std::map<QAction*, QKeySequence> openedShortcuts;
    for (QAction* action : actions)
        if (action != nullptr)
            openedShortcuts[action] = action->shortcut();
    PreferenceCallbacks callbacks;
    callbacks.apply = [this, editedPreferences, editedShortcuts] {
        const Preferences previous = preferences;
        std::map<QAction*, QKeySequence> previousShortcuts;
        preferences = editedPreferences();
        chordLabelTimer.stop();
        for (const auto& [id, keys] : editedShortcuts()) {
            if (QAction* action = actions.value(id)) {
                previousShortcuts.emplace(action, action->shortcut());
                action->setShortcut(keys);
            }
        }
        try {
            applyPreferenceChanges(previous);
        } catch (const std::exception&) {
            // A record the window could not take would leave it half in that record: the one applied last comes
            // back. Should that fail too, the first failure is the one worth showing.
            const Preferences failed = preferences;
            preferences = previous;
            for (const auto& [action, keys] : previousShortcuts)
                action->setShortcut(keys);
            try {
                applyPreferenceChanges(failed);
            } catch (const std::exception&) {
            }
            throw;
        }
    };
    callbacks.revert = [this, opened = preferences, openedShortcuts] {
        const Preferences previous = preferences;
        preferences = opened;
        chordLabelTimer.stop();
        for (const auto& [action, keys] : openedShortcuts)
            action->setShortcut(keys);
        applyPreferenceChanges(previous);
    };
    callbacks.checkForUpdates = [this] {
        if (checkForUpdates)
            checkForUpdates(true);
    };
    callbacks.auditionMetronome = [this](int note, int velocity) { auditionMetronome(note, velocity); };
    callbacks.auditionOutput = [this](const QString& name) { auditionOutput(name); };
    return callbacks;
}
