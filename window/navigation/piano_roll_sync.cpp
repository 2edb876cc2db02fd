/*
 * Brings the piano-roll view into line with the score cursor by writing the view's own fields
 * (track, voice, transposition, insertion length) and then calling syncCanvas. The canvas cursor
 * is placed only after that sync, because the start of the bar is looked up in the track the
 * canvas shows. The two follow functions first compare the fields with the wanted values, so an
 * ordinary cursor move costs no rebuild.
 */
#include "window/navigation/piano_roll_sync.h"

#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

#include "app/preferences.h"
#include "model/score.h"
#include "model/ticks.h"
#include "pianoroll/piano_roll_canvas.h"
#include "pianoroll/piano_roll_view.h"

namespace tesk::pianoRollSync {

namespace {

// The canvas cursor to the start of the cursor's bar (limited to the score's bars) in the view's track.
void cursorToBarStart(PianoRollView& view, int bar)
{
    const Score* score = view.score();
    PianoRollCanvas* canvas = view.canvas();
    if (score == nullptr || canvas == nullptr || score->barCount < 1)
        return;
    bar = std::clamp(bar, 0, score->barCount - 1);
    const Track* track = canvas->shownTrack();
    // The shown track may hold fewer measures than the score has bars, so the clamped index is
    // checked once more before it is used.
    if (track == nullptr || static_cast<std::size_t>(bar) >= track->measures.size())
        return;
    canvas->showCursorAt(bar, track->measures[static_cast<std::size_t>(bar)].start);
}

bool hasTracks(const PianoRollView& view)
{
    return view.score() != nullptr && !view.score()->tracks.empty();
}

}

void resetToStart(PianoRollView& view)
{
    view.track = 0;
    view.voice = 0;
    view.syncCanvas();
    cursorToBarStart(view, 0);
    QScrollBar* horizontal = view.scrollArea()->horizontalScrollBar();
    horizontal->setValue(horizontal->minimum());
    view.bringNotesIntoSight();
}

void followCursor(PianoRollView& view, Cursor cursor, int transposition)
{
    // The transposition is stored even when the score has no tracks. On its own it does not move
    // the canvas cursor.
    if (transposition != view.transposition) {
        view.transposition = transposition;
        view.syncCanvas();
    }
    if (!hasTracks(view))
        return;
    // Voices fold to two: 0 gives 0 and anything above gives 1, so cursor voice 3 shows voice 1.
    const int voice = cursor.voice > 0 ? 1 : 0;
    if (view.track == cursor.track) {
        const bool voiceChanged = view.voice != voice;
        view.voice = voice;
        // A move within the same track and voice stops here, unless a replaced score still needs
        // its cursor placed.
        if (voiceChanged)
            view.syncCanvas();
        else if (!view.scoreReplaced)
            return;
    } else {
        view.track = cursor.track;
        view.voice = voice;
        view.syncCanvas();
    }
    cursorToBarStart(view, cursor.bar);
    // Cleared only once the cursor has been handled, so the early return for a score without
    // tracks keeps the request for a later call.
    view.scoreReplaced = false;
}

void followTrack(PianoRollView& view, Cursor cursor, int transposition)
{
    if (!hasTracks(view))
        return;
    const int voice = cursor.voice > 0 ? 1 : 0;
    bool rebuilt = false;
    // Only a change of track stores the transposition argument; the voice branch leaves the view's
    // value as it is.
    if (view.track != cursor.track) {
        view.track = cursor.track;
        view.voice = voice;
        view.transposition = transposition;
        view.syncCanvas();
        rebuilt = true;
    } else if (view.voice != voice) {
        view.voice = voice;
        view.syncCanvas();
        rebuilt = true;
    }
    if (rebuilt || view.pendingCursorSync) {
        cursorToBarStart(view, cursor.bar);
        view.pendingCursorSync = false;
    }
}

int insertionLength(const Json& duration)
{
    try {
        return std::max(1, editing::durationTicks(duration));
    } catch (const std::exception&) {
        // A duration the rhythm commands have not filled in draws notes of a sixteenth.
        return 240;
    }
}

void setInsertionLength(PianoRollView& view, int length)
{
    length = std::max(length, 1);
    // Compared after the limit, so a request for 0 equals a stored 1 and causes no sync.
    if (length == view.insertionLength)
        return;
    view.insertionLength = length;
    view.syncCanvas();
}

void showLayout(PianoRollView& view, const Score* score, const Preferences& preferences, Cursor cursor,
                int transposition, int length)
{
    view.setScore(score);
    view.setPreferences(preferences.alternateTrackOpacity, preferences.horizontalWheel, preferences.verticalWheel,
                        preferences.horizontalScroll, preferences.verticalScroll, preferences.invertHorizontalScroll,
                        preferences.invertVerticalScroll, preferences.invertHorizontalZoom,
                        preferences.invertVerticalZoom);
    // Preferences hold the zoom in percent: 150 becomes a factor of 1.5.
    view.setHorizontalZoom(preferences.pianoRollHorizontalZoom / 100.0, false);
    view.setVerticalZoom(preferences.pianoRollVerticalZoom / 100.0, false);
    view.transposition = transposition;
    view.insertionLength = std::max(length, 1);
    // Without tracks the upper limit would be -1, so the view then keeps the track and voice it
    // had.
    if (score != nullptr && !score->tracks.empty()) {
        view.track = std::clamp(cursor.track, 0, static_cast<int>(score->tracks.size()) - 1);
        view.voice = cursor.voice > 0 ? 1 : 0;
    }
    view.syncCanvas();
    cursorToBarStart(view, cursor.bar);
    view.setPlayhead(-1, false);
}

}
