// The piano roll's copy, delete and paste of its selection, through "piano" clipboard packets.
#include "pianoroll/piano_roll_canvas.h"

#include <algorithm>

#include "editing/clipboard/shared_clipboard.h"
#include "model/score.h"
#include "model/ticks.h"
#include "pianoroll/piano_clipboard.h"
#include "view/beep.h"

namespace {

// The Note object of a canvas note item in the score document, null when the document has none there.
tesk::Json documentNote(const tesk::Score& score, int track, int voice, const PianoRollCanvas::NoteItem& item)
{
    // The walk keeps one pointer that turns null at the first missing key or index. The && chain
    // below stops at that step, so neither lambda dereferences a null pointer.
    const tesk::Json* at = &score.document;
    const auto step = [&at](const char* key) {
        at = at->is_object() && at->contains(key) ? &(*at)[key] : nullptr;
        return at != nullptr;
    };
    const auto index = [&at](int i) {
        at = at->is_array() && i >= 0 && static_cast<std::size_t>(i) < at->size() ? &(*at)[static_cast<std::size_t>(i)]
                                                                                 : nullptr;
        return at != nullptr;
    };
    if (step("song") && step("tracks") && index(track) && step("measures") && index(item.measure) && step("voices")
        && index(voice) && step("beats") && index(item.beat) && step("notes") && index(item.note))
        return *at;
    return tesk::Json();
}

}

// Returns true only once the packet has been stored; cut relies on that result before it deletes
// anything. With no selection, selectedNotes supplies the notes lying exactly at the cursor, so
// those are copied.
bool PianoRollCanvas::copySelection()
{
    const QList<const NoteItem*> notes = selectedNotes();
    if (notes.isEmpty() || score_ == nullptr)
        return false;
    // A packet that paste would refuse must not replace what the clipboard holds.
    const bool tooLong = std::any_of(notes.begin(), notes.end(), [](const NoteItem* item) {
        return item->length > tesk::pianoRoll::longestPastedNote;
    });
    if (notes.size() > tesk::pianoRoll::mostPastedNotes || tooLong) {
        tesk::beep();
        return false;
    }
    // Ticks are stored relative to the earliest copied note, so paste can lay the group down at
    // the cursor. Notes at 960 and 1440 are stored as 0 and 480.
    int earliest = notes.front()->tick;
    for (const NoteItem* item : notes)
        earliest = std::min(earliest, item->tick);
    tesk::Json payload = tesk::Json::array();
    // The pitch stored here is the shown one, with the transposition included; insertEdit
    // subtracts the transposition of the pasting canvas again.
    for (const NoteItem* item : notes)
        payload.push_back({{"deltaTick", item->tick - earliest},
                           {"length", item->length},
                           {"note", documentNote(*score_, track_, voice_, *item)},
                           {"pitch", item->pitch}});
    tesk::sharedClipboard::setPacket("piano", payload);
    if (clipboardChanged)
        clipboardChanged();
    return true;
}

void PianoRollCanvas::deleteSelection()
{
    QList<const NoteItem*> notes = selectedNotes();
    if (notes.isEmpty())
        return;
    // The edits address notes by measure, beat and note index, so they go out from last to first.
    // Removing note 2 of a beat before note 1 leaves index 1 valid for a receiver that applies
    // them in list order.
    std::sort(notes.begin(), notes.end(), [](const NoteItem* a, const NoteItem* b) {
        return std::tie(a->measure, a->beat, a->note) > std::tie(b->measure, b->beat, b->note);
    });
    QList<PianoRollEdit> edits;
    for (const NoteItem* item : notes)
        edits.push_back(editOf(*item, PianoRollEdit::Delete));
    // The edits are values by now, so the pointers into the items are no longer needed when the
    // receiver changes the score.
    selection.clear();
    pressedItem_ = -1;
    emitEdits(edits);
    repaintAndNotify();
}

void PianoRollCanvas::paste()
{
    const tesk::sharedClipboard::Packet& packet = tesk::sharedClipboard::packet();
    if (packet.kind != "piano")
        return;
    const auto entries = tesk::pianoRoll::readPianoPayload(packet.payload);
    const tesk::Track* track = shownTrack();
    // A negative cursor tick means that no cursor has been placed yet, so there is no position to
    // paste at.
    if (!entries || track == nullptr || track->measures.empty() || cursorTick_ < 0)
        return;
    const long long first = track->measures.front().start;
    const long long end = static_cast<long long>(track->measures.back().start) + track->measures.back().length;
    QList<PianoRollEdit> edits;
    for (const tesk::pianoRoll::PianoEntry& entry : *entries) {
        const long long tick = cursorTick_ + entry.deltaTick;
        // An entry that starts before the first bar or ends beyond the largest tick is left out by
        // itself; the others are still pasted. The bound also keeps the narrowing to int in
        // insertEdit exact.
        if (tick < first || tick + entry.length > tesk::maxTick)
            continue;
        // Past the last bar the bar is the last one; the owner appends the bars the note needs.
        const int measure = tick < end ? measureAtTick(tick) : static_cast<int>(track->measures.size()) - 1;
        PianoRollEdit edit = insertEdit(measure, tick, entry.pitch, entry.length);
        edit.note = entry.note;
        edits.push_back(std::move(edit));
    }
    if (edits.isEmpty())
        return;
    selection.clear();
    pressedItem_ = -1;
    pendingSelection.clear();
    // Each key holds the shown pitch in the upper 32 bits and the tick in the lower 32; adding the
    // transposition undoes the subtraction in insertEdit. The inner cast to quint32 keeps a
    // negative value from spreading its sign bits into the other half.
    for (const PianoRollEdit& edit : std::as_const(edits))
        pendingSelection.push_back(static_cast<quint64>(static_cast<quint32>(edit.targetPitch + transposition_)) << 32
                                   | static_cast<quint32>(edit.targetTick));
    pasteRunning = true;
    // The flag and the pending keys must last exactly as long as emitEdits runs. The destructor
    // resets both even when a callback leaves by an exception.
    struct PasteEnd {
        PianoRollCanvas& canvas;
        ~PasteEnd()
        {
            canvas.pasteRunning = false;
            canvas.pendingSelection.clear();
        }
    } pasteEnd{*this};
    emitEdits(edits);
}
