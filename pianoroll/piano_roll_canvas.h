#pragma once
// The piano roll's drawing surface: one track and voice of a score as note bars over time (x) and pitch (y),
// with the other tracks as faint ghosts, a cursor, a selection and a playhead. It keeps cached note bars built
// from the compiled score (never changing the score), turns mouse and key gestures into PianoRollEdit records for
// its owner, and paints itself from those caches.
#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "model/json.h"
#include "pianoroll/piano_roll_edit.h"

class QIcon;

namespace tesk::pianoRoll {
class TieFinder;
}

namespace tesk {
class Score;
struct Track;
struct Measure;
}

class PianoRollCanvas : public QWidget {
public:
    // One note bar of the shown track and voice; a tied note lengthens the bar of the note it continues.
    struct NoteItem {
        int measure = 0;
        int beat = 0;  // among the beats of the shown voice
        int note = 0;  // in the beat's notes
        int pitch = 0; // as shown, transposition included
        int tick = 0;
        int length = 1;
        int string = 1;
        QRectF rect;
        QList<QString> effects;
    };

    // A note of another track in the multitrack display.
    struct GhostNote {
        int track = 0;
        int string = 1;
        int pitch = 0;
        int tick = 0;
        int length = 1;
        QRectF rect;
    };

    // Where a note starts, for the arrows that point at notes above or below the visible rows.
    struct NoteEvent {
        int tick = 0;
        int pitch = 0;
        int track = 0;
        bool operator==(const NoteEvent&) const = default;
    };

    // The row tints the window chooses: a scale's pitch classes, or the black keys when no scale is shown.
    struct Stripes {
        int scaleMask = 0;  // bit n for pitch class n; 0 shows no scale
        int keyStripeOpacity = 15;
        int scaleStripeOpacity = 25;
        QColor keyStripeColor{0x00, 0x00, 0x00};
        QColor scaleStripeColor{0x00, 0x55, 0xff};
        bool operator==(const Stripes&) const = default;
    };

    explicit PianoRollCanvas(QWidget* parent = nullptr);
    ~PianoRollCanvas() override;

    // The score shown (not owned; null for none). A different score drops a pending reselection unless a paste is
    // handing out its notes. Always rebuilds.
    void setScore(const tesk::Score* score);
    const tesk::Score* score() const { return score_; }
    // Track and voice shown, grid step, semitones added to shown pitches, and the two zooms (limited to
    // 0.25..4 and 0.5..2.5). Rebuilds when anything but the grid step changed.
    void setViewState(int track, int voice, int insertionLength, int transposition, double horizontalZoom,
                      double verticalZoom);
    // Other tracks as ghosts, leaving out the hidden ones; rebuilds when either changed.
    void setMultitrack(bool on, const std::set<int>& hidden);
    void rebuild();
    // After an edit of bars first..last of the shown track: re-collects those bars, widened over ties, or
    // rebuilds all when the bars' lengths changed.
    void refreshMeasures(int first, int last);
    // After an edit of another track shown as ghosts.
    void refreshOtherTrack(int track);

    int track() const { return track_; }
    int voice() const { return voice_; }
    int insertionLength() const { return insertionLength_; }
    int transposition() const { return transposition_; }
    double horizontalZoom() const { return horizontalZoom_; }
    double verticalZoom() const { return verticalZoom_; }
    double rowHeight() const { return rowHeight_; }
    bool multitrack() const { return multitrack_; }
    const std::set<int>& hiddenTracks() const { return hidden_; }
    int lowestPitch() const { return lowest_; }
    int highestPitch() const { return highest_; }
    // The shown track, or null without a score or with a track it does not have.
    const tesk::Track* shownTrack() const;

    // Geometry.
    double pixelsPerTick() const;
    double xForTick(long long tick) const;
    QRectF noteRect(int pitch, long long tick, long long length) const;
    QRectF cursorRect() const;
    const std::vector<double>& measureX() const { return measureX_; }
    // The x where the last bar ends; 0 without bars.
    double endX() const;
    void setViewportWidth(int width);
    int viewportWidth() const { return viewportWidth_; }
    // The vertical scroll value and viewport height, for the arrows; repaints when they changed.
    void setScrollState(int top, int height);

