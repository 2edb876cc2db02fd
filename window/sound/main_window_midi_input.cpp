// The window's live MIDI input: the 10 ms poll of the input queue, the note-ons of one chord gathered until a
// pause, the chord written at the cursor as one undo step with the cursor moved on, and the input reopened when
// the preferences name another device.
#include <QApplication>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "editing/json_footprint.h"
#include "model/score.h"
#include "pianoroll/piano_roll_view.h"
#include "view/score_page.h"
#include "window/main_window.h"

using tesk::Json;
using tesk::midiEntry::Anchor;

namespace {

constexpr int chordStatusMs = 5000;
constexpr int inputErrorMs = 6000;
constexpr int deviceStatusMs = 10000;

}

// The queue is emptied on every poll, even when notes cannot be entered; gatherMidiNote then drops
// them, so they do not pile up and appear later. An exception also drops the rest of the batch.
void MainWindow::pollMidiInput()
{
    const std::vector<std::uint32_t> messages = midiInput.drain();
    try {
        for (const std::uint32_t message : messages)
            gatherMidiNote(message);
    } catch (const std::exception& error) {
        // The timer stops together with the discarded chord, so no later timeout writes half of
        // it.
        midiInputGatherTimer.stop();
        gatheredChord = {};
        statusBar()->showMessage(QStringLiteral("MIDI input error: ") + QString::fromUtf8(error.what()), inputErrorMs);
    }
}

void MainWindow::gatherMidiNote(std::uint32_t message)
{
    if (!preferences.midiInputEnabled || score == nullptr || loading || saving || player.running()
        || scorePage->playbackTick >= 0 || QApplication::activeModalWidget() != nullptr)
        return;
    // The cursor's place goes in as a callback, so it is read only when gatherNote asks for it.
    const bool taken = tesk::midiEntry::gatherNote(gatheredChord, message, [this] {
        return Anchor{scorePage->currentTrack, scorePage->cursorBar, scorePage->cursorVoice,
                      scorePage->cursorBeat, scorePage->cursorString, scorePage->cursorTick()};
    });
    // Each note taken restarts the single-shot timer, so the chord is written after a pause and
    // not after a fixed time. With a setting of 50, notes at 0, 30 and 60 ms are flushed at about
    // 110 ms; a setting of 500 counts as 300.
    if (taken)
        midiInputGatherTimer.start(std::clamp(preferences.midiInputSensitivity, 0, 300));
}

// Runs from the gather timer; it catches everything so that no exception escapes into Qt's event
// loop.
void MainWindow::tryFlushMidiInput()
{
    try {
        flushMidiInput();
    } catch (const std::exception& error) {
        statusBar()->showMessage(QStringLiteral("MIDI input rejected: ") + QString::fromUtf8(error.what()), inputErrorMs);
    } catch (...) {
        statusBar()->showMessage(QStringLiteral("MIDI input rejected: invalid chord."), inputErrorMs);
    }
}

