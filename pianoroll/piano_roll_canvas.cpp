// The canvas's model: note bars, ghost notes and note starts collected from the compiled score, the bar
// positions and the size they give, the selection kept across collections, the cursor and the playhead.
#include "pianoroll/piano_roll_canvas.h"

#include <QIcon>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/score.h"
#include "pianoroll/effect_ids.h"
#include "pianoroll/guarded_call.h"
#include "pianoroll/note_placement.h"
#include "pianoroll/piano_roll_colors.h"
#include "pianoroll/string_reach.h"
#include "view/document_lookup.h"

namespace {

// A pixel per tick of 67.2 pixels per quarter note at zoom 1, kept one unit in the last place below 67.2.
constexpr double pixelsPerQuarter = 67.19999999999999;
constexpr int chunkSize = 128;
constexpr int noScoreWidth = 900;
constexpr int noScoreHeight = 1250;

std::uint64_t mixShape(std::uint64_t hash, std::int64_t value)
{
    hash ^= static_cast<std::uint64_t>(value);
    return hash * 1099511628211ULL;
}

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
    const long long longer = std::max<long long>(bar.length, static_cast<long long>(tick) + length - bar.tick);
    bar.length = static_cast<int>(std::min<long long>(longer, std::numeric_limits<int>::max()));
    bar.rect = rectOf(bar.pitch, bar.tick, bar.length);
    ties.lengthen(string, pitch, bar.length);
    return true;
}

}

// Finds the note a tied note continues: the latest earlier note of the same string and pitch that starts before
// the tie and lasts at least up to it. Notes are chained by string and pitch, so a tie never scans the track.
class PianoRollCanvas::TieFinder {
public:
    // Starts over for a track of that many strings, keeping the storage of the last collection.
    void reset(int strings)
    {
        last_.assign(static_cast<std::size_t>(std::clamp(strings, 1, 64)) * 128, -1);
        longest_.assign(last_.size(), 0);
        entries_.clear();
        found_ = -1;
    }

    // A note appended at listIndex, in collection order (bar by bar), ending its bar at barEnd.
    void add(int listIndex, int string, int pitch, long long tick, long long length, long long barEnd)
    {
        const int slot = slotOf(string, pitch);
        if (slot < 0)
            return;
        entries_.push_back({listIndex, last_[static_cast<std::size_t>(slot)], tick, length, barEnd});
        last_[static_cast<std::size_t>(slot)] = static_cast<int>(entries_.size()) - 1;
        longest_[static_cast<std::size_t>(slot)] = std::max(longest_[static_cast<std::size_t>(slot)], length);
    }

    // The list index of the continued note, or -1; remembers it for lengthen.
    int find(int string, int pitch, long long start)
    {
        found_ = -1;
        const int slot = slotOf(string, pitch);
        if (slot < 0)
            return -1;
        const long long longest = longest_[static_cast<std::size_t>(slot)];
        for (int e = last_[static_cast<std::size_t>(slot)]; e >= 0; e = entries_[static_cast<std::size_t>(e)].previous) {
            const Entry& entry = entries_[static_cast<std::size_t>(e)];
            if (entry.tick < start && entry.tick + entry.length >= start) {
                found_ = e;
                return entry.listIndex;
            }
            // Every earlier note of the chain starts before this one's bar ends and lasts at most `longest`.
            if (entry.barEnd + longest <= start)
                break;
        }
        return -1;
    }

    void lengthen(int string, int pitch, long long length)
    {
        if (found_ < 0)
            return;
        entries_[static_cast<std::size_t>(found_)].length = length;
        long long& longest = longest_[static_cast<std::size_t>(slotOf(string, pitch))];
        longest = std::max(longest, length);
    }

private:
    struct Entry {
        int listIndex;
        int previous;
        long long tick;
        long long length;
        long long barEnd;
    };

    int slotOf(int string, int pitch) const
    {
        const int slot = (string - 1) * 128 + pitch;
        if (string < 1 || pitch < 0 || pitch > 127 || slot >= static_cast<int>(last_.size()))
            return -1;
        return slot;
    }

    std::vector<int> last_;
    std::vector<long long> longest_;
    std::vector<Entry> entries_;
    int found_ = -1;
};

PianoRollCanvas::PianoRollCanvas(QWidget* parent) : QWidget(parent), ties_(std::make_unique<TieFinder>())
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    rebuild();
}

PianoRollCanvas::~PianoRollCanvas() = default;

