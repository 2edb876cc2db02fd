// The transport commands: playback of the whole score starts and stops, the transport actions say what pressing
// them does, the tempo coefficient shows its value, and the views follow the main player's position.
#include <QAction>
#include <QScrollBar>
#include <QStatusBar>

#include <algorithm>
#include <stdexcept>

#include "dialogs/audio/click_port.h"
#include "dialogs/bar/loop_command.h"
#include "model/score.h"
#include "pianoroll/piano_roll_view.h"
#include "view/score_page.h"
#include "view/score_scroll_area.h"
#include "window/interface/icons.h"
#include "window/main_window.h"
#include "window/navigation/navigation.h"
#include "window/sound/playback_follow.h"
#include "window/interface/toolbar_builder.h"
#include "window/status/track_overview.h"
#include "window/sound/transport.h"

// Builds the sequence, decides the loop, start tick and count-in, hands it all to the player and
// then marks the page. Anything thrown on the way ends in the warning below. With no score open it
// does nothing.
void MainWindow::startPlayback(bool fromStart)
{
    if (score == nullptr)
        return;
    previewPlayer.stop();
    // A selection is played as a loop of its own, except while the loop with the speed trainer is
    // on: then the loop settings win and the selection is ignored.
    const bool selectionPlay = scorePage->selectionActive && !(loopSettings.enabled && loopSettings.speedTrainer);
    if (selectionPlay && loopSettings.enabled) {
        // Switched off before the sequence and the displayed range are worked out from
        // loopSettings, so the old loop does not compete with the selection's range.
        loopSettings.enabled = false;
        if (QAction* loop = actions.value(QStringLiteral("Transport_Loop")))
            loop->setChecked(false);
        updateTransportActions();
    }
    try {
        // Only the ports the played tracks and the clicks use are opened. Every one of them set to "None" is the
        // user's choice: the score plays silently with the playhead. Ports that name devices no longer there are not.
        const std::array<int, 4> devices = outputPortDevices();
        const std::array<QString, 4> chosen{preferences.outputDevice, preferences.outputDevices[0],
                                            preferences.outputDevices[1], preferences.outputDevices[2]};
        std::array<bool, 4> setToNone{};
        for (std::size_t port = 0; port < chosen.size(); ++port)
            setToNone[port] = chosen[port] == QLatin1String("@none");
        const tesk::transport::OutputPlan outputs =
            tesk::transport::outputPlan(score->document.at("song"), devices, setToNone);
        // Thrown before the page or the playing flags change, so a start without a device leaves
        // them as they were.
        if (outputs.missing)
            throw std::runtime_error(tesk::transport::noOutputText);
        updatePlaybackMix();
        PlaybackSequence sequence = preparePlayback(true);
        const tesk::loopCommand::Display shown = tesk::loopCommand::display(loopSettings, *score);
        tesk::transport::TickRange display{shown.start, shown.end};
        std::int64_t lastTick = shown.last;
        bool wholeBars = shown.wholeBars;
        if (selectionPlay) {
            const auto range =
                tesk::transport::selectionRange(*score, scorePage->currentTrack, scorePage->selectionAnchor,
                                                scorePage->selectionEnd, scorePage->wholeBarSelection);
            // selectionRange() gives -1 to -1 when the track is out of range or has no bars; the
            // test then fails and no selection loop is applied.
            if (range.start < range.end) {
                const std::int64_t first = sequence.playedTick(range.start, 0);
                // The end is exclusive, so the last tick inside is converted and 1 added
                // afterwards. A range of 3840 to 7680 converts 3840 and 7679; the tick 7680
                // already belongs to what follows, which may be played elsewhere.
                const std::int64_t last = sequence.playedTick(range.end - 1, first);
                if (first <= last) {
                    PlaybackLoopSettings loop;
                    loop.loop = true;
                    loop.startTick = first;
                    loop.endTick = last + 1;
                    sequence.applyLoop(loop);
                    display = range;
                }
            }
            // Set even when no loop could be applied; it is the later of the two anchors, not the
            // stretched end of the range.
            lastTick = std::max(scorePage->selectionAnchor.tick, scorePage->selectionEnd.tick);
            wholeBars = scorePage->wholeBarSelection;
        }
        // The timeline, the start and the count-in are all read from the sequence here, because it
        // is moved into the player further down.
        keepTimeline(sequence);
        const std::int64_t cursorTick = scorePage->cursorTick();
        const std::int64_t start = tesk::transport::playStart(sequence, fromStart, cursorTick);
        if (countInOn) {
            // The count-in needs a score tick to find its bar. From the start or in a loop, the
            // played start is mapped back to the score; otherwise the cursor's own tick serves.
            const std::int64_t countFrom =
                fromStart || sequence.loopEnabled ? sequence.scoreTick(start) : cursorTick;
            const tesk::transport::CountIn countIn = tesk::transport::countInAt(*score, countFrom);
            sequence.countInBeats = countIn.beats;
            sequence.countInBeatTicks = countIn.beatTicks;
        }
        if (!scorePage->playing) {
            scorePage->playing = true;
            scorePage->update();
        }
        playingClickPort = outputs.clickPort;
        playingClickOutput = outputName(devices[static_cast<std::size_t>(outputs.clickPort - 1)]);
        // The plan also holds the clicks' device, so tracks that are all set to "None" still go
        // through play() when the clicks have a device. Only a plan without one device plays
        // silently.
        if (std::all_of(outputs.ports.begin(), outputs.ports.end(), [](int device) { return device < 0; }))
            player.playSilently(std::move(sequence), start);
        else
            player.play(std::move(sequence), outputs.ports, start, preferences.outputDelays, metronomeOn,
                        outputs.clicksOnlySlot);
        // Reached only when the player has taken the sequence without throwing. The selection is
        // cleared after its anchors have been read above.
        playing = true;
        playbackStarted = true;
        scorePage->loopStartTick = display.start;
        scorePage->loopEndTick = display.end;
        scorePage->loopLastTick = lastTick;
        scorePage->loopWholeBars = wholeBars;
        scorePage->clearSelection();
        scorePage->update();
        // No bar counts as followed yet, so the showPlaybackPosition() call below handles the
        // first bar as a new one and scrolls to it if following is on.
        lastFollowedBar = -1;
        refreshActionStates();
        showPlaybackPosition();
        updateTransportActions();
        QString playingText = QStringLiteral("Playing all tracks • MIDI");
        // Clicks asked for and not heard: the user learns where they went.
        if ((metronomeOn || countInOn) && !outputs.clicksHeard)
            playingText += QStringLiteral(" • ") + tesk::dialogs::clickPortText(outputs.clickPort, QString());
        statusBar()->showMessage(playingText);
    } catch (const std::exception& error) {
        // A failed start takes the page's playing mark back only if nothing is sounding; a
        // playback that still runs keeps it.
        if (!player.running()) {
            scorePage->playing = false;
            scorePage->update();
        }
        showWarning(QStringLiteral("Playback"), QString::fromUtf8(error.what()));
    }
}

