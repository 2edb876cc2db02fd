// Dynamics written as note velocities: over the range as one whole-track step, or at the cursor note (or the
// whole cursor beat) as one measure step.
#include "editing/dynamics.h"

#include "editing/document_access.h"
#include "editing/document_commit.h"
#include "editing/json_read.h"
#include "editing/measure_commit.h"
#include "editing/memory_undo_stack.h"
#include "editing/range_edits.h"
#include "model/score.h"
#include "view/score_page.h"

namespace tesk::editing {

// A level is its position in this list, and levelVelocity computes from that position, so
// reordering or inserting a name changes the velocity that commands write.
const QStringList& dynamicLevels()
{
    static const QStringList levels{QStringLiteral("ppp"), QStringLiteral("pp"), QStringLiteral("p"),
                                    QStringLiteral("mp"),  QStringLiteral("mf"), QStringLiteral("f"),
                                    QStringLiteral("ff"),  QStringLiteral("fff")};
    return levels;
}

// Runs from 15 for level 0 to 127 for level 7, the top of the MIDI velocity range; "mf" is level 4
// and gives 16 x 4 + 15 = 79.
int levelVelocity(int level)
{
    return 16 * level + 15;
}

void dynamicCommand(EditHost& host, const QString& id)
{
    // Dropping the eight characters of "Dynamic_" leaves the level name: "Dynamic_ff" becomes
    // "ff", level 6. A name outside the list gives -1 and returns before the entry velocity is
    // touched.
    const int level = static_cast<int>(dynamicLevels().indexOf(id.mid(8)));
    if (level < 0)
        return;
    const std::shared_ptr<Score> score = host.liveScore();
    if (score == nullptr || host.loadingOrSaving())
        return;
    EntryState& entry = host.entry();
    // Set before any note is looked at, so the new dynamic holds for later entry even when the
    // range or the cursor beat has no notes.
    entry.entryVelocity = levelVelocity(level);
    const int velocity = entry.entryVelocity;
    ScorePage& page = host.page();
    const Selection cursor = pageCursor(page);
    const QString label = QStringLiteral("Note dynamic");

    if (page.selectionActive) {
        Json copy = trackWorkingCopy(*score, page);
        forEachSelectedBeat(page, workingMeasures(copy, cursor.track), [velocity](int, int, Json& beat) {
            if (Json* notes = memberOf(beat, "notes"); notes != nullptr && notes->is_array())
                for (Json& note : *notes)
                    note["velocity"] = velocity;
        });
        // An unchanged copy records nothing, so giving a range the level it already has adds no
        // undo step.
        commitDocument(host, label, std::move(copy), cursor);
        host.syncRhythm(true);
        host.focusEditingView();
        return;
    }

    const Json& before = measureAt(score->document, cursor.track, cursor.bar);
    Json after = before;
    Json* beats = voiceBeats(after, cursor.voice);
    if (beats != nullptr && cursor.beat >= 0 && static_cast<std::size_t>(cursor.beat) < beats->size()) {
        Json& beat = (*beats)[static_cast<std::size_t>(cursor.beat)];
        // Without the chord setting only the note on the cursor's string is written; a note that
        // has no "string" counts as string 0.
        const bool wholeBeat = host.dynamicsToChord();
        if (Json* notes = memberOf(beat, "notes"); notes != nullptr && notes->is_array())
            for (Json& note : *notes)
                if (wholeBeat || integerOr(note, "string", 0) == cursor.string)
                    note["velocity"] = velocity;
    }
    // Comparing whole measures keeps an empty step out of the history when no note matched or the
    // velocity was already there.
    if (after != before) {
        // The cursor stays where it is on undo and redo.
        host.undoStack().push(measureEditCommand(host, label, cursor.track, cursor.bar, before, std::move(after),
                                                 MeasureCursor{}, false, true));
    }
    host.syncRhythm(true);
    host.focusEditingView();
}

}
