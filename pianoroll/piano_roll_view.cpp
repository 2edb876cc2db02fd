/*
 * Builds the pane's widget tree and passes state between the owner, the canvas and the helpers
 * around it. State flows down: the setters store a value in the view, then push it to the canvas
 * through syncCanvas or a direct call and repaint the gutter or ruler where needed. Events flow
 * up: the canvas and gutter call lambdas installed in the constructor, which forward to the
 * owner's members and mostly return the focus to the canvas. The scroll bars hold the scroll
 * position for all the widgets, so every scrolling method ends in setting a bar's value or in
 * ensureVisible.
 */
#include "pianoroll/piano_roll_view.h"

#include "view/score_scroll_style.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "model/score.h"
#include "pianoroll/guarded_call.h"
#include "pianoroll/notes_in_sight.h"
#include "pianoroll/piano_roll_canvas.h"
#include "pianoroll/piano_roll_keyboard_gutter.h"
#include "pianoroll/piano_roll_ruler.h"

namespace {

// Shared by the keyboard column and the corner above it, so that the ruler starts at the same x as
// the scroll area.
constexpr int keyboardColumnWidth = 150;

// Rounds because a zoom often has no exact binary form: 1.15 * 100.0 comes out just below 115, and
// a plain cast would show 114.
int nearestPercent(double zoom)
{
    return static_cast<int>(std::round(zoom * 100.0));
}

// The range is in percent and the value is set before any signal is connected, so building the
// slider triggers no zoom change.
QSlider* zoomSlider(const QString& name, int minimum, int maximum, QWidget* parent)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setFocusPolicy(Qt::ClickFocus);
    slider->setRange(minimum, maximum);
    slider->setSingleStep(5);
    slider->setPageStep(10);
    slider->setValue(100);
    slider->setFixedHeight(21);
    return slider;
}

QLabel* zoomLabel(const QString& sliderName, const QString& letter, QWidget* parent)
{
    auto* label = new QLabel(letter + QStringLiteral(" 100%"), parent);
    label->setObjectName(sliderName + QStringLiteral("Label"));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedHeight(17);
    return label;
}

// Both widgets arrive as children of the zoom controls and are moved into the row, which owns them
// from then on.
QWidget* zoomRow(QLabel* label, QSlider* slider, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    label->setParent(row);
    slider->setParent(row);
    layout->addWidget(label);
    layout->addWidget(slider);
    return row;
}

}

