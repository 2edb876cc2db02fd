// The window's side of the bar-header commands, the starting tempo, the loop and the section markers: thin
// shells over the flows of dialogs/bar/ that add what only the window knows (its guards, boxes and actions).
#include <QAction>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <exception>

#include "chords/chord_proposal.h"
#include "dialogs/bar/loop_command.h"
#include "dialogs/markers/marker_dialogs.h"
#include "editing/measure_commit.h"
#include "model/failure_text.h"
#include "model/score.h"
#include "view/score_page.h"
#include "window/main_window.h"
#include "window/navigation/section_markers.h"

// Builds a new context for each command instead of keeping one, so values such as the entry
// duration and the settings path are those of the moment the command starts. The callbacks capture
// the window, which must outlive the context.
tesk::effectCommands::Context MainWindow::effectCommandContext()
{
    tesk::effectCommands::Context context{edits(), modalRunner};
    context.parent = this;
    context.previewPlayer.audition = [this](const tesk::Json& measure, std::int64_t tick) { auditionEdit(measure, tick); };
    context.previewPlayer.stop = [this] { previewPlayer.stop(); };
    context.entryDuration = entryDuration;
    context.proposeChord = [this] {
        // The score is checked when the proposal is asked for, not when the context is built;
        // without one the answer is a null Json.
        if (score == nullptr)
            return tesk::Json();
        const ChordTicks ticks = chordLabelTicks();
        const int track = scorePage->currentTrack;
        return tesk::chords::proposedChord(*score, track, ticks.first, ticks.last, ticks.range,
                                           scoreTransposition(track), track);
    };
    // Fixed here, so chords are auditioned on the track that was current when the command started.
    // The proposal above reads the current track anew at each call.
    const int track = scorePage->currentTrack;
    context.auditionChord = [this, track](const std::vector<int>& pitches) { auditionChord(track, pitches); };
    context.trackTransposition = [this](int index) { return scoreTransposition(index); };
    context.settingsPath = settingsPath;
    context.chordLibraryFailed = [this] {
        statusBar()->showMessage(QStringLiteral("The chord library could not be saved."));
    };
    return context;
}

tesk::barCommands::Context MainWindow::barCommandContext()
{
    tesk::barCommands::Context context{edits(), modalRunner};
    context.parent = this;
    context.musicFontFamily = scorePage->musicFontFamily;
    // A cancelled repeat close leaves its action unticked. The lookup gives null if no such action
    // is registered, and the step is then skipped.
    context.repeatCloseCancelled = [this] {
        if (QAction* action = actions.value(QStringLiteral("BarNotation_RepeatClose")))
            action->setChecked(false);
    };
    context.chooseColor = tesk::colorChooserThrough(modalRunner);
    return context;
}

void MainWindow::changeTimeSignature()
{
    // Refused while loading, saving or playing. The player's flag and the page's playback tick are
    // tested separately, and a tick of 0 already counts as playback because only negative values
    // mean none.
    if (score == nullptr || loading || saving || player.running() || scorePage->playbackTick >= 0)
        return;
    try {
        // Failures are caught here so that they appear under this command's own title instead of
        // the general menu one.
        tesk::barCommands::changeTimeSignature(barCommandContext());
    } catch (const std::exception& error) {
        showInformation(QStringLiteral("Time signature"), tesk::failureText(error));
    }
}

void MainWindow::startingTempoCommand()
{
    if (!tesk::barCommands::startingTempo(barCommandContext()))
        return;
    // The dialog is closed by now; the jump runs from the event loop, and not at all once the window is gone.
    QTimer::singleShot(0, this, [this] { runGuarded(QStringLiteral("Menu command"), [this] { jumpToMixTable(); }); });
}

