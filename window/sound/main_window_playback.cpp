// The window's side of playback while it runs: the sequence for the main player from the window's settings, the
// devices of the output ports, re-plans after edits and option changes, the jump to a clicked position, and the
// poll that follows both players and reports how playback ended.
#include <QAction>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

#include <stdexcept>
#include <utility>

#include "dialogs/audio/click_port.h"
#include "model/score.h"
#include "view/score_page.h"
#include "window/main_window.h"
#include "window/tracks/mixer_commands.h"
#include "window/status/track_overview.h"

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
        options.passes = player.passes();
    return tesk::prepareMainPlayback(*score, options);
}

std::array<int, 4> MainWindow::outputPortDevices() const
{
    return {outputDeviceId(preferences.outputDevice), outputDeviceId(preferences.outputDevices[0]),
            outputDeviceId(preferences.outputDevices[1]), outputDeviceId(preferences.outputDevices[2])};
}

int MainWindow::outputDeviceForTrack(const tesk::Json& track) const
{
    const int port = std::clamp(tesk::mixer::trackPort(track), 1, 4);
    return outputDeviceId(port == 1 ? preferences.outputDevice
                                    : preferences.outputDevices[static_cast<std::size_t>(port - 2)]);
}

void MainWindow::keepTimeline(const PlaybackSequence& sequence)
{
    playbackTimeline.length = sequence.length;
    playbackTimeline.scoreOffset = sequence.scoreOffset;
    playbackTimeline.segments = sequence.segments;
    // Swung positions map back to the straight beats they stand for.
    playbackTimeline.feelSegments = sequence.feelSegments;
}

void MainWindow::replanPlayback(bool replace)
{
    if (!player.running() || score == nullptr)
        return;
    updatePlaybackMix();
    PlaybackSequence sequence = preparePlayback(false);
    keepTimeline(sequence);
    if (replace)
        player.replaceSequence(std::move(sequence));
    else
        player.updateSequence(std::move(sequence));
}

void MainWindow::refreshPlaybackPlan()
{
    replanPlayback(true);
}

void MainWindow::refreshPlaybackOptions()
{
    replanPlayback(false);
}

void MainWindow::cursorMoved()
{
    const std::int64_t tick = score != nullptr && !score->tracks.empty() ? scorePage->cursorTick() : 0;
    // Running playback scrolls the score by itself.
    syncViewsToCursor(!player.running() && scorePage->playbackTick < 0);
    refreshActionStates();
    if (!player.running() || scorePage->dragSelecting)
        return;
    const std::int64_t played = std::max<std::int64_t>(0, playbackTimeline.playedTick(tick, player.playedTick()));
    player.seek(played);
    // The repeat signs count the passes left from here at once, as after the other seeks.
    scorePage->playedPosition = played;
    scorePage->setPlaybackTick(tick);
    lastFollowedBar = -1;
    trackOverview->playbackBar = scorePage->cursorBar;
    trackOverview->viewport()->update();
    resetPlayingChordLabel();
    updateStatusBar();
}

void MainWindow::pollPlayers()
{
    if (!previewPlayer.running()) {
        const std::string failure = previewPlayer.takeError();
        const bool sample = std::exchange(previewIsOutputSample, false);
        if (!failure.empty() && !std::exchange(previewWarmingUp, false)) {
            if (sample)
                showWarning(QStringLiteral("MIDI output"), QString::fromUtf8(failure));
            else if (const auto said = previewFailures.failed(QStringLiteral("Note preview: ") + QString::fromUtf8(failure),
                                                              statusBar()->currentMessage()))
                statusBar()->showMessage(*said);
        }
    }
    if (!playing)
        return;
    // The clicks' own output failing silences them alone: the status bar says so while the music plays on.
    const auto clicksFailure = [this]() -> QString {
        const std::string failure = player.takeClicksError();
        if (failure.empty())
            return {};
        return tesk::dialogs::clickPortFailureText(playingClickPort, playingClickOutput, QString::fromLocal8Bit(failure));
    };
    if (player.running()) {
        showPlaybackPosition();
        if (const QString clicks = clicksFailure(); !clicks.isEmpty())
            statusBar()->showMessage(clicks);
        return;
    }
    const std::string failure = player.takeError();
    const QString clicks = clicksFailure();
    stopPlayback();
    if (!failure.empty()) {
        statusBar()->showMessage(QStringLiteral("Playback failed"));
        showWarning(QStringLiteral("MIDI output"), QString::fromLocal8Bit(failure));
    } else {
        statusBar()->showMessage(clicks.isEmpty() ? QStringLiteral("Playback finished")
                                                  : QStringLiteral("Playback finished • ") + clicks);
    }
}

void MainWindow::runReportingInStatus(const QString& title, const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        showFailureInStatusBar(title, QString::fromUtf8(error.what()));
    }
}

void MainWindow::startPlayerTimers()
{
    // A preview failure that waited for the status bar to be clear is said once it is, after the change that
    // cleared it is over.
    QObject::connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString& shown) {
        if (const auto waiting = previewFailures.statusChanged(shown))
            QTimer::singleShot(0, this, [this, text = *waiting] {
                if (const auto said = previewFailures.failed(text, statusBar()->currentMessage()))
                    statusBar()->showMessage(*said);
            });
    });
    playerPollTimer.setInterval(30);
    QObject::connect(&playerPollTimer, &QTimer::timeout, this,
                     [this] { runReportingInStatus(QStringLiteral("Playback"), [&] { pollPlayers(); }); });
    playerPollTimer.start();
    replanTimer.setSingleShot(true);
    replanTimer.setInterval(35);
    QObject::connect(&replanTimer, &QTimer::timeout, this,
                     [this] { runReportingInStatus(QStringLiteral("Playback"), [&] { refreshPlaybackPlan(); }); });
    optionUpdateTimer.setSingleShot(true);
    optionUpdateTimer.setInterval(0);
    QObject::connect(&optionUpdateTimer, &QTimer::timeout, this,
                     [this] { runReportingInStatus(QStringLiteral("Playback"), [&] { refreshPlaybackOptions(); }); });
}