PianoRollView::PianoRollView(const tesk::Score* score, int track, int voice, QWidget* parent)
    : QWidget(parent), track(track), voice(voice)
{
    setObjectName(QStringLiteral("PianoRollView"));
    // Default handler, which the owner may replace. Plain text keeps a message that contains
    // markup characters from being rendered as rich text.
    showWarning = [this](const QString& title, const QString& text) {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, window());
        box.setTextFormat(Qt::PlainText);
        box.exec();
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    scrollArea_ = new QScrollArea(this);
    scrollArea_->setObjectName(QStringLiteral("PianoRollScroll"));
    scrollArea_->setWidgetResizable(false);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setFocusPolicy(Qt::NoFocus);
    scrollArea_->horizontalScrollBar()->setObjectName(QStringLiteral("PianoRollHorizontalScrollBar"));
    scrollArea_->verticalScrollBar()->setObjectName(QStringLiteral("PianoRollVerticalScrollBar"));
    for (QScrollBar* bar : {scrollArea_->horizontalScrollBar(), scrollArea_->verticalScrollBar()})
        ScoreScrollStyle::install(bar);
    // Neither the bars nor the scroll area take the focus, so using them leaves keyboard input
    // with the canvas.
    scrollArea_->horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
    scrollArea_->verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    canvas_ = new PianoRollCanvas;
    canvas_->setObjectName(QStringLiteral("PianoRollCanvas"));
    scrollArea_->setWidget(canvas_);

    keyboardColumn_ = new QWidget(this);
    keyboardColumn_->setObjectName(QStringLiteral("PianoRollKeyboardColumn"));
    keyboardColumn_->setFixedWidth(keyboardColumnWidth);
    auto* column = new QVBoxLayout(keyboardColumn_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    gutter_ = new PianoRollKeyboardGutter(canvas_, scrollArea_, keyboardColumn_);
    gutter_->setObjectName(QStringLiteral("PianoRollKeyboardGutter"));
    auto* zoomControls = new QWidget(keyboardColumn_);
    zoomControls->setObjectName(QStringLiteral("PianoRollZoomControls"));
    auto* zoomLayout = new QVBoxLayout(zoomControls);
    zoomLayout->setContentsMargins(5, 3, 5, 5);
    zoomLayout->setSpacing(2);
    // The slider ranges match the limits in changeZoom: 25 to 400 percent is 0.25 to 4.0, and 50
    // to 250 percent below is 0.5 to 2.5. Change both places together.
    horizontalSlider_ = zoomSlider(QStringLiteral("PianoRollHorizontalZoom"), 25, 400, zoomControls);
    horizontalLabel_ = zoomLabel(horizontalSlider_->objectName(), QStringLiteral("H"), zoomControls);
    verticalSlider_ = zoomSlider(QStringLiteral("PianoRollVerticalZoom"), 50, 250, zoomControls);
    verticalLabel_ = zoomLabel(verticalSlider_->objectName(), QStringLiteral("V"), zoomControls);
    zoomLayout->addWidget(zoomRow(horizontalLabel_, horizontalSlider_, zoomControls));
    zoomLayout->addWidget(zoomRow(verticalLabel_, verticalSlider_, zoomControls));
    column->addWidget(gutter_, 1);
    column->addWidget(zoomControls, 0);

    rulerCorner_ = new QWidget(this);
    rulerCorner_->setObjectName(QStringLiteral("PianoRollRulerCorner"));
    rulerCorner_->setFixedSize(keyboardColumnWidth, 24);
    rulerCorner_->setAutoFillBackground(true);
    ruler_ = new PianoRollRuler(canvas_, scrollArea_, this);
    ruler_->setObjectName(QStringLiteral("PianoRollRuler"));

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(rulerCorner_);
    top->addWidget(ruler_, 1);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(keyboardColumn_);
    body->addWidget(scrollArea_, 1);
    layout->addLayout(top);
    layout->addLayout(body, 1);

    setFocusPolicy(Qt::StrongFocus);
    // Focus given to the pane itself goes on to the canvas.
    setFocusProxy(canvas_);

    scrollArea_->verticalScrollBar()->setValue(static_cast<int>(canvas_->rowHeight() * 55));
    // The viewport is watched instead of the pane because it also changes size when a scroll bar
    // appears or disappears.
    scrollArea_->viewport()->installEventFilter(this);

    // The slider counts in percent, so 115 becomes a zoom of 1.15. The zoom change writes the
    // value back to the slider with signals blocked, so the two do not call each other in a loop.
    QObject::connect(horizontalSlider_, &QSlider::valueChanged, this,
                     [this](int value) { guarded([&] { setHorizontalZoom(value / 100.0, true); }); });
    QObject::connect(verticalSlider_, &QSlider::valueChanged, this,
                     [this](int value) { guarded([&] { setVerticalZoom(value / 100.0, true); }); });
    for (QSlider* slider : {horizontalSlider_, verticalSlider_})
        QObject::connect(slider, &QSlider::sliderReleased, this, [this] { focusCanvas(); });
    QObject::connect(scrollArea_->horizontalScrollBar(), &QScrollBar::valueChanged, ruler_,
                     [ruler = ruler_] { ruler->update(); });
    QObject::connect(scrollArea_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        gutter_->update();
        refreshScrollState();
    });

    // Run after the owner has handled an edit, since the handler may have moved the focus
    // elsewhere.
    const auto refocus = [this] { focusCanvas(); };
    canvas_->editRequested = [this, refocus](const PianoRollEdit& edit) {
        if (editRequested)
            editRequested(edit);
        refocus();
    };
    canvas_->editsRequested = [this, refocus](const QList<PianoRollEdit>& edits) {
        if (editsRequested)
            editsRequested(edits);
        refocus();
    };
    canvas_->clipboardChanged = [this] {
        if (clipboardChanged)
            clipboardChanged();
    };
    canvas_->cursorMoved = [this](int shownTrack, int shownVoice, int measure, int tick) {
        reportCursor(shownTrack, shownVoice, measure, tick);
    };
    // The canvas gets the owner's answer, read before refocusing; without a handler it is told
    // that no bar was appended.
    canvas_->appendBarRequested = [this, refocus] {
        const bool appended = appendBarRequested ? appendBarRequested() : false;
        refocus();
        return appended;
    };
    canvas_->durationStepRequested = [this](bool longer) {
        if (durationStepRequested)
            durationStepRequested(longer);
    };
    canvas_->contextMenuRequested = [this](const QPoint& globalPosition) {
        if (contextMenuRequested)
            contextMenuRequested(globalPosition);
    };
    canvas_->effectIcon = [this](const QString& id) { return effectIcon ? effectIcon(id) : QIcon(); };
    canvas_->changed = [ruler = ruler_] { ruler->update(); };
    const auto reportTo = [this](const QString& message) { report(message); };
    canvas_->reportError = reportTo;
    gutter_->reportError = reportTo;
    ruler_->reportError = reportTo;
    // The result is kept for the next reportCursor, which then leaves the scroll position alone
    // instead of moving the view to the cursor.
    gutter_->selectRequested = [this](int pitch, bool additive) {
        gutterSelectionFoundNotes_ = canvas_->selectPitch(pitch, additive);
    };

    updateZoomControls();
    // Comes after the callbacks are installed, because the canvas may report while it takes the
    // score. The stored score is still null here, so passing a non-null one also sets
    // scoreReplaced.
    setScore(score);
    refreshScrollState();
}

