// The canvas's state and geometry: the view it shows, where bars, ticks and pitches lie, the size that gives, the
// cursor and the playhead, the colours of tracks and the placement test of new notes.
#include "pianoroll/piano_roll_canvas.h"

#include <QIcon>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/score.h"
#include "pianoroll/guarded_call.h"
#include "pianoroll/tie_finder.h"
#include "pianoroll/note_placement.h"
#include "pianoroll/piano_roll_colors.h"
#include "pianoroll/string_reach.h"
#include "view/document_lookup.h"

namespace {

// A pixel per tick of 67.2 pixels per quarter note at zoom 1, kept one unit in the last place below 67.2.
constexpr double pixelsPerQuarter = 67.19999999999999;
constexpr int noScoreWidth = 900;
constexpr int noScoreHeight = 1250;

}

PianoRollCanvas::PianoRollCanvas(QWidget* parent)
    : QWidget(parent), ties_(std::make_unique<tesk::pianoRoll::TieFinder>())
{
    // Strong focus lets a click or Tab direct key events here; mouse tracking delivers moves while
    // no button is held, which hovering needs.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    rebuild();
}

// Defined here because the header only forward-declares TieFinder, and unique_ptr needs the
// complete type to delete it.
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

// On failure the gesture is cleared before reportError is called, so the owner's handler runs with
// no drag or marquee under way.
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

// The pointer leads into the score, which the canvas does not own, so fetch it anew for each use
// instead of storing it.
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

// Limits the arguments first, so that the comparisons see the values that would be stored: asking
// for zoom 9 while at 4 counts as no change. A new grid step alone only repaints, because it
// alters the cursor's width but no note bar.
void PianoRollCanvas::setViewState(int track, int voice, int insertionLength, int transposition,
                                   double horizontalZoom, double verticalZoom)
{
    insertionLength = std::max(insertionLength, 1);
    horizontalZoom = std::clamp(horizontalZoom, 0.25, 4.0);
    verticalZoom = std::clamp(verticalZoom, 0.5, 2.5);
    voice = voice > 0 ? 1 : 0;
    if (track != track_ || voice != voice_) {
        // Selection keys are bar, beat and note indexes, which would point at unrelated notes in
        // another track or voice.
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
    // Gives 8.5 pixels at the smallest vertical zoom and 42.5 at the largest. It must be updated
    // before rebuild, since noteRect and fixSize multiply by it.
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

// The widget is as wide as the larger of viewport and content, so a short score still fills the
// view. canvasWidth_ keeps the content's own width, which lets the widget shrink again with the
// viewport.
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

// With 960 ticks to a quarter note, a tick is about 0.07 pixels at zoom 1, so a bar of 3840 ticks
// is about 268.8 pixels wide.
double PianoRollCanvas::pixelsPerTick() const
{
    return horizontalZoom_ * pixelsPerQuarter / 960.0;
}

// Finds the first bar starting after the tick and steps back one, which relies on bars being in
// order of start. With starts 960, 4800 and 8640, tick 5000 gives bar 1. A tick before the first
// bar gives bar 0, one past the end gives the last bar, and -1 means there are no bars.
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

// Measures from the start of the bar found, so ticks outside the track extend the first or last
// bar's scale: the result can be negative or lie beyond endX. While measureX_ does not match the
// track's bars it returns 0 instead of indexing out of step.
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

// Leaves a gap of 1 pixel at each side and 2 above and below, so neighbouring notes stay apart. At
// zoom 1 a note of 240 ticks spans 16.8 pixels and is drawn about 14.8 wide and 13 high; very
// short notes keep a width of 4.
QRectF PianoRollCanvas::noteRect(int pitch, long long tick, long long length) const
{
    return QRectF(xForTick(tick) + 1.0, (highest_ - pitch) * rowHeight_ + 2.0,
                  std::max(static_cast<double>(length) * pixelsPerTick() - 2.0, 4.0), rowHeight_ - 4.0);
}

// A selected note lying exactly at the cursor's tick and pitch wins, then the first selected one
// in collection order. Without either, the rectangle covers one grid step at the cursor itself.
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

// Bar 2, beat 3, note 1 gives 0x200030001. The unsigned casts stop a negative index from spreading
// its sign into the higher fields. Beat and note get 16 bits each, so keys are distinct only while
// both stay below 65536.
quint64 PianoRollCanvas::keyOf(const NoteItem& item)
{
    return static_cast<quint64>(static_cast<quint32>(item.measure)) << 32
           | static_cast<quint64>(static_cast<quint16>(item.beat)) << 16 | static_cast<quint16>(item.note);
}

// Bars are laid end to end by their lengths, giving one entry per bar in ascending order, which
// the binary search in measureAtX depends on.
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

// Needs layoutMeasures to have run, because endX reads measureX_.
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
    // Leaves free room after the last bar, as wide as that bar but at least 90 pixels. Four bars
    // of 3840 ticks at zoom 1 give 1075.2 + 268.8, so 1344. The upper limit is the largest size Qt
    // allows a widget.
    const double width = std::clamp(total + std::max(lastLength, 90.0), 900.0, 16777215.0);
    canvasWidth_ = static_cast<int>(width + 0.5);
    setFixedSize(std::max(canvasWidth_, viewportWidth_),
                 static_cast<int>((highest_ - lowest_ + 1) * rowHeight_ + 1.0));
}

// Goes to the earliest selected note, and to the lowest one where several start together. With
// nothing selected the cursor stays where it is and nothing is reported.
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

// Joins all cursor moves made before control returns to the event loop into one report, which
// carries the position current when the timer fires.
void PianoRollCanvas::scheduleCursorReport()
{
    if (cursorReportPending_)
        return;
    cursorReportPending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Reset before the callback, so that a cursor move made inside cursorMoved can schedule a
        // further report. The track and bar are checked again because the score may have changed
        // since scheduling.
        cursorReportPending_ = false;
        runGuarded([this] {
            const tesk::Track* track = shownTrack();
            if (track != nullptr && cursorMeasure_ >= 0 && static_cast<std::size_t>(cursorMeasure_) < track->measures.size()
                && cursorMoved)
                cursorMoved(track_, voice_, cursorMeasure_, static_cast<int>(cursorTick_));
        });
    });
}

// Sends no cursorMoved report: the position comes from the window, which would otherwise get its
// own move back.
void PianoRollCanvas::showCursorAt(int measure, long long tick)
{
    cursorMeasure_ = measure;
    cursorTick_ = tick;
    repaintAndNotify();
}

// A bar the score lacks leaves cursor and selection untouched; otherwise the old selection is
// always dropped. The range takes notes by their start, both ends included, and the anchor may lie
// on either side of the tick.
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

// Repaints only a 14-pixel strip around the old and the new position, not the whole canvas. The
// old strip has to be requested before playheadTick_ is overwritten, or the old line would stay
// visible. A negative tick hides the playhead.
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
    // Each component falls back separately when it is missing or not a number; others are limited
    // to 0..255 before the cast, so 300 becomes 255.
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
    // Repeated queries during a drag within the same cell are answered from the cache. The key
    // holds no score or view state, so a change to the notes or the view has to reset
    // previewCached_.
    if (previewCached_ && previewQuery_ == query)
        return previewAnswer_;
    previewCached_ = true;
    previewQuery_ = query;
    // Shown pitches include the transposition, while notePlaceable takes them without: at
    // transposition 12 a shown 72 is tested as 60. An index outside items_ leaves this empty, and
    // the note is tested as a new one.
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