void MainWindow::flushMidiInput()
{
    // Emptied before any check, so each early return or exception below drops the chord and the
    // next note starts a new one.
    const tesk::midiEntry::GatheredChord chord = std::exchange(gatheredChord, {});
    // The same conditions as while gathering, tested again because playback, a save or a dialog
    // may have started during the pause.
    if (score == nullptr || loading || saving || player.running() || scorePage->playbackTick >= 0
        || QApplication::activeModalWidget() != nullptr)
        return;
    const Anchor anchor = chord.anchor;
    if (anchor.track < 0 || std::size_t(anchor.track) >= score->tracks.size())
        return;
    // A chord is written only where it was begun: if the track, bar, voice or tick has changed
    // since, it is dropped.
    if (scorePage->currentTrack != anchor.track || scorePage->cursorBar != anchor.bar
        || scorePage->cursorVoice != anchor.voice || scorePage->cursorTick() != anchor.tick)
        return;

    // Limited to 0..2 before the cast, so an odd stored setting still gives one of the three
    // values.
    const auto assignment = static_cast<tesk::midiEntry::StringAssignment>(std::clamp(preferences.midiInputChannels, 0, 2));
    tesk::midiEntry::ChordEdit edit = tesk::midiEntry::buildChordEdit(
        score->document, score->barCount, anchor, chord.notes, chord.overflow, assignment, entryDuration);
    if (!edit.status.isEmpty()) {
        statusBar()->showMessage(edit.status, chordStatusMs);
        return;
    }
    if (!edit.edited)
        return;

    scorePage->clearSelection();
    scorePage->update();
    // A chord that fills the last bar also needs a bar to go on in, so the new bar and the changed
    // measure go into one call. In a score of 8 bars the anchor is bar 7 and the cursor goes to
    // bar 8, beat 0.
    if (edit.completesBar && anchor.bar == score->barCount - 1) {
        commitInsertBar(QStringLiteral("MIDI note input and next bar"), anchor.bar + 1, anchor.bar,
                        Selection{anchor.track, anchor.bar + 1, anchor.voice, 0, anchor.string},
                        tesk::editing::MeasureReplacement{anchor.track, anchor.bar, std::move(edit.after)});
        return;
    }

    // Measured before the command is built, because its lambda moves both measures away.
    const std::uint64_t cost = tesk::jsonFootprint(edit.before) + tesk::jsonFootprint(edit.after) + 120;
    undoStack.push(new ScoreEditCommand(
        QStringLiteral("MIDI note input"),
        [this, before = std::move(edit.before), after = std::move(edit.after), anchor](bool redo) {
            // Undo and redo both put the voice, beat and string back to the chord's place before
            // the measure is exchanged.
            scorePage->cursorVoice = anchor.voice;
            scorePage->cursorBeat = anchor.beat;
            scorePage->cursorString = anchor.string;
            applyMeasure(anchor.track, anchor.bar, redo ? after : before, true, true);
        },
        cost));
    // The next bar already exists here, so the cursor only has to move to its first beat; the
    // remembered tick is cleared because it belongs to the old place.
    if (edit.completesBar) {
        scorePage->cursorBar = anchor.bar + 1;
        scorePage->cursorBeat = 0;
        scorePage->rememberedTick = -1;
        syncViewsToCursor(true);
        if (preferences.layout == QLatin1String("PianoRoll") && pianoRoll != nullptr)
            pianoRoll->selectMeasure(anchor.bar + 1);
        return;
    }
    // Deferred until control is back in the event loop. The anchor travels along, so that
    // advanceMidiCursor can give up if the cursor has moved in the meantime.
    QTimer::singleShot(0, this, [this, anchor] {
        advanceMidiCursor(anchor.track, anchor.bar, anchor.voice, anchor.beat);
    });
}

void MainWindow::advanceMidiCursor(int track, int bar, int voice, int beat)
{
    if (score == nullptr || loading || saving || player.running() || scorePage->playbackTick >= 0)
        return;
    if (scorePage->currentTrack != track || scorePage->cursorBar != bar || scorePage->cursorVoice != voice
        || scorePage->cursorBeat != beat)
        return;
    try {
        // Goes the way of the Right key instead of computing the next beat here.
        editSelection(Qt::Key_Right, Qt::NoModifier);
    } catch (const std::exception& error) {
        statusBar()->showMessage(QStringLiteral("MIDI cursor advance skipped: ") + QString::fromUtf8(error.what()),
                                 chordStatusMs);
    }
}

void MainWindow::syncMidiInput()
{
    // Notes gathered so far are dropped even when the device turns out to be unchanged.
    midiInputGatherTimer.stop();
    gatheredChord = {};
    // A disabled input counts as an empty name, so switching it off takes the same closing path as
    // a change of device.
    const QString wanted = preferences.midiInputEnabled ? preferences.midiInputDevice : QString();
    if (wanted == midiInputName)
        return;
    midiInput.close();
    // The name is set again only after a successful open. After a failure it stays empty, so the
    // next call for the same device tries again.
    midiInputName.clear();
    if (wanted.isEmpty())
        return;
    const std::vector<tesk::midi::mac::DeviceEntry> devices = tesk::midi::inputDevices();
    const auto found = std::find_if(devices.begin(), devices.end(), [&](const tesk::midi::mac::DeviceEntry& device) {
        return QString::fromStdString(device.name) == wanted;
    });
    if (found == devices.end()) {
        statusBar()->showMessage(QStringLiteral("MIDI input device unavailable: ") + wanted, deviceStatusMs);
        return;
    }
    const QString error = midiInput.open(found->id);
    if (!error.isEmpty()) {
        statusBar()->showMessage(QStringLiteral("MIDI input: ") + error, deviceStatusMs);
        return;
    }
    midiInputName = wanted;
}