// The child widgets are deleted by the base class destructor, when this class's own members are
// already gone. The callbacks cleared here capture the view or its ruler and must not run at that
// point.
PianoRollView::~PianoRollView()
{
    // The canvas may still report through its members while the children go.
    canvas_->cursorMoved = nullptr;
    canvas_->changed = nullptr;
    canvas_->reportError = nullptr;
}

// With an empty showWarning the message is dropped.
void PianoRollView::report(const QString& message)
{
    if (showWarning)
        showWarning(QStringLiteral("Piano Roll"), message);
}

// Hands the action to the shared helper with this view's report as the place for messages. The
// qualified name is needed, as a plain guarded would find this member.
void PianoRollView::guarded(const std::function<void()>& action)
{
    tesk::pianoRoll::guarded([this](const QString& message) { report(message); }, action);
}

// Tells the canvas which vertical slice is showing. It must run after each vertical scroll and
// each viewport resize, or the canvas works with an old slice.
void PianoRollView::refreshScrollState()
{
    canvas_->setScrollState(std::max(scrollArea_->verticalScrollBar()->value(), 0), scrollArea_->viewport()->height());
}

void PianoRollView::refreshViewportWidth()
{
    const int width = std::max(scrollArea_->viewport()->width(), 0);
    canvas_->setViewportWidth(width);
}

// Brings the canvas in line with the view's fields. An out-of-range track is limited only for
// display and the field keeps its value: with 3 tracks, track 7 shows index 2. Voices above 0 all
// count as 1. Without a score or tracks the canvas keeps its former view state.
void PianoRollView::syncCanvas()
{
    if (score_ == nullptr || score_->tracks.empty())
        return;
    const int shown = std::clamp(track, 0, static_cast<int>(score_->tracks.size()) - 1);
    canvas_->setViewState(shown, voice > 0 ? 1 : 0, insertionLength, transposition, horizontalZoom_, verticalZoom_);
    // The multitrack state is passed on only when it differs, so a routine synchronisation does
    // not set it again.
    if (multitrack_ != canvas_->multitrack() || hidden_ != canvas_->hiddenTracks())
        canvas_->setMultitrack(multitrack_, hidden_);
    gutter_->update();
}

// The same pointer may be passed again: the canvas is still refreshed, but scoreReplaced is raised
// only for a different one. The canvas receives the score before syncCanvas sends it a track index
// that was limited by that score.
void PianoRollView::setScore(const tesk::Score* score)
{
    if (score != score_)
        scoreReplaced = true;
    score_ = score;
    canvas_->setScore(score);
    syncCanvas();
    ruler_->update();
}

// Bars of the shown track are merged into one range, so changes in bars 2 and 9 refresh 2 to 9
// including those between. Other tracks are collected in a set and refreshed once each, however
// many of their bars changed.
void PianoRollView::measuresChanged(const std::set<std::pair<int, int>>& changed)
{
    if (score_ == nullptr || changed.empty())
        return;
    // Below zero means that no valid bar of the shown track has been found yet.
    int lowest = -1;
    int highest = -1;
    std::set<int> otherTracks;
    for (const auto& [changedTrack, bar] : changed) {
        if (changedTrack == canvas_->track()) {
            // Bars outside the score are skipped; if no others remain for the shown track, its
            // refresh is left out.
            if (bar < 0 || bar >= score_->barCount)
                continue;
            lowest = lowest < 0 ? bar : std::min(lowest, bar);
            highest = std::max(highest, bar);
        } else {
            otherTracks.insert(changedTrack);
        }
    }
    if (lowest >= 0)
        canvas_->refreshMeasures(lowest, highest);
    for (const int other : otherTracks)
        canvas_->refreshOtherTrack(other);
    gutter_->update();
    ruler_->update();
}

