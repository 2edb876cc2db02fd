#pragma once
// The piano-roll pane of the main window: the canvas in a scroll area, the keyboard column with its zoom sliders
// on the left and the bar ruler above. It keeps the view state the canvas mirrors (track, voice, grid step,
// transposition, zooms, multitrack display), maps wheel gestures to zooming and scrolling, keeps the cursor and
// the playhead in sight, and forwards the canvas's requests to callable members its owner sets.
#include <QList>
#include <QWidget>

#include <functional>
#include <set>
#include <utility>

#include "pianoroll/piano_roll_edit.h"
#include "pianoroll/wheel_gestures.h"

class PianoRollCanvas;
class PianoRollKeyboardGutter;
class PianoRollRuler;
class QIcon;
class QLabel;
class QScrollArea;
class QSlider;
class QWheelEvent;

namespace tesk {
class Score;
}

class PianoRollView : public QWidget {
public:
    PianoRollView(const tesk::Score* score, int track, int voice, QWidget* parent);
    ~PianoRollView() override;

    // The owner writes these four and then calls syncCanvas.
    int track = 0;
    int voice = 0;
    int insertionLength = 240;
    int transposition = 0;
    // Set when setScore receives another score; the owner clears it once it has followed the cursor.
    bool scoreReplaced = false;
    // The owner moves the canvas cursor to its own at the next synchronisation.
    bool pendingCursorSync = false;

    const tesk::Score* score() const { return score_; }
    PianoRollCanvas* canvas() const { return canvas_; }
    PianoRollKeyboardGutter* gutter() const { return gutter_; }
    PianoRollRuler* ruler() const { return ruler_; }
    QScrollArea* scrollArea() const { return scrollArea_; }
    double horizontalZoom() const { return horizontalZoom_; }
    double verticalZoom() const { return verticalZoom_; }
    bool multitrack() const { return multitrack_; }

    void syncCanvas();
    void setScore(const tesk::Score* score);
    // The (track, bar) pairs the last undo-stack step changed.
    void measuresChanged(const std::set<std::pair<int, int>>& changed);
    void setMultitrack(bool on, const std::set<int>& hidden);
    // Other-track opacity (percent) and the wheel bindings, in the order of the preferences.
    void setPreferences(int ghostOpacityPercent, int horizontalZoomGesture, int verticalZoomGesture,
                        int horizontalScrollGesture, int verticalScrollGesture, bool invertHorizontalScroll,
                        bool invertVerticalScroll, bool invertHorizontalZoom, bool invertVerticalZoom);
    void setHorizontalZoom(double zoom, bool notify);
    void setVerticalZoom(double zoom, bool notify);
    void updateZoomControls();
    void wheelZoomScroll(QWheelEvent* event);
    void setPlayhead(long long tick, bool follow);
    void setCursorPosition(int measure, long long tick, bool selectRange, long long anchorTick);
    void selectMeasure(int bar);
    void focusCanvas();
    void setHighlightedPitches(std::set<int> pitches);
    // Scrolls vertically to the shown track's notes: at once while the pane is shown, else when it next shows.
    // The first show does the same, so that the pane never opens on empty rows with the notes beyond its edges.
    void bringNotesIntoSight();

    // The owner's side; an empty member drops the event.
    std::function<void(const PianoRollEdit&)> editRequested;
    std::function<void(const QList<PianoRollEdit>&)> editsRequested;
    std::function<void()> clipboardChanged;
    std::function<void(int horizontalPercent, int verticalPercent)> zoomChanged;
    std::function<void(int track, int voice, int measure, int tick)> cursorMoved;
    std::function<bool()> appendBarRequested;
    std::function<void(bool longer)> durationStepRequested;
    std::function<void(const QPoint& globalPosition)> contextMenuRequested;
    std::function<QIcon(const QString& commandId)> effectIcon;
    // Where failures caught at the edge of the pane's events are shown; a "Piano Roll" warning box by default.
    std::function<void(const QString& title, const QString& text)> showWarning;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void changeZoom(bool horizontal, double zoom, bool notify);
    void refreshScrollState();
    void refreshViewportWidth();
    void reportCursor(int track, int voice, int measure, int tick);
    void report(const QString& message);
    void guarded(const std::function<void()>& action);
    // Scrolls to the notes once the pane is laid out; to the default rows when the track has none.
    void scrollToNotesWhenLaidOut();

    const tesk::Score* score_ = nullptr;
    PianoRollCanvas* canvas_ = nullptr;
    PianoRollKeyboardGutter* gutter_ = nullptr;
    PianoRollRuler* ruler_ = nullptr;
    QScrollArea* scrollArea_ = nullptr;
    QWidget* keyboardColumn_ = nullptr;
    QWidget* rulerCorner_ = nullptr;
    QSlider* horizontalSlider_ = nullptr;
    QSlider* verticalSlider_ = nullptr;
    QLabel* horizontalLabel_ = nullptr;
    QLabel* verticalLabel_ = nullptr;
    bool multitrack_ = false;
    std::set<int> hidden_;
    double horizontalZoom_ = 1.0;
    double verticalZoom_ = 1.0;
    int ghostOpacityPercent_ = 15;
    tesk::pianoRoll::WheelBindings bindings_;
    int horizontalZoomRemainder_ = 0;
    int verticalZoomRemainder_ = 0;
    bool gutterSelectionFoundNotes_ = false;
    // The next show scrolls to the shown track's notes.
    bool notesInSightPending_ = true;
};