// Ports count from 1 and the array from 0, hence the minus 1. outputPlan() picks its click port
// with the same metronomePort(), so this text and the playback agree.
QString MainWindow::clickPortText() const
{
    const std::array<int, 4> devices = outputPortDevices();
    const int port = tesk::metronomePort(devices);
    return tesk::dialogs::clickPortText(port, outputName(devices[static_cast<std::size_t>(port - 1)]));
}

// Stops both players, leaves the cursor where playback ended and takes the playhead off each view.
// It also runs when nothing plays, and then only resets the marks.
void MainWindow::stopPlayback()
{
    previewPlayer.stop();
    showLoopOnPage();
    // Read before the flags below are reset: a playback was started, or the page still shows a
    // playhead.
    const bool follow = playbackStarted || scorePage->playbackTick >= 0;
    player.stop();
    playing = false;
    if (scorePage->playing) {
        scorePage->playing = false;
        scorePage->update();
    }
    if (follow && score != nullptr) {
        // The last position is set first, so that the cursor can follow it, and only then is the
        // playhead removed with -1. Swapping the two would leave the playhead on the page.
        scorePage->setPlaybackTick(playbackStarted ? playbackTimeline.scoreTick(player.playedTick())
                                                   : scorePage->playbackTick);
        playbackStarted = false;
        scorePage->setPlaybackTick(-1);
        syncViewsToCursor(preferences.followPlayback);
    } else {
        playbackStarted = false;
        scorePage->setPlaybackTick(-1);
    }
    if (pianoRoll != nullptr)
        pianoRoll->setPlayhead(-1, false);
    refreshActionStates();
    updateInstrumentPanels();
    lastFollowedBar = -1;
    trackOverview->playbackBar = -1;
    trackOverview->viewport()->update();
    // Reads the playing flag, so it has to come after the flag is cleared; otherwise the button
    // would keep saying "Stop".
    updateTransportActions();
    if (interface.playAction != nullptr)
        interface.playAction->setEnabled(score != nullptr);
    statusBar()->showMessage(QStringLiteral("Stopped"));
}

