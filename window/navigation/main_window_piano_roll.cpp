// The window's side of the piano roll: its callbacks wired, its edits applied to the score, the bars a paste or a
// cursor move asks for, the duration keys, the cursor handed to the score page, the clipboard commands and the
// effects menu.
#include <QAction>
#include <QMenu>

#include "editing/bar_structure.h"
#include "editing/measure_commit.h"
#include "pianoroll/apply/selection_commands.h"
#include "editing/json_read.h"
#include "model/score.h"
#include "model/ticks.h"
#include "pianoroll/apply/edit_application.h"
#include "pianoroll/piano_roll_canvas.h"
#include "pianoroll/piano_roll_view.h"
#include "view/score_page.h"
#include "window/main_window.h"

namespace {

const QString pianoRollTitle = QStringLiteral("Piano Roll");

}

// Applies one edit to the score through the shared edit function. A follow-up happens only for an
// insert that returned a placed note: the canvas selects it and, if it lies in the cursor's bar,
// it is played. Other kinds of edit end right after the apply call.
void MainWindow::applyPianoRollEdit(const PianoRollEdit& edit)
{
    runGuarded(pianoRollTitle, [&] {
        const std::optional<tesk::pianoRoll::PlacedNote> placed = tesk::pianoRoll::applyPianoRollEdit(edits(), edit, padStrings());
        // The score pointer is tested after the edit has run, because the audition below reads the
        // document through it.
        if (!placed || edit.kind != PianoRollEdit::Insert || score == nullptr)
            return;
        // The canvas is asked for the pitch with the track's transposition added, the same offset
        // wirePianoRoll gives it through trackTransposition. A placed pitch of 60 on a track
        // transposed by -12 is looked up as 48.
        if (pianoRoll != nullptr && pianoRoll->isVisible())
            pianoRoll->canvas()->selectNoteAt(placed->tick, placed->pitch + scoreTransposition(edit.track),
                                              placed->string);
        // Only a note in the current track and the bar under the page cursor is auditioned. The
        // bar and tick come from the placed result, not from the request.
        if (edit.track == scorePage->currentTrack && placed->bar == scorePage->cursorBar)
            auditionEdit(score->document["song"]["tracks"][static_cast<std::size_t>(edit.track)]["measures"]
                             [static_cast<std::size_t>(placed->bar)],
                         placed->tick);
    });
}

// Applies a list as one request. The kind of the first edit picks the route for the whole list, so
// a caller must not mix deletes with other kinds.
void MainWindow::applyPianoRollEdits(const QList<PianoRollEdit>& list)
{
    if (list.isEmpty() || tesk::editing::editingBlocked(edits()))
        return;
    // Starts as true and is cleared only when the delete call returns false. Other lists, and a
    // delete that throws before the assignment, therefore still lead to the refresh below.
    bool reachedCommit = true;
    // A delete list is run inside the handler too: a commit that throws must not leave the key or menu handler.
    runGuarded(pianoRollTitle, [&] {
        if (list.front().kind == PianoRollEdit::Delete)
            reachedCommit = tesk::pianoRoll::deletePianoRollNotes(edits(), list);
        else
            tesk::pianoRoll::applyPianoRollEdits(edits(), list, padStrings());
    });
    // The refresh has a guard of its own, so it still runs after a failed edit, and its own
    // failure is reported separately.
    if (reachedCommit)
        runGuarded(pianoRollTitle, [this] { refreshActionStates(); });
}

// Moves the entry duration one step and passes the new length to the pane and the rhythm controls.
// It changes the duration for coming notes, not notes already in the score.
void MainWindow::pianoRollDurationStep(bool shorter)
{
    runGuarded(pianoRollTitle, [&] {
        if (tesk::editing::editingBlocked(edits()) || !entryDuration.is_object())
            return;
        // A duration object without a usable "value" counts as 4, so stepping has a defined start.
        const int value = static_cast<int>(tesk::editing::integerOr(entryDuration, "value", 4));
        const int next = tesk::pianoRoll::steppedDurationValue(value, shorter);
        // An unchanged value means there is no further step in that direction, so nothing is
        // stored or synchronised.
        if (next == value)
            return;
        entryDuration["value"] = next;
        // The length is computed after the new value is stored, since durationTicks reads the
        // whole object. The lower bound of 1 keeps the insertion length from becoming zero.
        const int length = std::max(tesk::editing::durationTicks(entryDuration), 1);
        if (pianoRoll != nullptr && pianoRoll->insertionLength != length) {
            pianoRoll->insertionLength = length;
            pianoRoll->syncCanvas();
        }
        syncRhythm(false);
    });
}