void PianoRollCanvas::repaintAndNotify()
{
    update();
    notifyChanged();
}

void PianoRollCanvas::notifyChanged()
{
    if (changed)
        changed();
}

void PianoRollCanvas::runGuarded(const std::function<void()>& action)
{
    tesk::pianoRoll::guarded(
        [this](const QString& message) {
            clearGesture();
            if (reportError)
                reportError(message);
        },
        action);
}

void PianoRollCanvas::clearGesture()
{
    pressedItem_ = -1;
    resizeMode_ = dragging_ = marqueeActive_ = insertMode_ = previewValid_ = false;
    rightPressed_ = extend_ = clickOnSelected_ = false;
    selectionSnapshot_.clear();
    unsetCursor();
    update();
}

const tesk::Track* PianoRollCanvas::shownTrack() const
{
    if (score_ == nullptr || track_ < 0 || static_cast<std::size_t>(track_) >= score_->tracks.size())
        return nullptr;
    return &score_->tracks[static_cast<std::size_t>(track_)];
}

int PianoRollCanvas::fretCount() const
{
    return score_ != nullptr ? tesk::pianoRoll::fretCount(*score_, track_) : 24;
}

void PianoRollCanvas::setScore(const tesk::Score* score)
{
    if (score != score_ && !pasteRunning && !pendingSelection.isEmpty())
        pendingSelection.clear();
    score_ = score;
    rebuild();
}

void PianoRollCanvas::setViewState(int track, int voice, int insertionLength, int transposition,
                                   double horizontalZoom, double verticalZoom)
{
    insertionLength = std::max(insertionLength, 1);
    horizontalZoom = std::clamp(horizontalZoom, 0.25, 4.0);
    verticalZoom = std::clamp(verticalZoom, 0.5, 2.5);
    voice = voice > 0 ? 1 : 0;
    if (track != track_ || voice != voice_) {
        selection.clear();
    } else if (transposition == transposition_ && std::abs(horizontalZoom - horizontalZoom_) < 1e-5
               && std::abs(verticalZoom - verticalZoom_) < 1e-5) {
        if (insertionLength == insertionLength_)
            return;
        insertionLength_ = insertionLength;
        previewCached_ = false;
        repaintAndNotify();
        return;
    }
    track_ = track;
    voice_ = voice;
    insertionLength_ = insertionLength;
    transposition_ = transposition;
    horizontalZoom_ = horizontalZoom;
    verticalZoom_ = verticalZoom;
    rowHeight_ = 17.0 * verticalZoom_;
    rebuild();
}

void PianoRollCanvas::setMultitrack(bool on, const std::set<int>& hidden)
{
    if (on == multitrack_ && hidden == hidden_)
        return;
    multitrack_ = on;
    hidden_ = hidden;
    rebuild();
}

void PianoRollCanvas::setViewportWidth(int width)
{
    viewportWidth_ = std::max(width, 0);
    const int wanted = std::max(viewportWidth_, canvasWidth_);
    if (wanted != this->width())
        setFixedWidth(wanted);
    repaintAndNotify();
}

void PianoRollCanvas::setScrollState(int top, int height)
{
    top = std::max(top, 0);
    if (top == scrollTop_ && height == viewportHeight_)
        return;
    scrollTop_ = top;
    viewportHeight_ = height;
    repaintAndNotify();
}

double PianoRollCanvas::pixelsPerTick() const
{
    return horizontalZoom_ * pixelsPerQuarter / 960.0;
}

int PianoRollCanvas::measureAtTick(long long tick) const
{
    const tesk::Track* track = shownTrack();
    if (track == nullptr || track->measures.empty())
        return -1;
    const auto& measures = track->measures;
    const auto after = std::upper_bound(measures.begin(), measures.end(), tick,
                                        [](long long value, const tesk::Measure& bar) { return value < bar.start; });
    return std::max(0, static_cast<int>(after - measures.begin()) - 1);
}

int PianoRollCanvas::measureAtX(double x) const
{
    if (measureX_.empty())
        return -1;
    const auto after = std::upper_bound(measureX_.begin(), measureX_.end(), x);
    return std::max(0, static_cast<int>(after - measureX_.begin()) - 1);
}

double PianoRollCanvas::xForTick(long long tick) const
{
    const tesk::Track* track = shownTrack();
    if (track == nullptr || measureX_.empty() || track->measures.size() != measureX_.size())
        return 0.0;
    const int i = measureAtTick(tick);
    return measureX_[static_cast<std::size_t>(i)]
           + static_cast<double>(tick - track->measures[static_cast<std::size_t>(i)].start) * pixelsPerTick();
}

