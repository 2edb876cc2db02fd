// The window's side of action availability: it gathers the page's cursor and its own running state and puts
// the answers on its actions.
#include "editing/effects/note_position.h"
#include "model/score.h"
#include "pianoroll/piano_roll_canvas.h"
#include "pianoroll/piano_roll_view.h"
#include "view/score_page.h"
#include "window/commands/action_availability.h"
#include "window/commands/action_refresh.h"
#include "window/navigation/cursor_rules.h"
#include "window/main_window.h"

namespace availability = tesk::availability;

// Recomputes at once, for callers that need the actions correct when this returns.
void MainWindow::refreshActionStates()
{
    actionRefreshes.now();
}

void MainWindow::requestActionRefresh()
{
    actionRefreshes.request(undoStack.changing());
}

// Copies the page's cursor and the window's state into plain fact structures and lets the
// availability rules decide from them. The two callbacks cover the questions that need the live
// window.
void MainWindow::recomputeActionStates()
{
    if (actionStatesRefreshed)
        actionStatesRefreshed();
    // Undo and redo are set before the page check, so they are updated even while there is no
    // page.
    applyHistoryActions();
    if (scorePage == nullptr)
        return;
    const ScorePage& page = *scorePage;
    availability::CursorFacts cursor;
    cursor.track = page.currentTrack;
    cursor.bar = page.cursorBar;
    cursor.voice = page.cursorVoice;
    cursor.beat = page.cursorBeat;
    cursor.string = page.cursorString;
    cursor.notationEntry = page.cursorInNotation;
    cursor.onNote = page.cursorHasStep;
    cursor.selectionActive = page.selectionActive;
    cursor.wholeBarSelection = page.wholeBarSelection;
    cursor.anchor = page.selectionAnchor;
    cursor.end = page.selectionEnd;
    // In the piano roll the note commands follow its selected notes.
    const bool pianoRollLayout = preferences.layout == QLatin1String("PianoRoll") && pianoRoll != nullptr
                                 && pianoRoll->canvas() != nullptr;
    // Outside the piano roll the list stays empty, so the context is gathered with a selection
    // count of 0.
    const QList<PianoRollEdit> selected = pianoRollLayout ? pianoRoll->canvas()->selectedEdits() : QList<PianoRollEdit>();
    const availability::ActionContext context =
        availability::gatherContext(score.get(), cursor, static_cast<int>(selected.size()));

    availability::WindowFacts facts;
    facts.scorePresent = score != nullptr;
    facts.loading = loading;
    facts.saving = saving;
    facts.playingFlag = player.running();
    facts.playbackTick = page.playbackTick;
    facts.layout = preferences.layout;
    facts.cursorVoice = page.cursorVoice;
    facts.cursorTrack = page.currentTrack;
    facts.trackCount = score != nullptr ? static_cast<int>(score->tracks.size()) : 0;
    facts.barCount = score != nullptr ? score->barCount : 0;
    facts.undoIndex = undoStack.index;
    facts.undoCount = static_cast<int>(undoStack.entries.size());
    facts.wholeBarSelection = page.wholeBarSelection;
    facts.clipboardKind = clipboardKind;
    facts.pianoRollCanvas = pianoRoll != nullptr && pianoRoll->canvas() != nullptr;
    // This callback and the next hold references to locals of this function, including facts
    // itself. They are valid only until it returns, so facts must not be stored or copied for
    // later use.
    facts.pianoRollEffectAllowed = [this, &selected](const QString& id) { return pianoRollEffectAllowed(id, selected); };
    facts.cursorRule = [this, &cursor, &facts](const QString& id) {
        // Without a score every cursor rule answers no, which also protects the score dereferences
        // below.
        if (score == nullptr)
            return false;
        availability::RuleCursor rule;
        rule.track = cursor.track;
        rule.bar = cursor.bar;
        rule.voice = cursor.voice;
        rule.beat = cursor.beat;
        rule.string = cursor.string;
        rule.tick = scorePage->cursorTick();
        rule.rangeSelection = cursor.selectionActive;
        rule.wholeBarSelection = cursor.wholeBarSelection;
        rule.notationEntry = cursor.notationEntry;
        rule.onNote = cursor.onNote;
        // The playing test reads facts when the rule is called, not when it is defined, so the
        // fields have to be filled in before the rules are applied.
        rule.busy = loading || saving || availability::playing(facts);
        if (id == QLatin1String("Voice_MoveNoteToActive"))
            return availability::otherVoiceHasNote(*score, rule);
        if (id == QLatin1String("Note_ForceTupletBracket"))
            return availability::tupletBracketAtCursor(*score, rule, [this](int bar, std::int64_t tick) {
                return scorePage->selectionContains(bar, tick);
            });
        // Identifiers other than the two above are allowed exactly when the note position command
        // finds a valid target, so the action's state and the command share one check.
        return notePositionTarget(id).ok;
    };
    // Has to stay last: it needs the completed facts, and the callbacks refer to locals that end
    // with this function.
    availability::applyActionStates(interface, *this, context, facts);
}