// Brings the transport actions in line with playing, metronomeOn, countInOn and the loop settings.
// It changes none of these, so it must be called after each change to them. Actions that do not
// exist are skipped.
void MainWindow::updateTransportActions()
{
    // Both icons are loaded on the first call and kept; the play icon alone tells whether that has
    // happened.
    if (transportPlayIcon.isNull()) {
        transportPlayIcon =
            tesk::theme::themedIcon(assetsDirectory + QStringLiteral("icons/Sound_PlayFromTheCurrentPosition.png"));
        transportStopIcon = tesk::theme::themedIcon(assetsDirectory + QStringLiteral("icons/Sound_Stop.png"));
    }
    if (QAction* play = interface.playAction) {
        const QString text = playing ? QStringLiteral("Stop") : QStringLiteral("Play");
        play->setText(text);
        play->setToolTip(text);
        const QIcon& icon = playing ? transportStopIcon : transportPlayIcon;
        // An equal cache key means the same icon is already shown, and setting it again would only
        // announce a change that is none.
        if (play->icon().cacheKey() != icon.cacheKey())
            play->setIcon(icon);
    }
    if (interface.stopAction != nullptr)
        interface.stopAction->setEnabled(playing);
    if (QAction* metronome = actions.value(QStringLiteral("Transport_Metronome")))
        metronome->setText(metronomeOn ? QStringLiteral("Disable Metronome") : QStringLiteral("Metronome"));
    if (QAction* countIn = actions.value(QStringLiteral("Transport_CountDown")))
        countIn->setText(countInOn ? QStringLiteral("Disable Countdown") : QStringLiteral("Countdown"));
    if (QAction* loop = actions.value(QStringLiteral("Transport_Loop")))
        loop->setText(loopSettings.enabled ? QStringLiteral("Cancel Loop") : QStringLiteral("Loop"));
}

// Works out one applied percent and shows it in the toggle's text and the list of coefficients.
// With the toggle on at 75 the text is "x 0.75" and "Tempo_Coefficient075" is checked; with it
// off, 100 applies to both.
void MainWindow::updateTempoCoefficientAction()
{
    QAction* toggle = interface.tempoCoefficientToggle;
    if (toggle == nullptr)
        return;
    // The button never shows a speed that is not in force: switched off it reads "x 1.00", the written tempo.
    const int applied = tesk::transport::appliedTempoPercent(toggle->isChecked(), interface.tempoCoefficient);
    toggle->setText(tesk::transport::coefficientText(applied));
    tesk::ui::fitToolButtonWidths(*this);
    // The bare id is left out because it names no percent: coefficientPercent() would read it as 0
    // and the action would be unchecked.
    for (auto it = actions.cbegin(); it != actions.cend(); ++it)
        if (it.key().startsWith(QLatin1String("Tempo_Coefficient")) && it.key() != QLatin1String("Tempo_Coefficient")
            && it.value() != nullptr)
            it.value()->setChecked(tesk::transport::coefficientPercent(it.key()) == applied);
    // A running playback takes the new tempo through the timer, not in this call.
    if (player.running())
        optionUpdateTimer.start();
}