    // Caches, in collection order.
    const QList<NoteItem>& items() const { return items_; }
    const QList<GhostNote>& ghosts() const { return ghosts_; }
    const QList<NoteEvent>& events() const { return events_; }
    const QList<QRectF>& chunks() const { return chunks_; }
    const QList<QRectF>& ghostChunks() const { return ghostChunks_; }
    const std::vector<std::pair<double, int>>& xIndex() const { return xIndex_; }
    static quint64 keyOf(const NoteItem& item);

    // Cursor and playhead.
    long long cursorTick() const { return cursorTick_; }
    int cursorPitch() const { return cursorPitch_; }
    int cursorMeasure() const { return cursorMeasure_; }
    bool cursorFree() const { return cursorFree_; }
    // Puts the cursor at a bar's tick as the window's cursor moves (selection and free flag unchanged).
    void showCursorAt(int measure, long long tick);
    // Navigation from the window: a cursor in a bar, optionally selecting the notes between it and the anchor.
    void setCursorPosition(int measure, long long tick, bool selectRange, long long anchorTick);
    long long playheadTick() const { return playheadTick_; }
    void setPlayhead(long long tick);

    // Editing operations.
    int itemAt(double x, double y) const;
    void updateHoverCursor(double x, double y);
    long long snapTick(long long tick) const;
    int endTickForX(long long startTick, double x) const;
    // The shown pitch (transposition included) sounds on some string of the track.
    bool isPitchPlayable(int pitch) const;
    void placeCursor(long long tick, int pitch);
    void setCursorFromPoint(double x, double y);
    void updateMarqueeSelection();
    void insertNoteAtCursor();
    void insertNote(int pitch);
    bool selectPitch(int pitch, bool additive);
    void selectBar(int bar, bool additive);
    void moveCursorToBar(int bar);
    bool selectNoteAt(int tick, int shownPitch, int string);
    // A note of the shown pitch (transposition included) fits on the strings from the tick for the length; the
    // moved item (or -1) does not collide with itself. The last answer is kept until the notes or view change.
    bool canPreviewNote(long long tick, int pitch, long long length, int movedItem) const;

    // Selection commands.
    QList<const NoteItem*> selectedNotes() const;
    QList<PianoRollEdit> selectedEdits() const;
    void selectAll();
    // Puts the selected notes (or the note under the cursor) on the clipboard as a "piano" packet. False, the
    // clipboard kept, when nothing is selected, and with a beep when the notes are more or longer than a paste
    // takes.
    bool copySelection();
    // Hands the selected notes out as one list of deletes.
    void deleteSelection();
    // Hands the notes of a "piano" packet out as one list of inserts from the cursor on; a packet that is not
    // wholly readable pastes nothing. Notes reaching past the last bar are left to the owner, which adds the bars.
    void paste();

    QColor trackColor(int track) const;

    // Keys measure << 32 | beat << 16 | note of the selected note items.
    QSet<quint64> selection;
    // Keys pitch << 32 | tick of notes to select after the next rebuild.
    QList<quint64> pendingSelection;
    bool pasteRunning = false;

    // Painting settings the window writes; repaint and call changed after changing them.
    Stripes stripes;
    // Opacity of other tracks' notes, 0..1.
    double ghostOpacity = 0.15;

    // The owner's side; an empty member drops the event.
    std::function<void(const PianoRollEdit&)> editRequested;
    std::function<void(const QList<PianoRollEdit>&)> editsRequested;
    std::function<void(int track, int voice, int measure, int tick)> cursorMoved;
    std::function<void()> clipboardChanged;
    std::function<bool()> appendBarRequested;
    std::function<void(bool longer)> durationStepRequested;
    // After every repaint request, so that the owner repaints what follows the canvas (the ruler).
    std::function<void()> changed;
    std::function<void(const QPoint& globalPosition)> contextMenuRequested;
    std::function<QIcon(const QString& commandId)> effectIcon;
    // Semitones added to a ghost track's pitches; 0 when empty.
    std::function<int(int track)> trackTransposition;
    // Shows the message of a failure caught at an event's edge; the pane around the canvas sets it.
    std::function<void(const QString& message)> reportError;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Cell {
        int measure = -1;
        long long tick = 0;
        int pitch = 0;
    };
    // What a selected note was before its bar was collected again.
    struct SelectedNote {
        quint64 key = 0;
        int tick = 0;
        int pitch = 0;  // without transposition
        int string = 0;
    };