// Adds a bar after the last one and tells the pane whether the score really grew. Standard
// exceptions from the commit are shown here and turned into false.
bool MainWindow::appendPianoRollBar()
{
    if (tesk::editing::editingBlocked(edits()))
        return false;
    // The old count is also the zero-based index of the new bar. With 8 bars, the insert is at
    // index 8, the last existing bar is 7, and the cursor goes to beat 0 of bar 8.
    const int bars = score->barCount;
    try {
        commitInsertBar(QStringLiteral("Piano roll: append bar"), bars, bars - 1,
                        Selection{scorePage->currentTrack, bars, scorePage->cursorVoice, 0, scorePage->cursorString},
                        std::nullopt);
    } catch (const std::exception& error) {
        if (showWarning)
            showWarning(pianoRollTitle, QString::fromUtf8(error.what()));
        return false;
    }
    // The score is read again after the commit and compared with the count taken before it, so a
    // commit that returned without adding a bar gives false.
    return score != nullptr && score->barCount > bars;
}

// Copies a canvas cursor move to the score page, and to playback if it is running. Moves for a
// track other than the current one, or for a bar outside the score, are ignored.
void MainWindow::pianoRollCursorMoved(int track, int voice, int measure, int tick)
{
    runGuarded(pianoRollTitle, [&] {
        if (score == nullptr || measure < 0 || track != scorePage->currentTrack || measure >= score->barCount)
            return;
        scorePage->cursorVoice = voice;
        scorePage->cursorBar = measure;
        // Tick, bar and voice are remembered together, so the exact canvas position is kept even
        // when it lies between two beat starts.
        scorePage->rememberedTick = tick;
        scorePage->rememberedBar = measure;
        scorePage->rememberedVoice = voice;
        // Finds the last beat that starts at or before the tick. With starts 0, 960 and 1920, tick
        // 1000 gives beat 1. A voice without beats leaves 0, and a beat without a start counts as
        // maxTick, so an ordinary tick passes it over.
        int beat = 0;
        const tesk::Json& measures = score->document["song"]["tracks"][static_cast<std::size_t>(track)]["measures"];
        if (const tesk::Json* beats = tesk::editing::voiceBeats(measures[static_cast<std::size_t>(measure)], voice))
            for (std::size_t b = 0; b < beats->size(); ++b)
                if (tesk::editing::integerOr((*beats)[b], "start", tesk::maxTick) <= tick)
                    beat = static_cast<int>(b);
        scorePage->cursorBeat = beat;
        // During playback a cursor move is also a seek. The player and playedPosition take the
        // played tick, held at zero or above, while the page and the canvas playhead take the
        // score tick; the two must not be swapped.
        if (player.running()) {
            const std::int64_t played =
                std::max<std::int64_t>(0, playbackTimeline.playedTick(tick, player.playedTick()));
            player.seek(played);
            scorePage->playedPosition = played;
            scorePage->setPlaybackTick(tick);
            trackOverview->playbackBar = measure;
            trackOverview->viewport()->update();
            // No bar has index -1, so this forgets the bar that was followed before the seek.
            lastFollowedBar = -1;
            if (pianoRoll != nullptr)
                pianoRoll->canvas()->setPlayhead(tick);
        }
        scorePage->update();
        // The cursor came from the canvas, which already shows this score: following it must not send the canvas
        // cursor back to the bar's start.
        if (pianoRoll != nullptr)
            pianoRoll->scoreReplaced = false;
        syncViewsToCursor(false);
    });
}

void MainWindow::pianoRollClipboardCommand(const QString& id)
{
    PianoRollCanvas* canvas = pianoRoll != nullptr ? pianoRoll->canvas() : nullptr;
    if (canvas == nullptr)
        return;
    if (id == QLatin1String("Edit_Copy")) {
        canvas->copySelection();
    } else if (id == QLatin1String("Edit_Cut")) {
        // Notes are deleted only if the copy reported success, so a cut that copied nothing
        // removes nothing.
        if (canvas->copySelection())
            canvas->deleteSelection();
    } else if (id == QLatin1String("Edit_Paste")) {
        canvas->paste();
    } else if (id == QLatin1String("Edit_SelectAll")) {
        canvas->selectAll();
    }
    // Runs after each command, and also for an id that matched none of the branches.
    refreshClipboardKind();
}