// Triggers the mix table action with the cursor in voice 0. A cursor in another voice is first
// moved to the voice 0 beat that sounds at the same time; one already in voice 0 stays where it
// is.
void MainWindow::jumpToMixTable()
{
    if (score == nullptr || score->tracks.empty())
        return;
    if (scorePage->cursorVoice != 0) {
        const int track = std::clamp(scorePage->currentTrack, 0, static_cast<int>(score->tracks.size()) - 1);
        const auto& measures = score->tracks[static_cast<std::size_t>(track)].measures;
        const int bar = std::clamp(scorePage->cursorBar, 0, static_cast<int>(measures.size()) - 1);
        const tesk::Measure& measure = measures[static_cast<std::size_t>(bar)];
        // Where the cursor stands in its voice: its beat's start, or the end of the voice past its last beat.
        std::int64_t tick = measure.start;
        // Counts only beats of the cursor's voice, since the bar's list mixes the voices. With
        // beats of 480 ticks at 960 and 1440 and the cursor on index 2, past the last, no beat
        // matches and tick ends at 1920, the end of the voice.
        int index = 0;
        for (const tesk::Beat& beat : measure.beats) {
            if (beat.voice != scorePage->cursorVoice)
                continue;
            if (index == scorePage->cursorBeat) {
                tick = beat.start;
                break;
            }
            // A beat with status 0 takes up no time, so its length is not added.
            tick = beat.status != 0 ? std::int64_t(beat.start) + beat.ticks : beat.start;
            ++index;
        }
        // The voice-1 beat sounding at that tick; past the last one when none does.
        int target = 0;
        // Continuing with tick 1920 and voice 0 beats of 960 ticks at 960 and 1920: the first ends
        // exactly at 1920, which is exclusive, so target becomes 1 and the second beat matches. If
        // no beat matches, target equals the number of voice 0 beats.
        for (const tesk::Beat& beat : measure.beats) {
            if (beat.voice != 0)
                continue;
            if (beat.status != 0 && tick >= beat.start && tick < std::int64_t(beat.start) + beat.ticks)
                break;
            ++target;
        }
        // Starting from the page's present cursor keeps its other fields; only voice and beat are
        // replaced.
        tesk::editing::Selection cursor = tesk::editing::pageCursor(*scorePage);
        cursor.voice = 0;
        cursor.beat = target;
        tesk::editing::setPageCursor(*scorePage, cursor);
        scorePage->relayout(false);
        syncViewsToCursor(true);
    }
    // Comes after the move so that the command sees the new cursor. QAction::trigger does nothing
    // on a disabled action.
    if (QAction* action = actions.value(QStringLiteral("Beat_MixTable")))
        action->trigger();
}

void MainWindow::loopCommand()
{
    if (score == nullptr)
        return;
    tesk::loopCommand::run(loopSettings, *score, *scorePage, this, modalRunner);
    // The tick is set from the stored settings whatever the dialog's outcome, so a cancelled
    // dialog cannot leave the action out of step with them.
    if (QAction* action = actions.value(QStringLiteral("Transport_Loop")))
        action->setChecked(loopSettings.enabled);
    showLoopOnPage();
    // A running player works from a plan made earlier, so it is planned anew to take up the
    // changed loop.
    if (player.running())
        edits().replanPlayback();
}

// Copies the loop's extent to the page and repaints it. Without a score a default Display is used,
// which replaces whatever loop an earlier score left on the page.
void MainWindow::showLoopOnPage()
{
    const tesk::loopCommand::Display shown =
        score != nullptr ? tesk::loopCommand::display(loopSettings, *score) : tesk::loopCommand::Display{};
    scorePage->loopWholeBars = shown.wholeBars;
    scorePage->loopStartTick = shown.start;
    scorePage->loopEndTick = shown.end;
    scorePage->loopLastTick = shown.last;
    scorePage->update();
}

tesk::rangeTools::Context MainWindow::rangeToolContext()
{
    tesk::rangeTools::Context context{edits(), modalRunner};
    context.parent = this;
    context.settingsPath = settingsPath;
    return context;
}

void MainWindow::completeBarsWithRests()
{
    runGuarded(QStringLiteral("Menu command"), [this] { tesk::rangeTools::completeBarsWithRests(rangeToolContext()); });
}

void MainWindow::editMarker(int bar)
{
    // Playback is not refused here, unlike for the time signature.
    if (score == nullptr || loading || saving)
        return;
    // Called from the marker strip's double click and the markers list as well as from the menu.
    runGuarded(QStringLiteral("Menu command"), [this, bar] { tesk::barCommands::editMarker(barCommandContext(), bar); });
}

void MainWindow::showMarkersList()
{
    if (score == nullptr)
        return;
    tesk::dialogs::MarkersListActions listActions;
    // Reads the markers from the document on every call, so the list can show the outcome of an
    // edit or removal made while it is open.
    listActions.markers = [this] {
        std::vector<tesk::dialogs::MarkerEntry> entries;
        if (score != nullptr)
            for (const tesk::overview::SectionMarker& marker : tesk::overview::sectionMarkers(score->document, score->barCount))
                entries.push_back({marker.bar, marker.title, marker.color});
        return entries;
    };
    // The list's buttons commit inside its loop: their failures close it and reach the box below.
    listActions.add = [this] { tesk::barCommands::editMarker(barCommandContext(), scorePage->cursorBar); };
    listActions.edit = [this](int bar) { tesk::barCommands::editMarker(barCommandContext(), bar); };
    listActions.remove = [this](int bar) { tesk::barCommands::deleteMarker(barCommandContext(), bar); };
    listActions.go = [this](int bar) { goToBar(bar, false); };
    // Captures by reference and moves listActions into the dialog, so it has to run before this
    // function returns and can run only once.
    runGuarded(QStringLiteral("Menu command"), [&] {
        tesk::dialogs::MarkersList list(std::move(listActions), this);
        const int result = modalRunner.run(list);
        // Focus goes to the editing view only when the list is accepted; closing it any other way
        // leaves the focus alone.
        if (result == QDialog::Accepted)
            focusEditingView();
    });
}