    void repaintAndNotify();
    void notifyChanged();
    // Runs an event's work; a failure clears the gesture under way and is reported.
    void runGuarded(const std::function<void()>& action);
    void clearGesture();
    int fretCount() const;
    void clearCaches();
    void layoutMeasures();
    void fixSize();
    void collectMeasureNotes(int measure, tesk::pianoRoll::TieFinder& ties);
    void collectOtherTracks();
    void collectTrackNotes(int track);
    void buildChunks();
    void buildGhostChunks();
    void indexEventsByX();
    std::vector<SelectedNote> takeSelectedNotes(int first, int last);
    void reselect(const std::vector<SelectedNote>& previous, const std::vector<std::uint64_t>& previousShapes,
                  int first, int last);
    void restoreSelection();
    void cursorToSelection();
    void scheduleCursorReport();
    void deferredAppend(long long tick, int pitch);
    int measureAtTick(long long tick) const;
    int measureAtX(double x) const;
    Cell cellAt(QPointF point) const;
    int pitchAtY(double y) const;
    bool measureHasTie(int measure) const;
    bool moveStep(const NoteItem& item, long long deltaTick, int deltaPitch, QList<PianoRollEdit>& edits) const;
    PianoRollEdit editOf(const NoteItem& item, int kind) const;
    // An insert of a note of the shown pitch at a bar's tick.
    PianoRollEdit insertEdit(int measure, long long tick, int pitch, long long length) const;
    void emitEdits(const QList<PianoRollEdit>& edits);
    void leftPress(QMouseEvent* event);
    void pointerMoved(QMouseEvent* event);
    void doubleClicked(QMouseEvent* event);
    void rightPress(QMouseEvent* event);
    void leftRelease(QMouseEvent* event);
    void rightRelease(QMouseEvent* event);
    bool handleKey(QKeyEvent* event);

    const tesk::Score* score_ = nullptr;
    int track_ = 0;
    int voice_ = 0;
    int insertionLength_ = 240;
    int lowest_ = 0;
    int highest_ = 127;
    int transposition_ = 0;
    int canvasWidth_ = 900;
    int viewportWidth_ = 0;
    int scrollTop_ = 0;
    int viewportHeight_ = 0;
    double horizontalZoom_ = 1.0;
    double verticalZoom_ = 1.0;
    double rowHeight_ = 17.0;
    bool multitrack_ = false;
    std::set<int> hidden_;

    long long cursorTick_ = -1;
    int cursorPitch_ = 60;
    int cursorMeasure_ = 0;
    bool cursorFree_ = false;
    long long playheadTick_ = -1;
    bool cursorReportPending_ = false;
    bool appendPending_ = false;

    QList<NoteItem> items_;
    QList<QRectF> chunks_;
    QList<GhostNote> ghosts_;
    QList<QRectF> ghostChunks_;
    QList<NoteEvent> events_;
    std::vector<std::pair<double, int>> xIndex_;
    std::vector<double> measureX_;
    // Per bar of the shown track: its beats and their note counts, which decide whether a selected note keeps
    // its key when the bar is collected again.
    std::vector<std::uint64_t> measureShapes_;
    // The chains of note bars by string and pitch that ties search, kept between collections.
    std::unique_ptr<tesk::pianoRoll::TieFinder> ties_;
    // The transposition the note bars were collected with.
    int collectedTransposition_ = 0;

    // The one-entry answer cache of canPreviewNote.
    struct PreviewQuery {
        long long tick = 0;
        long long length = 0;
        int pitch = 0;
        int moved = 0;
        bool operator==(const PreviewQuery&) const = default;
    };
    mutable bool previewCached_ = false;
    mutable PreviewQuery previewQuery_;
    mutable bool previewAnswer_ = false;

    // Gesture state.
    QPointF pressPosition_;
    QPointF currentPosition_;
    int pressedItem_ = -1;
    long long pressTick_ = 0;
    int pressPitch_ = 60;
    int pressMeasure_ = 0;
    bool resizeMode_ = false;
    bool dragging_ = false;
    bool marqueeActive_ = false;
    bool insertMode_ = false;
    bool previewValid_ = false;
    bool rightPressed_ = false;
    bool extend_ = false;
    bool clickOnSelected_ = false;
    // The first click of what may become a double click already deleted or added a note where it was pressed:
    // the double click is the same gesture and does nothing more.
    bool editedByClick_ = false;
    QPointF editedClickPosition_;
    QSet<quint64> selectionSnapshot_;
    QRectF marqueeRect_;
};
