// Collecting the canvas's note bars, ghost notes and note starts from the compiled score, all at once or bar by bar
// after an edit, with the chunk rectangles and the x index painting and hit tests use, and the selection carried
// across a collection.
#include "pianoroll/piano_roll_canvas.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/score.h"
#include "pianoroll/effect_ids.h"
#include "pianoroll/string_reach.h"
#include "pianoroll/tie_finder.h"

namespace {

// Painting steps through the notes with the same number written out, so both have to change
// together.
constexpr int chunkSize = 128;

// One step of the FNV-1a scheme, taking a whole 64-bit value at a time. The multiplication wraps
// around by design, and the result depends on the order of the values as well as on the values
// themselves.
std::uint64_t mixShape(std::uint64_t hash, std::int64_t value)
{
    hash ^= static_cast<std::uint64_t>(value);
    return hash * 1099511628211ULL;
}

// Works for any list whose elements have a rect. The count is rounded up, so 300 notes give 3
// rectangles, the last one covering 44 notes; an empty list gives none.
template <class Rects>
QList<QRectF> chunkRects(const Rects& list)
{
    QList<QRectF> rects;
    rects.reserve((list.size() + chunkSize - 1) / chunkSize);
    for (qsizetype first = 0; first < list.size(); first += chunkSize) {
        QRectF united = list[first].rect;
        const qsizetype end = std::min<qsizetype>(first + chunkSize, list.size());
        for (qsizetype i = first + 1; i < end; ++i)
            united = united.united(list[i].rect);
        rects.push_back(united);
    }
    return rects;
}

// Lengthens the bar a tied note continues (a note item or a ghost); false when there is none and the note needs a
// bar of its own.
template <class Bars, class Ties, class RectOf>
bool joinTie(Bars& bars, Ties& ties, int string, int pitch, int tick, int length, const RectOf& rectOf)
{
    const int found = ties.find(string, pitch, tick);
    if (found < 0)
        return false;
    auto& bar = bars[found];
    // The bar grows to the end of the tied note but never shrinks. A bar at tick 0 of length 960,
    // continued at 960 for 480, becomes 1440 long. The sum is taken in 64 bits and capped, so it
    // cannot overflow an int.
    const long long longer = std::max<long long>(bar.length, static_cast<long long>(tick) + length - bar.tick);
    bar.length = static_cast<int>(std::min<long long>(longer, std::numeric_limits<int>::max()));
    bar.rect = rectOf(bar.pitch, bar.tick, bar.length);
    // The finder keeps lengths of its own, so it is told the new one; a further tie in the same
    // chain is then looked up against the lengthened bar.
    ties.lengthen(string, pitch, bar.length);
    return true;
}

}

// pressedItem_ is an index into items_ and would name a different note after the next collection,
// so it is dropped with the lists. The selection and the cursor are left to the caller.
void PianoRollCanvas::clearCaches()
{
    items_.clear();
    chunks_.clear();
    ghosts_.clear();
    ghostChunks_.clear();
    events_.clear();
    xIndex_.clear();
    measureX_.clear();
    measureShapes_.clear();
    pressedItem_ = -1;
    previewCached_ = false;
}

void PianoRollCanvas::rebuild()
{
    const tesk::Track* track = shownTrack();
    const int measureCount = track != nullptr ? static_cast<int>(track->measures.size()) : 0;
    // Has to run before clearCaches, since it reads the old note bars to learn where the selected
    // notes were. The shapes are copied for the same reason.
    const std::vector<SelectedNote> previous = takeSelectedNotes(0, std::numeric_limits<int>::max());
    const std::vector<std::uint64_t> previousShapes = measureShapes_;
    clearCaches();
    if (track == nullptr) {
        fixSize();
        selection.clear();
        repaintAndNotify();
        return;
    }
    layoutMeasures();
    fixSize();
    // Remembers the transposition the pitches were collected with. takeSelectedNotes subtracts it,
    // so a note collected as 72 under a transposition of 12 is remembered as 60 and found again
    // under another transposition.
    collectedTransposition_ = transposition_;
    measureShapes_.assign(static_cast<std::size_t>(measureCount), 0);
    // One finder runs through all bars of the track, so that a tie across a bar line still finds
    // the bar it continues.
    ties_->reset(track->stringCount);
    for (int m = 0; m < measureCount; ++m)
        collectMeasureNotes(m, *ties_);
    buildChunks();
    // The other tracks reuse the same finder and append to events_, so they come after the shown
    // track's notes and before the index is built.
    collectOtherTracks();
    buildGhostChunks();
    indexEventsByX();
    // A cursor that was never placed goes to the start of the first bar; one already placed stays
    // where it is.
    if (cursorTick_ < 0 && measureCount > 0) {
        cursorMeasure_ = 0;
        cursorTick_ = track->measures.front().start;
    }
    reselect(previous, previousShapes, 0, measureCount - 1);
    restoreSelection();
    repaintAndNotify();
}

