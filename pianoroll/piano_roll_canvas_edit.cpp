// The canvas's small editing operations between its model and its gestures: hit tests, snapping to the grid,
// the end of a note being drawn, which pitches the strings reach, placing the cursor (asking for bars past the
// end), the move of one note, the marquee, inserting at the cursor, and selecting by pitch, bar or place.
#include "pianoroll/piano_roll_canvas.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/score.h"
#include "model/ticks.h"
#include "pianoroll/string_reach.h"

namespace {

// Gives hit tests two pixels of slack on every side, so a press just beside a thin note still
// finds it.
QRectF grownByTwo(const QRectF& rect)
{
    return rect.adjusted(-2.0, -2.0, 2.0, 2.0);
}

// Rounds to a whole tick and pins the result to the int range, because converting an out-of-range
// double to an integer is undefined. The comparisons are negated so that NaN, which fails every
// comparison, ends at the minimum too.
long long nearestTick(double value)
{
    const double rounded = std::round(value);
    if (!(rounded > static_cast<double>(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    if (!(rounded < static_cast<double>(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    return static_cast<long long>(rounded);
}

}

// Returns the index of the note under the point, or -1. Each chunk rectangle stands for 128
// consecutive items, so a miss skips them all at once: with 300 items, chunk 2 covers 256 to 299.
// Both loops run backwards, so where notes overlap the one with the highest index wins.
int PianoRollCanvas::itemAt(double x, double y) const
{
    const QPointF point(x, y);
    for (qsizetype chunk = chunks_.size() - 1; chunk >= 0; --chunk) {
        if (!grownByTwo(chunks_[chunk]).contains(point))
            continue;
        const qsizetype first = chunk * 128;
        for (qsizetype i = std::min<qsizetype>(first + 127, items_.size() - 1); i >= first; --i)
            if (grownByTwo(items_[i].rect).contains(point))
                return static_cast<int>(i);
    }
    return -1;
}

void PianoRollCanvas::updateHoverCursor(double x, double y)
{
    // During a resize the pointer may leave the note, so the resize shape is kept without a hit
    // test.
    if (dragging_ && resizeMode_) {
        setCursor(Qt::SizeHorCursor);
        return;
    }
    const int i = itemAt(x, y);
    if (i >= 0) {
        const QRectF& rect = items_[i].rect;
        // The resize zone is the last 8 pixels of the note plus the slack. For a note from x 40 to
        // 140 it runs from 132 to 142; a note of 8 pixels or less is resize zone over its whole
        // width.
        if (grownByTwo(rect).contains(QPointF(x, y)) && x >= rect.left() + rect.width() - 8.0) {
            setCursor(Qt::SizeHorCursor);
            return;
        }
    }
    unsetCursor();
}

// Rounds to the nearest grid step, counted from the start of the bar that holds the tick, so bars
// of odd length keep their own grid. Without a track the tick comes back unchanged.
long long PianoRollCanvas::snapTick(long long tick) const
{
    const tesk::Track* track = shownTrack();
    if (track == nullptr || track->measures.empty())
        return tick;
    // A step of at least 1 keeps the divisions below from dividing by zero.
    const long long step = std::max(1, insertionLength_);
    const long long first = track->measures.front().start;
    const long long last = track->measures.back().start;
    const long long end = last + track->measures.back().length;
    long long t = std::clamp<long long>(tick, first, 2147483646);
    if (t < end) {
        const long long start = track->measures[static_cast<std::size_t>(measureAtTick(t))].start;
        // With a bar starting at 3840 and a step of 240, tick 4000 gives (4000 + 120 - 3840) / 240
        // = 1 and so 4080. A tick late in a bar may round past that bar's end; the clamp holds it
        // only to the whole track.
        t = step * ((t + step / 2 - start) / step) + start;
        return std::clamp(t, first, end);
    }
    // Past the last bar the grid goes on from that bar's start. With the start at 3840, an end at
    // 7680 and a step of 240, tick 7900 becomes 8020 - 100 = 7920.
    t = t + step / 2 - ((t + step / 2 - last) % step);
    return std::min<long long>(t, 2147483646);
}

// Turns a pointer position into the end of a note that begins at startTick. When the snapped end
// does not lie after the start, it tries the snapped start, then one step further, then a single
// tick. With a bar at 0, a step of 240, a start of 100 and a pointer at tick 90, the first two
// tries give 0 and the third gives 240.
int PianoRollCanvas::endTickForX(long long startTick, double x) const
{
    const double b = xForTick(startTick);
    const long long step = std::max(1, insertionLength_);
    long long c = snapTick(startTick + nearestTick((x - b) / pixelsPerTick()));
    if (c <= startTick)
        c = snapTick(startTick);
    if (c <= startTick)
        c = snapTick(startTick + step);
    if (c > startTick)
        return static_cast<int>(std::min<long long>(c, tesk::maxTick));
    return static_cast<int>(std::min<long long>(startTick + 1, tesk::maxTick));
}

bool PianoRollCanvas::isPitchPlayable(int pitch) const
{
    const tesk::Track* track = shownTrack();
    if (track == nullptr)
        return false;
    // The pitch passed in is the shown one; the strings are asked about the pitch without the
    // transposition.
    return tesk::pianoRoll::isPitchPlayable(*track, fretCount(), pitch - transposition_);
}

// Inside the track, or when nobody can append bars, the cursor moves at once and is held to the
// last tick of the last bar. Beyond the end it stays where it is until deferredAppend has asked
// for a bar and calls back here.
void PianoRollCanvas::placeCursor(long long tick, int pitch)
{
    const tesk::Track* track = shownTrack();
    if (track == nullptr || track->measures.empty())
        return;
    const long long first = track->measures.front().start;
    const long long end = static_cast<long long>(track->measures.back().start) + track->measures.back().length;
    long long f = std::max(tick, first);
    if (f < end || !appendBarRequested) {
        f = std::min(f, end - 1);
        // When the bars span no ticks at all, no valid position exists, so the cursor keeps its
        // old one.
        if (first >= end)
            return;
        cursorTick_ = f;
        cursorPitch_ = std::clamp(pitch, lowest_, highest_);
        cursorMeasure_ = measureAtTick(f);
        cursorFree_ = true;
        scheduleCursorReport();
        repaintAndNotify();
        return;
    }
    // One request waits at a time; further moves past the end are dropped until it has run.
    if (appendPending_)
        return;
    appendPending_ = true;
    // The request runs from the event loop, after the current mouse or key handler has returned.
    // Tick and pitch are captured by copy because this call is over by then, and naming this
    // canvas as the context cancels the timer if it is destroyed.
    QTimer::singleShot(0, this, [this, f, pitch] { runGuarded([&] { deferredAppend(f, pitch); }); });
}

void PianoRollCanvas::deferredAppend(long long tick, int pitch)
{
    // This must be cleared before placeCursor runs again: if the tick still lies past the new end,
    // that call queues the next request, and the track grows until it reaches the tick.
    appendPending_ = false;
    const tesk::Track* track = shownTrack();
    if (track == nullptr || track->measures.empty())
        return;
    const bool appended = appendBarRequested ? appendBarRequested() : false;
    // The callback can change the score, so the track pointer taken before it must not be used
    // afterwards.
    track = shownTrack();
    if (track == nullptr || track->measures.empty())
        return;
    // If no bar was added, the tick is pulled back into the track; otherwise placeCursor would ask
    // again without end.
    if (!appended) {
        const long long end = static_cast<long long>(track->measures.back().start) + track->measures.back().length;
        tick = std::min(tick, end - 1);
    }
    placeCursor(tick, pitch);
}

// Puts the cursor at the start of the grid cell under the point. It rounds down where snapTick
// rounds to the nearest step, and it reports through cursorMoved directly instead of scheduling
// the report.
void PianoRollCanvas::setCursorFromPoint(double x, double y)
{
    const tesk::Track* track = shownTrack();
    if (y < 0 || measureX_.empty() || track == nullptr)
        return;
    const int i = measureAtX(x);
    const tesk::Measure& measure = track->measures[static_cast<std::size_t>(i)];
    const long long step = std::max(1, insertionLength_);
    const long long h = static_cast<long long>(std::floor((x - measureX_[static_cast<std::size_t>(i)]) / pixelsPerTick()));
    // The offset stays within the bar, so a point right of the last bar lands in its last cell.
    // The inner max keeps the bounds in order for a bar of length zero.
    long long u = std::clamp<long long>(h, 0, std::max(0, measure.length - 1));
    // With a step of 240, an offset of 500 becomes 480; in a bar that starts at 3840 the cursor
    // goes to 4320.
    u = u - (u % step) + measure.start;
    cursorTick_ = u;
    cursorMeasure_ = i;
    cursorPitch_ = pitchAtY(y);
    cursorFree_ = true;
    if (cursorMoved)
        cursorMoved(track_, voice_, i, static_cast<int>(u));
    repaintAndNotify();
}

// Rows run downwards from the highest pitch. With a highest pitch of 84 and rows 10 high, y 25
// falls in row 2 and gives 82; points above or below the rows take the nearest pitch.
int PianoRollCanvas::pitchAtY(double y) const
{
    return std::clamp(highest_ - static_cast<int>(std::floor(y / rowHeight_)), lowest_, highest_);
}

// Must cut positions into cells exactly as setCursorFromPoint does, because leftPress compares the
// two to recognise a second click on the cursor cell. The pitch is filled in even when no bar is
// found, so callers check the measure first.
PianoRollCanvas::Cell PianoRollCanvas::cellAt(QPointF point) const
{
    Cell cell;
    cell.pitch = pitchAtY(point.y());
    const tesk::Track* track = shownTrack();
    const int m = measureAtX(point.x());
    if (track == nullptr || m < 0)
        return cell;
    const tesk::Measure& measure = track->measures[static_cast<std::size_t>(m)];
    const long long step = std::max(1, insertionLength_);
    const long long offset = std::clamp<long long>(
        static_cast<long long>(std::floor((point.x() - measureX_[static_cast<std::size_t>(m)]) / pixelsPerTick())), 0,
        std::max(0, measure.length - 1));
    cell.measure = m;
    cell.tick = measure.start + offset - offset % step;
    return cell;
}

// The target starts out equal to the source, so a caller changes only what its edit alters.
// Pitches leave the canvas without the transposition.
PianoRollEdit PianoRollCanvas::editOf(const NoteItem& item, int kind) const
{
    PianoRollEdit edit;
    edit.kind = kind;
    edit.track = track_;
    edit.voice = voice_;
    edit.sourceMeasure = edit.targetMeasure = item.measure;
    edit.sourceBeat = item.beat;
    edit.sourceNote = item.note;
    edit.sourcePitch = edit.targetPitch = item.pitch - transposition_;
    edit.sourceTick = edit.targetTick = item.tick;
    edit.insertionLength = insertionLength_;
    edit.length = item.length;
    return edit;
}

// There is no source note here, so beat and note index keep their defaults and source and target
// name the same place. The tick and the length are narrowed to int, so the caller must keep them
// in that range.
PianoRollEdit PianoRollCanvas::insertEdit(int measure, long long tick, int pitch, long long length) const
{
    PianoRollEdit edit;
    edit.kind = PianoRollEdit::Insert;
    edit.track = track_;
    edit.voice = voice_;
    edit.sourceMeasure = edit.targetMeasure = measure;
    edit.sourcePitch = edit.targetPitch = pitch - transposition_;
    edit.sourceTick = edit.targetTick = static_cast<int>(tick);
    edit.insertionLength = insertionLength_;
    edit.length = static_cast<int>(length);
    return edit;
}

// Appends the move of one note, or returns false and appends nothing if it would leave the allowed
// ticks or reach an unplayable pitch. leftRelease gives up the whole drag at the first false, so a
// group moves together or not at all.
bool PianoRollCanvas::moveStep(const NoteItem& item, long long deltaTick, int deltaPitch,
                               QList<PianoRollEdit>& edits) const
{
    const tesk::Track* track = shownTrack();
    if (track == nullptr || track->measures.empty())
        return false;
    const long long tick = item.tick + deltaTick;
    const int pitch = item.pitch + deltaPitch;
    // The upper limit lies 960 below the largest int, so the cast of the target tick stays exact.
    if (tick > 2147482687 || tick < track->measures.front().start || !isPitchPlayable(pitch))
        return false;
    PianoRollEdit edit = editOf(item, PianoRollEdit::Move);
    edit.targetMeasure = measureAtTick(tick);
    edit.targetTick = static_cast<int>(tick);
    edit.targetPitch = pitch - transposition_;
    edits.push_back(std::move(edit));
    return true;
}

// Rebuilds the selection on every pointer move, so notes the rectangle no longer touches drop out
// again. When extending, it starts from the snapshot taken at the press, which keeps the earlier
// notes.
void PianoRollCanvas::updateMarqueeSelection()
{
    selection = extend_ ? selectionSnapshot_ : QSet<quint64>();
    for (qsizetype chunk = 0; chunk < chunks_.size(); ++chunk) {
        if (!chunks_[chunk].intersects(marqueeRect_))
            continue;
        const qsizetype end = std::min<qsizetype>(chunk * 128 + 128, items_.size());
        for (qsizetype i = chunk * 128; i < end; ++i)
            if (items_[i].rect.intersects(marqueeRect_))
                selection.insert(keyOf(items_[i]));
    }
}

void PianoRollCanvas::insertNoteAtCursor()
{
    if (score_ != nullptr && cursorTick_ >= 0 && isPitchPlayable(cursorPitch_))
        insertNote(cursorPitch_);
}

void PianoRollCanvas::insertNote(int pitch)
{
    const tesk::Track* track = shownTrack();
    if (!isPitchPlayable(pitch) || measureX_.empty() || track == nullptr)
        return;
    // Without a cursor, the note goes to the start of the first bar.
    if (cursorTick_ < 0) {
        cursorMeasure_ = 0;
        cursorTick_ = track->measures.front().start;
        repaintAndNotify();
    }
    // The edit is built before the notifications below, so a cursor change made during them does
    // not reach it.
    const PianoRollEdit edit = insertEdit(cursorMeasure_, cursorTick_, pitch, insertionLength_);
    cursorPitch_ = pitch;
    repaintAndNotify();
    if (editRequested)
        editRequested(edit);
}

// Returns true only when a fresh selection caught at least one note. Extending an existing
// selection returns false even if notes were added, and leaves the cursor's position alone.
bool PianoRollCanvas::selectPitch(int pitch, bool additive)
{
    if (shownTrack() == nullptr)
        return false;
    const bool extending = additive && !selection.isEmpty();
    if (!extending)
        selection.clear();
    for (const NoteItem& item : std::as_const(items_))
        if (item.pitch == pitch)
            selection.insert(keyOf(item));
    // A cursor that is not free cannot match in leftPress, so the next plain click on its cell
    // places the cursor instead of drawing a note.
    cursorFree_ = false;
    if (extending) {
        repaintAndNotify();
        return false;
    }
    cursorPitch_ = pitch;
    cursorToSelection();
    repaintAndNotify();
    return !selection.isEmpty();
}

void PianoRollCanvas::selectBar(int bar, bool additive)
{
    const tesk::Track* track = shownTrack();
    if (track == nullptr || bar < 0 || static_cast<std::size_t>(bar) >= track->measures.size())
        return;
    const bool extending = additive && !selection.isEmpty();
    if (!extending)
        selection.clear();
    const NoteItem* earliest = nullptr;
    for (const NoteItem& item : std::as_const(items_)) {
        if (item.measure != bar)
            continue;
        selection.insert(keyOf(item));
        // The cursor goes to the earliest note of the bar, and to the lowest pitch among notes
        // starting together. In an empty bar it goes to the bar's start and keeps its pitch.
        if (earliest == nullptr || item.tick < earliest->tick
            || (item.tick == earliest->tick && item.pitch < earliest->pitch))
            earliest = &item;
    }
    if (!extending) {
        cursorMeasure_ = bar;
        if (earliest != nullptr) {
            cursorTick_ = earliest->tick;
            cursorPitch_ = earliest->pitch;
        } else {
            cursorTick_ = track->measures[static_cast<std::size_t>(bar)].start;
        }
    }
    cursorFree_ = false;
    repaintAndNotify();
}

void PianoRollCanvas::moveCursorToBar(int bar)
{
    const tesk::Track* track = shownTrack();
    if (track == nullptr || bar < 0 || static_cast<std::size_t>(bar) >= track->measures.size())
        return;
    selection.clear();
    placeCursor(track->measures[static_cast<std::size_t>(bar)].start, cursorPitch_);
    // Has to follow placeCursor, which marks the cursor as free.
    cursorFree_ = false;
}

bool PianoRollCanvas::selectNoteAt(int tick, int shownPitch, int string)
{
    int found = -1;
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const NoteItem& item = items_[i];
        if (item.tick != tick || item.pitch != shownPitch)
            continue;
        // The same pitch can sound on two strings at one tick. A match on the wanted string ends
        // the search; otherwise the first note with that tick and pitch is taken.
        if (item.string == string) {
            found = static_cast<int>(i);
            break;
        }
        if (found < 0)
            found = static_cast<int>(i);
    }
    if (found < 0)
        return false;
    const NoteItem& item = items_[found];
    selection = {keyOf(item)};
    pressedItem_ = found;
    cursorTick_ = item.tick;
    cursorPitch_ = item.pitch;
    cursorMeasure_ = item.measure;
    cursorFree_ = false;
    scheduleCursorReport();
    repaintAndNotify();
    return true;
}

// With an empty selection, the notes exactly at the cursor's tick and pitch stand in for it. The
// pointers lead into the item list and last only until that list changes, so callers copy what
// they need before they send edits.
QList<const PianoRollCanvas::NoteItem*> PianoRollCanvas::selectedNotes() const
{
    QList<const NoteItem*> notes;
    for (const NoteItem& item : items_) {
        const bool taken = selection.isEmpty() ? item.tick == cursorTick_ && item.pitch == cursorPitch_
                                               : selection.contains(keyOf(item));
        if (taken)
            notes.push_back(&item);
    }
    return notes;
}

QList<PianoRollEdit> PianoRollCanvas::selectedEdits() const
{
    QList<PianoRollEdit> edits;
    for (const NoteItem* item : selectedNotes())
        edits.push_back(editOf(*item, PianoRollEdit::Move));
    return edits;
}

void PianoRollCanvas::selectAll()
{
    selection.clear();
    for (const NoteItem& item : std::as_const(items_))
        selection.insert(keyOf(item));
    repaintAndNotify();
}

// A receiver for whole lists gets one call and takes precedence; otherwise the edits go out one by
// one in list order. With neither callback set they are dropped.
void PianoRollCanvas::emitEdits(const QList<PianoRollEdit>& edits)
{
    if (editsRequested) {
        editsRequested(edits);
        return;
    }
    if (editRequested)
        for (const PianoRollEdit& edit : edits)
            editRequested(edit);
}