// Builds a menu for the selected notes whose effect entries stand in for the window's own actions.
// Without a canvas or a selection no menu appears.
void MainWindow::showPianoRollEffectsMenu(const QPoint& globalPosition)
{
    PianoRollCanvas* canvas = pianoRoll != nullptr ? pianoRoll->canvas() : nullptr;
    if (canvas == nullptr)
        return;
    const QList<PianoRollEdit> selected = canvas->selectedEdits();
    if (selected.isEmpty())
        return;
    // Must come before the entries are built, because each one copies the enabled state of its
    // window action at that moment.
    refreshActionStates();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PianoRollEffectsMenu"));
    static const char* const noteEffects[] = {
        "NoteEffect_GhostNote", "NoteEffect_DeadNote", "NoteEffect_Accent", "NoteEffect_HeavyAccent",
        "NoteEffect_LetRing", "NoteEffect_PalmMute", "NoteEffect_Staccato", "NoteEffect_HammerOnPullOff",
        "NoteEffect_Vibrato", "NoteEffect_Bend", "NoteEffect_Trill", "NoteEffect_GraceNote",
        "NoteEffect_Harmonic_Natural", "NoteEffect_Harmonic_Artificial", "NoteEffect_TremoloPicking_1",
        "NoteEffect_LegatoSlide", "NoteEffect_ShiftSlide", "Note_SoundDuration"};
    static const char* const beatEffects[] = {
        "BeatEffect_WideVibrato", "BeatEffect_FadeIn", "BeatEffect_Upstroke", "BeatEffect_Downstroke",
        "BeatEffect_PickStroke_Up", "BeatEffect_PickStroke_Down", "BeatEffect_Tapping", "BeatEffect_Slap",
        "BeatEffect_Pop", "BeatEffect_TremoloBar"};
    const auto fill = [&](QMenu* submenu, const auto& ids) {
        for (const char* id : ids) {
            // An id with no registered action is skipped, so the lists may name more effects than
            // the window offers.
            QAction* windowAction = actions.value(QLatin1String(id));
            if (windowAction == nullptr)
                continue;
            QAction* entry = submenu->addAction(windowAction->icon(), windowAction->text());
            // The selection can disable an entry further. Because the entry is a separate action,
            // this leaves the window action's own state alone.
            entry->setEnabled(windowAction->isEnabled() && pianoRollEffectAllowed(QLatin1String(id), selected));
            // Triggering the window action sends the choice through the same handler as its other
            // uses. The pointer is captured by value because the loop variable is gone when the
            // entry is clicked.
            QObject::connect(entry, &QAction::triggered, this,
                             [windowAction] { windowAction->activate(QAction::Trigger); });
        }
    };
    fill(menu.addMenu(QStringLiteral("Note Effects")), noteEffects);
    fill(menu.addMenu(QStringLiteral("Beat Effects")), beatEffects);
    menu.addSeparator();
    QAction* remove = menu.addAction(QStringLiteral("Delete Selected Notes"));
    QObject::connect(remove, &QAction::triggered, this, [this] {
        if (pianoRoll != nullptr && pianoRoll->canvas() != nullptr)
            pianoRoll->canvas()->deleteSelection();
    });
    // The menu lives on the stack, so a replacement runner must be done with it before returning,
    // as exec is.
    if (runContextMenu)
        runContextMenu(menu, globalPosition);
    else
        menu.exec(globalPosition);
}

// Both the effects menu and pianoRollEffectCommand ask here, so a greyed entry and a refused
// command follow the same rule. Without a score the answer is false.
bool MainWindow::pianoRollEffectAllowed(const QString& id, const QList<PianoRollEdit>& selected) const
{
    return score != nullptr && tesk::pianoRoll::effectAllowed(*score, id, selected);
}

// Returns true when the piano roll has taken the command, not when a note has moved. An empty
// selection still counts as taken; another layout or a foreign id gives false.
bool MainWindow::pianoRollPositionCommand(const QString& id)
{
    if (preferences.layout != QLatin1String("PianoRoll") || pianoRoll == nullptr || score == nullptr)
        return false;
    if (id != QLatin1String("Note_TransposeUpSemitone") && id != QLatin1String("Note_TransposeDownSemitone")
        && id != QLatin1String("Note_MoveUp") && id != QLatin1String("Note_MoveDown"))
        return false;
    const QList<PianoRollEdit> selected =
        pianoRoll->canvas() != nullptr ? pianoRoll->canvas()->selectedEdits() : QList<PianoRollEdit>();
    const QAction* action = actions.value(id);
    tesk::pianoRoll::positionCommand(edits(), id, selected, action != nullptr ? action->text() : id);
    return true;
}

