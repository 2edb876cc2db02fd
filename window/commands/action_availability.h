#pragma once
// Which editing commands the window offers: the facts gathered at the cursor and the selection, the editable
// state, the set of editing controls and the rule of each command, and the enabled and check state that follow.
// Plain data in and out; the window applies the answers to its actions.
#include "model/json.h"
#include "view/selection_point.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace tesk {
class Score;
}

namespace tesk::availability {

// The cursor facts every rule reads, gathered afresh by each refresh.
struct ActionContext {
    int pianoRollEdits = 0;  // selected piano-roll notes, in the piano-roll layout only
    bool noRangeSelection = true;
    bool normalNote = false;
    bool percussionTrack = false;
    bool rangeSelection = false;
    bool selectionHasNotes = false;
    bool beatHasNotes = false;
    int beatStatus = 0;
    bool deadNote = false;
    bool tiedNote = false;
    int noteType = 0;
    bool pitchedNote = false;
    bool cursorValid = false;
    int selectedBeats = 0;
    // The selection is the cursor's beat alone, as "Go to location" leaves it: a beat's own commands still apply.
    bool selectionIsCursorBeat = false;
};

// The window's state beside the context: what runs, the layout, the history, and rules that look further into
// the score, asked only when their id is reached.
struct WindowFacts {
    bool scorePresent = false;
    bool loading = false;
    bool saving = false;
    bool playingFlag = false;
    std::int64_t playbackTick = -1;  // negative: the page shows no playhead
    QString layout = QStringLiteral("Page");
    int cursorVoice = 0;
    int cursorTrack = 0;
    int trackCount = 0;
    int barCount = 0;
    int undoIndex = 0;
    int undoCount = 0;
    bool wholeBarSelection = false;
    QString clipboardKind;  // the kind of the clipboard packet with a payload; empty when there is none
    bool pianoRollCanvas = false;
    // "Voice_MoveNoteToActive", "Note_ForceTupletBracket" and the single-note moves and transpositions; an
    // empty callable answers false.
    std::function<bool(const QString& id)> cursorRule;
    std::function<bool(const QString& id)> pianoRollEffectAllowed;
};

// The page's cursor and range selection as the gathering reads them.
struct CursorFacts {
    int track = 0;
    int bar = 0;
    int voice = 0;
    int beat = 0;
    int string = 1;
    bool notationEntry = false;  // the cursor stands in the notation staff
    bool onNote = false;         // ... on an existing note
    bool selectionActive = false;
    bool wholeBarSelection = false;
    SelectionPoint anchor;
    SelectionPoint end;
};

// Reads the cursor beat and, with a range selection, the beats of the selected bars of the cursor track.
// Without a score or with the cursor outside its tracks and bars every fact is false or 0.
ActionContext gatherContext(const Score* score, const CursorFacts& cursor, int pianoRollEdits);

// The playing flag is set or the page shows a playhead.
bool playing(const WindowFacts& window);
// A valid cursor, no load or save running and nothing playing.
bool editable(const ActionContext& context, const WindowFacts& window);

// Whether a command id is an editing control, whose state this unit decides.
bool editingControl(const QString& id);

// The rule of one editing control while the window is editable; the first matching rule decides.
bool commandAvailable(const ActionContext& context, const WindowFacts& window, const QString& id);

struct ControlState {
    bool enabled = false;
    bool uncheck = false;  // clear the check mark
};

// An editing control's state: "Tempo_StartingTempo" only needs a valid cursor and no load or save; a disabled
// control loses its check mark while playing, a disabled dynamic always; "Dynamic_ApplyToChord" and
// "Voice_GrayInactive" never lose theirs here.
ControlState editingControlState(const QString& id, const ActionContext& context, const WindowFacts& window);

// The actions the piano-roll layout always disables.
bool disabledInPianoRoll(const QString& id);

// The track moves ("Track_First", "Track_Previous", "Track_Next", "Track_Last" and the selector's
// "Track_GoToP" and "Track_GoToN"): each is offered only where it leads to another track. Nothing for any
// other id.
std::optional<bool> trackMoveAvailable(const QString& id, const WindowFacts& window);

}
