/*
 * Moves a note into the active voice by editing a copy of the cursor's bar and pushing the bar
 * before and after as one undo command. A clash or a move that finds nothing to do returns before
 * the push, so the history gains no step.
 */
#include "editing/voice_note_command.h"

#include "editing/bar_structure.h"
#include "editing/document_access.h"
#include "editing/measure_commit.h"
#include "editing/memory_undo_stack.h"
#include "editing/rest_filling.h"
#include "model/score.h"
#include "view/score_page.h"

namespace tesk::editing {

void moveVoiceNote(EditHost& host)
{
    if (editingBlocked(host) || host.page().selectionActive)
        return;
    // Holding the shared pointer keeps the score alive while `before` and `record` refer into it.
    const std::shared_ptr<Score> score = host.liveScore();
    ScorePage& page = host.page();
    const Selection cursor = pageCursor(page);
    const Json& before = measureAt(score->document, cursor.track, cursor.bar);
    // Only this copy is edited; `before` still refers to the live bar.
    Json after = before;
    const Measure& record = recordAt(*score, cursor.track, cursor.bar);
    const VoiceNoteMove move = moveNoteToVoice(after, cursor.voice, cursor.string, record.start, page.cursorTick());
    if (move.outcome == VoiceNoteMove::Outcome::Clash) {
        host.showStatusMessage(QStringLiteral("That string already contains a note in the active voice."));
        return;
    }
    if (move.outcome != VoiceNoteMove::Outcome::Moved)
        return;
    MeasureCursor fields;
    fields.clearFreeTick = true;
    fields.voice = cursor.voice;
    // The note keeps its string, while the beat index may differ between the voices.
    fields.stringBefore = fields.stringAfter = cursor.string;
    fields.beatBefore = cursor.beat;
    fields.beatAfter = move.targetBeat;
    host.undoStack().push(measureEditCommand(host, QStringLiteral("Move note to active voice"), cursor.track,
                                             cursor.bar, before, std::move(after), fields, true, true));
    host.focusEditingView();
}

}