void PianoRollView::setMultitrack(bool on, const std::set<int>& hidden)
{
    if (on == multitrack_ && hidden == hidden_)
        return;
    multitrack_ = on;
    hidden_ = hidden;
    canvas_->setMultitrack(on, hidden);
}

// Gesture numbers are limited to 0..3 and the opacity to 0..100, which the canvas takes as a
// fraction: 15 becomes 0.15.
void PianoRollView::setPreferences(int ghostOpacityPercent, int horizontalZoomGesture, int verticalZoomGesture,
                                   int horizontalScrollGesture, int verticalScrollGesture, bool invertHorizontalScroll,
                                   bool invertVerticalScroll, bool invertHorizontalZoom, bool invertVerticalZoom)
{
    ghostOpacityPercent_ = std::clamp(ghostOpacityPercent, 0, 100);
    bindings_.horizontalZoom = std::clamp(horizontalZoomGesture, 0, 3);
    bindings_.verticalZoom = std::clamp(verticalZoomGesture, 0, 3);
    bindings_.horizontalScroll = std::clamp(horizontalScrollGesture, 0, 3);
    bindings_.verticalScroll = std::clamp(verticalScrollGesture, 0, 3);
    bindings_.invertHorizontalScroll = invertHorizontalScroll;
    bindings_.invertVerticalScroll = invertVerticalScroll;
    bindings_.invertHorizontalZoom = invertHorizontalZoom;
    bindings_.invertVerticalZoom = invertVerticalZoom;
    canvas_->ghostOpacity = ghostOpacityPercent_ / 100.0;
    canvas_->update();
    ruler_->update();
    // The slider tool tips name the zoom gestures, so they change with the bindings.
    updateZoomControls();
}

void PianoRollView::setHorizontalZoom(double zoom, bool notify)
{
    changeZoom(true, zoom, notify);
}

void PianoRollView::setVerticalZoom(double zoom, bool notify)
{
    changeZoom(false, zoom, notify);
}

// Limits the zoom first, then compares. A step from 4.0 to 4.05 is cut back to 4.0, counts as no
// change, and neither scrolls nor notifies the owner.
void PianoRollView::changeZoom(bool horizontal, double zoom, bool notify)
{
    zoom = horizontal ? std::clamp(zoom, 0.25, 4.0) : std::clamp(zoom, 0.5, 2.5);
    double& current = horizontal ? horizontalZoom_ : verticalZoom_;
    if (std::abs(zoom - current) < 1e-5)
        return;
    current = zoom;
    // Must precede cursorRect and the scrolling below, so that the cursor's position is measured
    // at the new zoom.
    syncCanvas();
    // The cursor stays in the middle of the axis that was zoomed.
    const QPointF centre = canvas_->cursorRect().center();
    if (horizontal) {
        // A cursor centre at x 1000 in a viewport 600 wide gives a scroll value of 700. The scroll
        // bar limits values beyond its range, so near the ends the cursor sits off centre.
        scrollArea_->horizontalScrollBar()->setValue(
            static_cast<int>(std::round(centre.x() - scrollArea_->viewport()->width() / 2.0)));
        ruler_->update();
    } else {
        scrollArea_->verticalScrollBar()->setValue(
            static_cast<int>(std::round(centre.y() - scrollArea_->viewport()->height() / 2.0)));
        gutter_->update();
    }
    updateZoomControls();
    // The owner gets both percentages whichever axis changed.
    if (notify && zoomChanged)
        zoomChanged(nearestPercent(horizontalZoom_), nearestPercent(verticalZoom_));
}