// Appends one bar's notes to items_ and events_ and records the bar's shape. The bars have to come
// in ascending order, with the finder already knowing the note bars before them, or ties into this
// bar would start bars of their own.
void PianoRollCanvas::collectMeasureNotes(int m, tesk::pianoRoll::TieFinder& ties)
{
    const tesk::Track& track = *shownTrack();
    const tesk::Measure& measure = track.measures[static_cast<std::size_t>(m)];
    const long long barEnd = static_cast<long long>(measure.start) + measure.length;
    const auto rectOf = [this](int pitch, int tick, int length) { return noteRect(pitch, tick, length); };
    std::uint64_t shape = mixShape(14695981039346656037ULL, measure.start);
    int beatIndex = -1;
    for (const tesk::Beat& beat : measure.beats) {
        if (beat.voice != voice_)
            continue;
        // Counts every beat of the voice, including those skipped below, so the number matches the
        // beat's place in the voice.
        ++beatIndex;
        // The shape takes in the bar's start and how many beats and notes it has, but no pitches
        // or frets. Moving a note to another fret thus leaves the shape alone, and reselect can go
        // on trusting the keys.
        shape = mixShape(shape, static_cast<std::int64_t>(beat.notes.size()) + 1);
        if (beat.status == 0)
            continue;
        for (std::size_t n = 0; n < beat.notes.size(); ++n) {
            const tesk::Note& note = beat.notes[n];
            if (note.type == 0 || note.fret < 0 || note.string < 1 || note.string > track.stringCount)
                continue;
            const int pitch = tesk::pianoRoll::soundingPitch(track, note.string, note.fret) + transposition_;
            const bool tied = note.type == 2;
            // Recorded before the range check, so a note outside the canvas's pitches still counts
            // as a start. A tied note starts nothing and is left out.
            if (!tied)
                events_.push_back({beat.start, pitch, track_});
            if (pitch < lowest_ || pitch > highest_)
                continue;
            const int length = tesk::pianoRoll::soundingLength(note.durationPercent, beat.ticks);
            // A joined note gets no item of its own and is selected and drawn as part of the bar
            // it continues. When no such bar is found, the note goes on to become an ordinary
            // item.
            if (tied && joinTie(items_, ties, note.string, pitch, beat.start, length, rectOf))
                continue;
            NoteItem item;
            item.measure = m;
            item.beat = beatIndex;
            item.note = static_cast<int>(n);
            item.pitch = pitch;
            item.tick = beat.start;
            item.length = length;
            item.string = note.string;
            item.rect = noteRect(pitch, beat.start, length);
            item.effects = tesk::pianoRoll::effectIds(beat, note);
            // The size before the push is the index the new item will have, and the finder hands
            // that index back to joinTie.
            ties.add(static_cast<int>(items_.size()), note.string, pitch, beat.start, length, barEnd);
            items_.push_back(std::move(item));
        }
    }
    measureShapes_[static_cast<std::size_t>(m)] = mixShape(shape, beatIndex + 1);
}

// Clears the ghosts but not events_, so the caller must already have removed the other tracks'
// note starts, as rebuild does through clearCaches.
void PianoRollCanvas::collectOtherTracks()
{
    ghosts_.clear();
    if (!multitrack_ || score_ == nullptr)
        return;
    for (int t = 0; t < static_cast<int>(score_->tracks.size()); ++t)
        collectTrackNotes(t);
}