// As with position commands, true means the command was taken. An empty selection, an unsupported
// effect or a refused one ends with true and no change; false is for another layout, blocked
// editing or a foreign id.
bool MainWindow::pianoRollEffectCommand(const QString& id)
{
    if (preferences.layout != QLatin1String("PianoRoll") || pianoRoll == nullptr || score == nullptr
        || tesk::editing::editingBlocked(edits()))
        return false;
    if (!id.startsWith(QLatin1String("NoteEffect_")) && !id.startsWith(QLatin1String("BeatEffect_"))
        && id != QLatin1String("Note_SoundDuration"))
        return false;
    const QList<PianoRollEdit> selected =
        pianoRoll->canvas() != nullptr ? pianoRoll->canvas()->selectedEdits() : QList<PianoRollEdit>();
    if (selected.isEmpty())
        return true;
    if (!tesk::pianoRoll::isDialogEffect(id) && !tesk::pianoRoll::isToggleEffect(id))
        return true;
    if (!pianoRollEffectAllowed(id, selected))
        return true;
    const PianoRollEdit& first = selected.front();
    if (tesk::pianoRoll::isDialogEffect(id)) {
        // This is a copy, not a reference: dialogCommand may change the score, and
        // copyDialogEffect needs the measures as they were. The note pointer below points into
        // this copy, so it does not depend on the live document.
        const tesk::Json before = score->document["song"]["tracks"][static_cast<std::size_t>(first.track)]["measures"];
        const tesk::Json* note = nullptr;
        if (const tesk::Json* beats = tesk::editing::voiceBeats(before[static_cast<std::size_t>(first.sourceMeasure)], first.voice))
            note = &(*beats)[static_cast<std::size_t>(first.sourceBeat)]["notes"][static_cast<std::size_t>(first.sourceNote)];
        if (note == nullptr)
            return true;
        scorePage->clearSelection();
        scorePage->update();
        // dialogCommand receives only the id, so the page cursor must be on the first selected
        // note before it runs. A note without a string number falls back to string 1.
        tesk::editing::setPageCursor(*scorePage, Selection{first.track, first.sourceMeasure, first.voice, first.sourceBeat,
                                                          static_cast<int>(tesk::editing::integerOr(*note, "string", 1))});
        scorePage->rememberedTick = -1;
        {
            // The dialog's own commit and the copy to the other notes are one step; the group closes on every
            // way out, so a failing dialog never leaves Undo and Redo switched off.
            const MemoryUndoStack::MacroScope step(undoStack, QStringLiteral("Piano roll: selected note effect"));
            dialogCommand(id);
            tesk::pianoRoll::copyDialogEffect(edits(), id, selected, before);
        }
        pianoRoll->focusCanvas();
        return true;
    }
    // Focus goes back to the canvas only if the toggle reports success, but the command counts as
    // taken either way.
    if (tesk::pianoRoll::toggleEffect(edits(), id, selected))
        pianoRoll->focusCanvas();
    return true;
}

// Connects the pane's callbacks to this window. The pane and its canvas must exist already, and
// the window must outlive any call, since each callback captures it.
void MainWindow::wirePianoRoll()
{
    // Failures inside the pane are shown where the window shows its warnings.
    pianoRoll->showWarning = [this](const QString& title, const QString& text) {
        if (showWarning)
            showWarning(title, text);
    };
    // Each zoom change is written to the settings file at once, not held until the window closes.
    pianoRoll->zoomChanged = [this](int horizontal, int vertical) {
        preferences.pianoRollHorizontalZoom = horizontal;
        preferences.pianoRollVerticalZoom = vertical;
        preferences.save(settingsPath);
    };
    pianoRoll->canvas()->trackTransposition = [this](int track) { return scoreTransposition(track); };
    pianoRoll->editRequested = [this](const PianoRollEdit& edit) { applyPianoRollEdit(edit); };
    pianoRoll->editsRequested = [this](const QList<PianoRollEdit>& list) { applyPianoRollEdits(list); };
    pianoRoll->durationStepRequested = [this](bool shorter) { pianoRollDurationStep(shorter); };
    pianoRoll->appendBarRequested = [this] {
        bool appended = false;
        // The guard covers what appendPianoRollBar does not catch itself; in that case the flag
        // stays false and the pane learns that no bar was added.
        runGuarded(QStringLiteral("Piano Roll"), [&] { appended = appendPianoRollBar(); });
        return appended;
    };
    pianoRoll->cursorMoved = [this](int track, int voice, int measure, int tick) {
        pianoRollCursorMoved(track, voice, measure, tick);
    };
    pianoRoll->clipboardChanged = [this] {
        runGuarded(QStringLiteral("Piano Roll"), [this] {
            refreshClipboardKind();
            refreshActionStates();
        });
    };
    pianoRoll->effectIcon = [this](const QString& id) {
        const QAction* action = actions.value(id);
        // An effect without a registered action gets an empty icon.
        return action != nullptr ? action->icon() : QIcon();
    };
    pianoRoll->contextMenuRequested = [this](const QPoint& globalPosition) {
        runGuarded(QStringLiteral("Piano Roll"), [&] { showPianoRollEffectsMenu(globalPosition); });
    };
}