void PianoRollView::updateZoomControls()
{
    const int horizontal = nearestPercent(horizontalZoom_);
    const int vertical = nearestPercent(verticalZoom_);
    for (QSlider* slider : {horizontalSlider_, verticalSlider_}) {
        // Without blocking, setValue would emit valueChanged and feed the rounded percentage back
        // as a new zoom. The earlier blocking state is restored, not simply switched off.
        const bool blocked = slider->blockSignals(true);
        slider->setValue(slider == horizontalSlider_ ? horizontal : vertical);
        slider->blockSignals(blocked);
    }
    horizontalLabel_->setText(QStringLiteral("H %1%").arg(horizontal));
    verticalLabel_->setText(QStringLiteral("V %1%").arg(vertical));
    horizontalSlider_->setToolTip(QStringLiteral("Horizontal zoom: ")
                                  + tesk::pianoRoll::gestureName(bindings_.horizontalZoom));
    verticalSlider_->setToolTip(QStringLiteral("Vertical zoom: ") + tesk::pianoRoll::gestureName(bindings_.verticalZoom));
    horizontalLabel_->setToolTip(horizontalSlider_->toolTip());
    verticalLabel_->setToolTip(verticalSlider_->toolTip());
}

void PianoRollView::wheelZoomScroll(QWheelEvent* event)
{
    QScrollBar* horizontal = scrollArea_->horizontalScrollBar();
    QScrollBar* vertical = scrollArea_->verticalScrollBar();
    const tesk::pianoRoll::WheelOutcome outcome = tesk::pianoRoll::wheelOutcome(
        bindings_, event->modifiers(), event->angleDelta(), event->pixelDelta(), horizontalZoomRemainder_,
        verticalZoomRemainder_, horizontal->singleStep(), vertical->singleStep());
    using Target = tesk::pianoRoll::WheelOutcome;
    switch (outcome.target) {
    case Target::HorizontalZoom:
        // One step is five percentage points: two steps from 1.0 give 1.1. The setter applies the
        // limits.
        setHorizontalZoom(horizontalZoom_ + 0.05 * outcome.zoomSteps, true);
        break;
    case Target::VerticalZoom:
        setVerticalZoom(verticalZoom_ + 0.05 * outcome.zoomSteps, true);
        break;
    case Target::HorizontalScroll:
        horizontal->setValue(horizontal->value() + outcome.scrollChange);
        break;
    case Target::VerticalScroll:
        vertical->setValue(vertical->value() + outcome.scrollChange);
        break;
    case Target::Nothing:
        break;
    }
}

// The canvas gets the tick in every case, but a negative one never scrolls.
void PianoRollView::setPlayhead(long long tick, bool follow)
{
    canvas_->setPlayhead(tick);
    if (tick < 0 || !follow || !isVisible())
        return;
    QScrollBar* horizontal = scrollArea_->horizontalScrollBar();
    const double x = canvas_->xForTick(tick);
    const double width = scrollArea_->viewport()->width();
    // Turns the page when the playhead passes 82 percent of the width or lies left of the view,
    // and leaves it 20 percent in. With a width of 1000 scrolled to 500, x 1321 scrolls to 1121.
    if (x > horizontal->value() + 0.82 * width || x < horizontal->value())
        horizontal->setValue(static_cast<int>(std::round(x - 0.2 * width)));
}

// A bar outside the score is ignored, not limited as in selectMeasure. The cursor moves even while
// the pane is hidden; only the scrolling needs it visible.
void PianoRollView::setCursorPosition(int measure, long long tick, bool selectRange, long long anchorTick)
{
    if (score_ == nullptr || measure < 0 || measure >= score_->barCount)
        return;
    canvas_->setCursorPosition(measure, tick, selectRange, anchorTick);
    if (isVisible())
        scrollArea_->ensureVisible(static_cast<int>(std::round(canvas_->xForTick(tick))),
                                   static_cast<int>(std::round(canvas_->cursorRect().center().y())), 24, 24);
}

void PianoRollView::selectMeasure(int bar)
{
    if (score_ == nullptr || score_->tracks.empty() || score_->barCount < 1)
        return;
    bar = std::clamp(bar, 0, score_->barCount - 1);
    const tesk::Track* shown = canvas_->shownTrack();
    // The shown track may hold fewer measures than barCount says, so the index is checked against
    // its own list too.
    if (shown == nullptr || static_cast<std::size_t>(bar) >= shown->measures.size())
        return;
    canvas_->showCursorAt(bar, shown->measures[static_cast<std::size_t>(bar)].start);
    const std::vector<double>& positions = canvas_->measureX();
    const double x = static_cast<std::size_t>(bar) < positions.size() ? positions[static_cast<std::size_t>(bar)] : 0.0;
    // Aims 8 pixels inside the bar instead of at its line.
    scrollArea_->ensureVisible(static_cast<int>(std::round(x + 8)),
                               static_cast<int>(std::round(canvas_->cursorRect().center().y())), 24, 24);
    focusCanvas();
}