double PianoRollCanvas::endX() const
{
    const tesk::Track* track = shownTrack();
    if (track == nullptr || measureX_.empty() || track->measures.size() != measureX_.size())
        return 0.0;
    return measureX_.back() + track->measures.back().length * pixelsPerTick();
}

QRectF PianoRollCanvas::noteRect(int pitch, long long tick, long long length) const
{
    return QRectF(xForTick(tick) + 1.0, (highest_ - pitch) * rowHeight_ + 2.0,
                  std::max(static_cast<double>(length) * pixelsPerTick() - 2.0, 4.0), rowHeight_ - 4.0);
}

QRectF PianoRollCanvas::cursorRect() const
{
    const NoteItem* shown = nullptr;
    if (!selection.isEmpty()) {
        for (const NoteItem& item : items_) {
            if (!selection.contains(keyOf(item)))
                continue;
            if (item.tick == cursorTick_ && item.pitch == cursorPitch_) {
                shown = &item;
                break;
            }
            if (shown == nullptr)
                shown = &item;
        }
    }
    const long long tick = shown != nullptr ? shown->tick : cursorTick_;
    const int pitch = shown != nullptr ? shown->pitch : cursorPitch_;
    const long long length = shown != nullptr ? shown->length : insertionLength_;
    return QRectF(xForTick(tick), (highest_ - pitch) * rowHeight_,
                  std::max(static_cast<double>(length) * pixelsPerTick(), 2.0), rowHeight_);
}

quint64 PianoRollCanvas::keyOf(const NoteItem& item)
{
    return static_cast<quint64>(static_cast<quint32>(item.measure)) << 32
           | static_cast<quint64>(static_cast<quint16>(item.beat)) << 16 | static_cast<quint16>(item.note);
}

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

void PianoRollCanvas::layoutMeasures()
{
    measureX_.clear();
    const tesk::Track* track = shownTrack();
    if (track == nullptr)
        return;
    measureX_.reserve(track->measures.size());
    double x = 0.0;
    const double ppt = pixelsPerTick();
    for (const tesk::Measure& measure : track->measures) {
        measureX_.push_back(x);
        x += measure.length * ppt;
    }
}

void PianoRollCanvas::fixSize()
{
    const tesk::Track* track = shownTrack();
    if (track == nullptr) {
        canvasWidth_ = noScoreWidth;
        setFixedSize(std::max(noScoreWidth, viewportWidth_), noScoreHeight);
        return;
    }
    const double ppt = pixelsPerTick();
    const double total = endX();
    const double lastLength = track->measures.empty() ? 0.0 : track->measures.back().length * ppt;
    const double width = std::clamp(total + std::max(lastLength, 90.0), 900.0, 16777215.0);
    canvasWidth_ = static_cast<int>(width + 0.5);
    setFixedSize(std::max(canvasWidth_, viewportWidth_),
                 static_cast<int>((highest_ - lowest_ + 1) * rowHeight_ + 1.0));
}

void PianoRollCanvas::rebuild()
{
    const tesk::Track* track = shownTrack();
    const int measureCount = track != nullptr ? static_cast<int>(track->measures.size()) : 0;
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
    collectedTransposition_ = transposition_;
    measureShapes_.assign(static_cast<std::size_t>(measureCount), 0);
    ties_->reset(track->stringCount);
    for (int m = 0; m < measureCount; ++m)
        collectMeasureNotes(m, *ties_);
    buildChunks();
    collectOtherTracks();
    buildGhostChunks();
    indexEventsByX();
    if (cursorTick_ < 0 && measureCount > 0) {
        cursorMeasure_ = 0;
        cursorTick_ = track->measures.front().start;
    }
    reselect(previous, previousShapes, 0, measureCount - 1);
    restoreSelection();
    repaintAndNotify();
}