// Converts the player's position to a score tick and moves the playhead, cursor, labels, scroll
// bars and track overview to it. Scrolling is done once for each new bar, while the playhead moves
// at every call.
void MainWindow::showPlaybackPosition()
{
    if (score == nullptr || score->tracks.empty())
        return;
    const std::int64_t played = player.playedTick();
    const std::int64_t tick = playbackTimeline.scoreTick(played);
    // The cursor is noted before setPlaybackTick(), which can move it; the comparisons below tell
    // from these copies whether it did.
    const int bar = scorePage->cursorBar;
    const int beat = scorePage->cursorBeat;
    const int voice = scorePage->cursorVoice;
    scorePage->playedPosition = played;
    scorePage->setPlaybackTick(tick);
    if (pianoRoll != nullptr && pianoRoll->isVisibleTo(this))
        pianoRoll->setPlayhead(tick, preferences.followPlayback);
    if (scorePage->cursorBar != bar)
        scorePage->update();
    updateTempoAction();
    // With the cursor on the same beat only the labels and panels that depend on the tick are
    // refreshed; a moved cursor updates the status bar instead.
    if (scorePage->cursorBar == bar && scorePage->cursorBeat == beat && scorePage->cursorVoice == voice) {
        updateTrackInstrumentLabels(tick);
        updatePlayingChordLabel(tick);
        updateInstrumentPanels();
    } else {
        updateStatusBar();
    }

    const int playedBar = tesk::navigation::barOfTick(*score, tick);
    const QRectF playhead = scorePage->playheadRect();
    // lastFollowedBar still holds the previous bar here and is changed only after the scrolling;
    // setting it earlier would stop the score from following. An empty playhead rectangle gives no
    // place to scroll to.
    if (preferences.followPlayback && playedBar != lastFollowedBar && playhead.width() > 0 && playhead.height() > 0
        && preferences.layout != QLatin1String("PianoRoll")) {
        // The playhead is in layout units and the scroll bars in pixels: y 100 at scale 1.5 with a
        // margin of 20 lies at pixel 170.
        const double scale = scorePage->layoutScale();
        const double margin = scorePage->screenMargin();
        QScrollBar* horizontal = scrollArea->horizontalScrollBar();
        QScrollBar* vertical = scrollArea->verticalScrollBar();
        const QRect viewport = scrollArea->viewport()->rect();
        // QRect::right() is the last column inside, so 0 to 799 needs the plus 1 to give a width
        // of 800.
        const int width = viewport.right() - viewport.left() + 1;
        const int height = viewport.bottom() - viewport.top() + 1;
        const bool multitrackView = scorePage->multitrack && (scorePage->verticalLayout || scorePage->horizontalLayout);
        if (scorePage->horizontalLayout && !scorePage->printLayout) {
            const ScorePage::BarSpan span = scorePage->barRect(playedBar);
            if (span.valid)
                horizontal->setValue(tesk::follow::horizontalBarScroll(horizontal->value(), playedBar, span.left,
                                                                       span.right, span.leadIn, width,
                                                                       preferences.screenScroll));
            if (multitrackView)
                centerCursorSystem();
        } else {
            const tesk::follow::VerticalScroll next =
                tesk::follow::verticalScroll(vertical->value(), vertical->maximum(), playhead.y() * scale + margin,
                                             playhead.height() * scale, height, preferences.screenScroll, scale,
                                             multitrackView);
            // A scroll bar cuts a value off at its maximum, so the maximum has to grow before the
            // value is set.
            if (next.raiseMaximum)
                vertical->setMaximum(next.value);
            vertical->setValue(next.value);
            if (const auto value = tesk::follow::horizontalScroll(horizontal->value(), playhead.x() * scale + margin,
                                                                  playhead.width() * scale, width))
                horizontal->setValue(*value);
        }
    }
    if (playedBar != lastFollowedBar) {
        lastFollowedBar = playedBar;
        const int track = scorePage->currentTrack;
        if (track >= 0 && track < trackOverview->rowCount() && playedBar < trackOverview->columnCount()) {
            const QModelIndex cell = trackOverview->model()->index(track, playedBar);
            // The cell's rectangle is measured after this scroll, as the shift is the correction
            // still needed from the new position.
            trackOverview->scrollTo(cell, QAbstractItemView::EnsureVisible);
            const QRect rect = trackOverview->visualRect(cell);
            const int shift = tesk::navigation::overviewShift(rect.isValid(), rect.right(),
                                                              trackOverview->viewport()->width(), trackOverview->cellSize);
            if (shift != 0)
                trackOverview->horizontalScrollBar()->setValue(trackOverview->horizontalScrollBar()->value() + shift);
        }
    }
    // Calls come far more often than bars change, so the overview is repainted only for a new bar.
    if (trackOverview->playbackBar != playedBar) {
        trackOverview->playbackBar = playedBar;
        trackOverview->viewport()->update();
    }
}