// Does nothing while a modal dialog is open, so that the dialog keeps its keyboard input.
void PianoRollView::focusCanvas()
{
    if (isVisible() && !canvas_->hasFocus() && QApplication::activeModalWidget() == nullptr)
        canvas_->setFocus(Qt::OtherFocusReason);
}

void PianoRollView::setHighlightedPitches(std::set<int> pitches)
{
    if (pitches == gutter_->highlighted)
        return;
    gutter_->highlighted = std::move(pitches);
    gutter_->update();
}

void PianoRollView::reportCursor(int shownTrack, int shownVoice, int measure, int tick)
{
    // Read and cleared before the owner is called, so the flag covers one report only, even if the
    // handler moves the cursor again.
    const bool suppress = gutterSelectionFoundNotes_;
    gutterSelectionFoundNotes_ = false;
    if (cursorMoved)
        cursorMoved(shownTrack, shownVoice, measure, tick);
    gutter_->update();
    // Read after the owner's handler, which may have changed the view state and with it the
    // cursor's place.
    const QRectF r = canvas_->cursorRect();
    if (isVisible() && !suppress) {
        QScrollBar* horizontal = scrollArea_->horizontalScrollBar();
        const double w = scrollArea_->viewport()->width();
        if (w > 0) {
            // Scrolls once the cursor enters the outer tenth on either side and puts it a quarter
            // in from that side. With a width of 1000 scrolled to 2000, a centre at 2950 scrolls
            // to 2200, where it sits at 750.
            const double c = r.center().x();
            if (c - horizontal->value() < 0.1 * w)
                horizontal->setValue(static_cast<int>(std::round(c - 0.25 * w)));
            else if (c - horizontal->value() > 0.9 * w)
                horizontal->setValue(static_cast<int>(std::round(c - 0.75 * w)));
        }
        QScrollBar* vertical = scrollArea_->verticalScrollBar();
        const double h = scrollArea_->viewport()->height();
        if (h > 0) {
            // Vertically the view stays put until the cursor's centre leaves it, then centres it:
            // height 400, scroll 300 and centre 900 give 700.
            const double m = r.center().y();
            if (m - vertical->value() < 0 || m - vertical->value() > h)
                vertical->setValue(static_cast<int>(std::round(m - h / 2)));
        }
    }
    focusCanvas();
}

// Only observes the resize; the event still goes on to the viewport.
bool PianoRollView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scrollArea_->viewport() && event->type() == QEvent::Resize)
        guarded([this] {
            refreshViewportWidth();
            refreshScrollState();
        });
    return QWidget::eventFilter(watched, event);
}

void PianoRollView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    guarded([this] {
        refreshViewportWidth();
        refreshScrollState();
        // Clears the request as it is read, so later shows keep the user's scroll position unless
        // bringNotesIntoSight asks again.
        if (std::exchange(notesInSightPending_, false))
            scrollToNotesWhenLaidOut();
    });
    canvas_->setFocus(Qt::OtherFocusReason);
}

void PianoRollView::bringNotesIntoSight()
{
    if (!isVisible()) {
        notesInSightPending_ = true;
        return;
    }
    notesInSightPending_ = false;
    scrollToNotesWhenLaidOut();
}

void PianoRollView::scrollToNotesWhenLaidOut()
{
    // A pane just shown gets its height from the window's layout after this event: the rows are placed once
    // that has run.
    QTimer::singleShot(0, this, [this] {
        // The timer runs this from the event loop, outside any guarded call of the code that
        // scheduled it, so it needs its own.
        guarded([this] {
            std::vector<int> pitches;
            for (const PianoRollCanvas::NoteItem& item : canvas_->items())
                pitches.push_back(item.pitch);
            const int rows = static_cast<int>(canvas_->rowHeight() * 44);
            // When notesScrollValue gives no value, the view goes to row 44 from the top: with
            // rows 16 high, 704.
            scrollArea_->verticalScrollBar()->setValue(
                tesk::pianoRoll::notesScrollValue(pitches, canvas_->highestPitch(), canvas_->rowHeight(),
                                                  scrollArea_->viewport()->height())
                    .value_or(rows));
            gutter_->update();
        });
    });
}