void PianoRollCanvas::collectMeasureNotes(int m, TieFinder& ties)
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
        ++beatIndex;
        shape = mixShape(shape, static_cast<std::int64_t>(beat.notes.size()) + 1);
        if (beat.status == 0)
            continue;
        for (std::size_t n = 0; n < beat.notes.size(); ++n) {
            const tesk::Note& note = beat.notes[n];
            if (note.type == 0 || note.fret < 0 || note.string < 1 || note.string > track.stringCount)
                continue;
            const int pitch = tesk::pianoRoll::soundingPitch(track, note.string, note.fret) + transposition_;
            const bool tied = note.type == 2;
            if (!tied)
                events_.push_back({beat.start, pitch, track_});
            if (pitch < lowest_ || pitch > highest_)
                continue;
            const int length = tesk::pianoRoll::soundingLength(note.durationPercent, beat.ticks);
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
            ties.add(static_cast<int>(items_.size()), note.string, pitch, beat.start, length, barEnd);
            items_.push_back(std::move(item));
        }
    }
    measureShapes_[static_cast<std::size_t>(m)] = mixShape(shape, beatIndex + 1);
}

void PianoRollCanvas::collectOtherTracks()
{
    ghosts_.clear();
    if (!multitrack_ || score_ == nullptr)
        return;
    for (int t = 0; t < static_cast<int>(score_->tracks.size()); ++t)
        collectTrackNotes(t);
}

void PianoRollCanvas::collectTrackNotes(int t)
{
    if (score_ == nullptr || t < 0 || static_cast<std::size_t>(t) >= score_->tracks.size() || t == track_
        || hidden_.count(t) > 0)
        return;
    const tesk::Track& track = score_->tracks[static_cast<std::size_t>(t)];
    const int transposition = trackTransposition ? trackTransposition(t) : 0;
    const auto rectOf = [this](int pitch, int tick, int length) { return noteRect(pitch, tick, length); };
    TieFinder& ties = *ties_;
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
        const int measure = static_cast<int>(*it >> 32);
        if (measure >= first && measure <= last)
            it = selection.erase(it);
        else
            ++it;
    }
    return taken;
}

void PianoRollCanvas::reselect(const std::vector<SelectedNote>& previous,
                               const std::vector<std::uint64_t>& previousShapes, int first, int last)
{
    if (previous.empty())
        return;
    QHash<quint64, const NoteItem*> byKey;
    QHash<quint64, const NoteItem*> byPlace;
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
        const auto measure = static_cast<std::size_t>(note.key >> 32);
        const bool sameShape = measure < previousShapes.size() && measure < measureShapes_.size()
                               && previousShapes[measure] == measureShapes_[measure];
        if (sameShape) {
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

void PianoRollCanvas::cursorToSelection()
{
    const NoteItem* earliest = nullptr;
    for (const NoteItem& item : std::as_const(items_)) {
        if (!selection.contains(keyOf(item)))
            continue;
        if (earliest == nullptr || item.tick < earliest->tick
            || (item.tick == earliest->tick && item.pitch < earliest->pitch))
            earliest = &item;
    }
    if (earliest == nullptr)
        return;
    cursorTick_ = earliest->tick;
    cursorPitch_ = earliest->pitch;
    cursorMeasure_ = earliest->measure;
    cursorFree_ = false;
    scheduleCursorReport();
    repaintAndNotify();
}

void PianoRollCanvas::scheduleCursorReport()
{
    if (cursorReportPending_)
        return;
    cursorReportPending_ = true;
    QTimer::singleShot(0, this, [this] {
        cursorReportPending_ = false;
        runGuarded([this] {
            const tesk::Track* track = shownTrack();
            if (track != nullptr && cursorMeasure_ >= 0 && static_cast<std::size_t>(cursorMeasure_) < track->measures.size()
                && cursorMoved)
                cursorMoved(track_, voice_, cursorMeasure_, static_cast<int>(cursorTick_));
        });
    });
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
        if (std::abs(measureX_[static_cast<std::size_t>(m)] - x) > 0.01) {
            rebuild();
            return;
        }
        x += track->measures[static_cast<std::size_t>(m)].length * ppt;
    }

    const auto barStart = [track](int m) { return static_cast<long long>(track->measures[static_cast<std::size_t>(m)].start); };
    // Where the note bars of each bar reach, so that widening over long notes looks at bars, not at every note.
    std::vector<long long> reach(static_cast<std::size_t>(count), std::numeric_limits<long long>::min());
    for (const NoteItem& item : std::as_const(items_))
        if (item.measure >= 0 && item.measure < count)
            reach[static_cast<std::size_t>(item.measure)] =
                std::max(reach[static_cast<std::size_t>(item.measure)], static_cast<long long>(item.tick) + item.length);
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
    while (last + 1 < count && measureHasTie(last + 1))
        ++last;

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
    events_.removeIf([this, from, to](const NoteEvent& event) {
        return event.track == track_ && event.tick >= from && event.tick < to;
    });

    TieFinder& ties = *ties_;
    ties.reset(track->stringCount);
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const NoteItem& item = items_[i];
        const tesk::Measure& bar = track->measures[static_cast<std::size_t>(item.measure)];
        ties.add(static_cast<int>(i), item.string, item.pitch, item.tick, item.length,
                 static_cast<long long>(bar.start) + bar.length);
    }
    for (int m = first; m <= last; ++m)
        collectMeasureNotes(m, ties);
    items_.append(std::move(later));

    buildChunks();
    indexEventsByX();
    previewCached_ = false;
    pressedItem_ = -1;
    reselect(previous, previousShapes, first, last);
    restoreSelection();
    repaintAndNotify();
}