// Adds nothing for the shown track, a hidden track or an index out of range. Unlike the shown
// track's collection it takes the beats of all voices. It resets the shared finder, so it must not
// run in the middle of another collection.
void PianoRollCanvas::collectTrackNotes(int t)
{
    if (score_ == nullptr || t < 0 || static_cast<std::size_t>(t) >= score_->tracks.size() || t == track_
        || hidden_.count(t) > 0)
        return;
    const tesk::Track& track = score_->tracks[static_cast<std::size_t>(t)];
    const int transposition = trackTransposition ? trackTransposition(t) : 0;
    const auto rectOf = [this](int pitch, int tick, int length) { return noteRect(pitch, tick, length); };
    tesk::pianoRoll::TieFinder& ties = *ties_;
    ties.reset(track.stringCount);
    for (const tesk::Measure& measure : track.measures) {
        const long long barEnd = static_cast<long long>(measure.start) + measure.length;
        for (const tesk::Beat& beat : measure.beats) {
            if (beat.status == 0)
                continue;
            for (const tesk::Note& note : beat.notes) {
                if (note.type == 0 || note.fret < 0 || note.string < 1 || note.string > track.stringCount)
                    continue;
                const int pitch = tesk::pianoRoll::soundingPitch(track, note.string, note.fret) + transposition;
                const bool tied = note.type == 2;
                if (!tied)
                    events_.push_back({beat.start, pitch, t});
                if (pitch < lowest_ || pitch > highest_)
                    continue;
                const int length = tesk::pianoRoll::soundingLength(note.durationPercent, beat.ticks);
                if (tied && joinTie(ghosts_, ties, note.string, pitch, beat.start, length, rectOf))
                    continue;
                ties.add(static_cast<int>(ghosts_.size()), note.string, pitch, beat.start, length, barEnd);
                ghosts_.push_back({t, note.string, pitch, beat.start, length, noteRect(pitch, beat.start, length)});
            }
        }
    }
}

void PianoRollCanvas::buildChunks()
{
    chunks_ = chunkRects(items_);
}

void PianoRollCanvas::buildGhostChunks()
{
    ghostChunks_ = chunkRects(ghosts_);
}

// Has to run after each change to events_, because the entries hold positions in that list.
// Without laid out bars there is no x to compute, and all entries get the same value.
void PianoRollCanvas::indexEventsByX()
{
    xIndex_.clear();
    xIndex_.reserve(static_cast<std::size_t>(events_.size()));
    const tesk::Track* track = shownTrack();
    const bool placed = track != nullptr && !measureX_.empty();
    for (qsizetype i = 0; i < events_.size(); ++i)
        xIndex_.emplace_back(placed ? xForTick(events_[i].tick) + 7.0 : 7.0, static_cast<int>(i));
    std::sort(xIndex_.begin(), xIndex_.end(),
              [](const std::pair<double, int>& a, const std::pair<double, int>& b) { return a.first < b.first; });
}

// Moves the selection of the given bars out of the set and returns it as keys with tick,
// untransposed pitch and string. The selection in other bars stays untouched.
std::vector<PianoRollCanvas::SelectedNote> PianoRollCanvas::takeSelectedNotes(int first, int last)
{
    std::vector<SelectedNote> taken;
    if (selection.isEmpty())
        return taken;
    for (const NoteItem& item : std::as_const(items_)) {
        if (item.measure < first || item.measure > last)
            continue;
        const quint64 key = keyOf(item);
        if (selection.remove(key))
            taken.push_back({key, item.tick, item.pitch - collectedTransposition_, item.string});
    }
    // Keys that named no note bar in these bars name nothing after the collection either.
    for (auto it = selection.begin(); it != selection.end();) {
        // The upper 32 bits of a key hold the bar number.
        const int measure = static_cast<int>(*it >> 32);
        if (measure >= first && measure <= last)
            it = selection.erase(it);
        else
            ++it;
    }
    return taken;
}

// A bar of unchanged shape keeps its notes by key, even if their pitch changed. In any other bar a
// note is looked up by tick, pitch and string. The maps point into items_, which must not change
// while this runs.
void PianoRollCanvas::reselect(const std::vector<SelectedNote>& previous,
                               const std::vector<std::uint64_t>& previousShapes, int first, int last)
{
    if (previous.empty())
        return;
    QHash<quint64, const NoteItem*> byKey;
    QHash<quint64, const NoteItem*> byPlace;
    // Packs the string into bits 0 to 7, the pitch into 8 to 15 and the tick above them: tick 960,
    // pitch 60, string 2 give 62929922. The masks keep a negative pitch from spilling into the
    // tick.
    const auto placeKey = [](int tick, int pitch, int string) {
        return static_cast<quint64>(static_cast<quint32>(tick)) << 16 | static_cast<quint64>(pitch & 0xff) << 8
               | static_cast<quint64>(string & 0xff);
    };
    for (const NoteItem& item : std::as_const(items_)) {
        if (item.measure < first || item.measure > last)
            continue;
        byKey.insert(keyOf(item), &item);
        const quint64 place = placeKey(item.tick, item.pitch - transposition_, item.string);
        if (!byPlace.contains(place))
            byPlace.insert(place, &item);
    }
    for (const SelectedNote& note : previous) {
        // The size checks cover scores that gained or lost bars, where one of the two lists has no
        // entry for this bar.
        const auto measure = static_cast<std::size_t>(note.key >> 32);
        const bool sameShape = measure < previousShapes.size() && measure < measureShapes_.size()
                               && previousShapes[measure] == measureShapes_[measure];
        if (sameShape) {
            // The note may have become a tie or left the pitch range and so lost its bar; it then
            // drops out of the selection.
            if (byKey.contains(note.key))
                selection.insert(note.key);
            continue;
        }
        // The bar's beats or notes changed, so keys moved: the note stays selected only where it still starts,
        // sounds and is played.
        if (const NoteItem* item = byPlace.value(placeKey(note.tick, note.pitch, note.string)))
            selection.insert(keyOf(*item));
    }
}

// A pending selection names notes by pitch and tick, not by the keys of keyOf, since their beat
// and note numbers are not needed. It replaces whatever reselect kept and is used up once applied,
// so later collections do not bring it back.
void PianoRollCanvas::restoreSelection()
{
    if (pendingSelection.isEmpty())
        return;
    selection.clear();
    const QSet<quint64> wanted(pendingSelection.begin(), pendingSelection.end());
    for (const NoteItem& item : std::as_const(items_)) {
        const quint64 key = static_cast<quint64>(static_cast<quint32>(item.pitch)) << 32 | static_cast<quint32>(item.tick);
        if (wanted.contains(key))
            selection.insert(keyOf(item));
    }
    pendingSelection.clear();
    pasteRunning = false;
    cursorToSelection();
}

bool PianoRollCanvas::measureHasTie(int measure) const
{
    const tesk::Track* track = shownTrack();
    if (track == nullptr || measure < 0 || static_cast<std::size_t>(measure) >= track->measures.size())
        return false;
    for (const tesk::Beat& beat : track->measures[static_cast<std::size_t>(measure)].beats)
        if (beat.voice == voice_)
            for (const tesk::Note& note : beat.notes)
                if (note.type == 2)
                    return true;
    return false;
}