void PianoRollCanvas::refreshOtherTrack(int t)
{
    if (!multitrack_ || score_ == nullptr || t < 0 || static_cast<std::size_t>(t) >= score_->tracks.size()
        || t == track_)
        return;
    ghosts_.removeIf([t](const GhostNote& ghost) { return ghost.track == t; });
    events_.removeIf([t](const NoteEvent& event) { return event.track == t; });
    collectTrackNotes(t);
    std::stable_sort(ghosts_.begin(), ghosts_.end(),
                     [](const GhostNote& a, const GhostNote& b) { return a.track < b.track; });
    buildGhostChunks();
    indexEventsByX();
    repaintAndNotify();
}

void PianoRollCanvas::showCursorAt(int measure, long long tick)
{
    cursorMeasure_ = measure;
    cursorTick_ = tick;
    repaintAndNotify();
}

void PianoRollCanvas::setCursorPosition(int measure, long long tick, bool selectRange, long long anchorTick)
{
    if (shownTrack() == nullptr || score_ == nullptr || measure < 0 || measure >= score_->barCount)
        return;
    selection.clear();
    if (selectRange) {
        const long long low = std::min(tick, anchorTick);
        const long long high = std::max(tick, anchorTick);
        for (const NoteItem& item : std::as_const(items_))
            if (item.tick >= low && item.tick <= high)
                selection.insert(keyOf(item));
    }
    cursorMeasure_ = measure;
    cursorTick_ = tick;
    cursorFree_ = false;
    repaintAndNotify();
}

void PianoRollCanvas::setPlayhead(long long tick)
{
    if (tick == playheadTick_)
        return;
    const auto strip = [this](long long at) {
        return QRectF(xForTick(at) - 7.0, 0.0, 14.0, height()).toAlignedRect();
    };
    if (playheadTick_ >= 0)
        update(strip(playheadTick_));
    playheadTick_ = tick;
    if (tick >= 0)
        update(strip(tick));
    notifyChanged();
}

QColor PianoRollCanvas::trackColor(int t) const
{
    if (score_ == nullptr)
        return tesk::pianoRoll::fallbackTrackColor;
    const tesk::Json* color = tesk::lookup::member(tesk::lookup::trackJson(*score_, t), "color");
    if (color == nullptr || !color->is_object())
        return tesk::pianoRoll::fallbackTrackColor;
    const auto component = [color](const char* key, int fallback) {
        const tesk::Json* value = tesk::lookup::member(color, key);
        if (value == nullptr || !value->is_number())
            return fallback;
        return static_cast<int>(std::clamp(value->get<double>(), 0.0, 255.0));
    };
    return QColor(component("r", 117), component("g", 171), component("b", 222));
}

bool PianoRollCanvas::canPreviewNote(long long tick, int pitch, long long length, int movedItem) const
{
    const tesk::Track* track = shownTrack();
    if (track == nullptr)
        return false;
    if (length < 1 || !isPitchPlayable(pitch))
        return false;
    const PreviewQuery query{tick, length, pitch, movedItem};
    if (previewCached_ && previewQuery_ == query)
        return previewAnswer_;
    previewCached_ = true;
    previewQuery_ = query;
    std::optional<tesk::pianoRoll::MovedNote> moved;
    if (movedItem >= 0 && movedItem < items_.size()) {
        const NoteItem& item = items_[movedItem];
        moved = tesk::pianoRoll::MovedNote{item.string, item.pitch - transposition_, item.tick};
    }
    // A drum note fits whenever it is a MIDI note: drums take no strings.
    previewAnswer_ = tesk::pianoRoll::notePlaceable(*track, fretCount(), tick, pitch - transposition_, length, moved)
                     && (!track->isPercussionTrack || pitch < 128);
    return previewAnswer_;
}