// Collects only the bars from first to last again, widened to the neighbours whose note bars
// depend on them. When the number or the positions of the bars no longer agree with the layout, it
// falls back to a full rebuild.
void PianoRollCanvas::refreshMeasures(int first, int last)
{
    const tesk::Track* track = shownTrack();
    if (track == nullptr)
        return;
    const int count = static_cast<int>(track->measures.size());
    if (first < 0 || static_cast<int>(measureX_.size()) != count || last < first || last >= count) {
        rebuild();
        return;
    }
    const double ppt = pixelsPerTick();
    double x = 0.0;
    for (int m = 0; m < count; ++m) {
        // The tolerance absorbs rounding in the summed widths. A larger difference means the bars
        // from here on have shifted, and the kept rectangles would be in the wrong place.
        if (std::abs(measureX_[static_cast<std::size_t>(m)] - x) > 0.01) {
            rebuild();
            return;
        }
        x += track->measures[static_cast<std::size_t>(m)].length * ppt;
    }

    const auto barStart = [track](int m) { return static_cast<long long>(track->measures[static_cast<std::size_t>(m)].start); };
    // Where the note bars of each bar reach, so that widening over long notes looks at bars, not at every note.
    std::vector<long long> reach(static_cast<std::size_t>(count), std::numeric_limits<long long>::min());
    // A bar without note bars keeps the lowest possible value and so never counts as reaching into
    // another.
    for (const NoteItem& item : std::as_const(items_))
        if (item.measure >= 0 && item.measure < count)
            reach[static_cast<std::size_t>(item.measure)] =
                std::max(reach[static_cast<std::size_t>(item.measure)], static_cast<long long>(item.tick) + item.length);
    // Repeats until the start settles, because each bar taken in may itself depend on an earlier
    // one. If bar 5 has a tie, f becomes 4; if a note of bar 2 lasts past the start of bar 4, f
    // becomes 2, and the check runs again from there. A note ending exactly at the start does not
    // count.
    while (first > 0) {
        int f = measureHasTie(first) ? first - 1 : first;
        // The earliest bar whose notes sound into bar f is collected again too.
        for (int m = 0; m < f; ++m)
            if (reach[static_cast<std::size_t>(m)] > barStart(f)) {
                f = m;
                break;
            }
        if (f == first)
            break;
        first = f;
    }
    // Ties in following bars lengthened note bars that are about to be dropped, so those bars are
    // collected again to restore that length.
    while (last + 1 < count && measureHasTie(last + 1))
        ++last;

    // Taken after the widening, so that it covers every bar collected again, and before items_ is
    // split up.
    const std::vector<SelectedNote> previous = takeSelectedNotes(first, last);
    const std::vector<std::uint64_t> previousShapes = measureShapes_;

    QList<NoteItem> later;
    QList<NoteItem> kept;
    kept.reserve(items_.size());
    for (NoteItem& item : items_) {
        if (item.measure < first)
            kept.push_back(std::move(item));
        else if (item.measure > last)
            later.push_back(std::move(item));
    }
    items_ = std::move(kept);
    const long long from = barStart(first);
    const long long to = barStart(last) + track->measures[static_cast<std::size_t>(last)].length;
    // The range includes from and excludes to, so a note on the next bar's first tick is kept.
    // Other tracks' note starts stay as well.
    events_.removeIf([this, from, to](const NoteEvent& event) {
        return event.track == track_ && event.tick >= from && event.tick < to;
    });

    tesk::pianoRoll::TieFinder& ties = *ties_;
    // The finder is filled again from the kept note bars under their new indices, so that ties in
    // the first collected bar can continue them.
    ties.reset(track->stringCount);
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const NoteItem& item = items_[i];
        const tesk::Measure& bar = track->measures[static_cast<std::size_t>(item.measure)];
        ties.add(static_cast<int>(i), item.string, item.pitch, item.tick, item.length,
                 static_cast<long long>(bar.start) + bar.length);
    }
    for (int m = first; m <= last; ++m)
        collectMeasureNotes(m, ties);
    // Appended last to keep items_ in bar order. Their indices may shift, which is why
    // pressedItem_ is reset below, while their selection keys carry the bar number and remain
    // valid.
    items_.append(std::move(later));

    buildChunks();
    indexEventsByX();
    previewCached_ = false;
    pressedItem_ = -1;
    reselect(previous, previousShapes, first, last);
    restoreSelection();
    repaintAndNotify();
}

// Replaces the ghosts and note starts of one track. For a hidden track the collecting step adds
// nothing, so this just removes them.
void PianoRollCanvas::refreshOtherTrack(int t)
{
    if (!multitrack_ || score_ == nullptr || t < 0 || static_cast<std::size_t>(t) >= score_->tracks.size()
        || t == track_)
        return;
    ghosts_.removeIf([t](const GhostNote& ghost) { return ghost.track == t; });
    events_.removeIf([t](const NoteEvent& event) { return event.track == t; });
    collectTrackNotes(t);
    // The new ghosts were appended at the end, and sorting puts them back in their track's place.
    // A stable sort keeps the collected order within each track. The finder's indices are stale
    // afterwards, but each collection resets it first.
    std::stable_sort(ghosts_.begin(), ghosts_.end(),
                     [](const GhostNote& a, const GhostNote& b) { return a.track < b.track; });
    buildGhostChunks();
    indexEventsByX();
    repaintAndNotify();
}
