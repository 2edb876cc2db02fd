#pragma once
// The scroll area the main window shows the score page in: Ctrl+wheel becomes whole zoom steps, a sideways wheel
// or trackpad scrolls horizontally, and a resized viewport is reported so that the page can be laid out again.
#include <QScrollArea>

#include <functional>

class QEvent;
class QWheelEvent;

class ScoreScrollArea : public QScrollArea {
public:
    ScoreScrollArea();
    ~ScoreScrollArea() override;

    // Part of a Ctrl+wheel movement not yet turned into a zoom step, in wheel units (120 per notch).
    int wheelRemainder = 0;
    std::function<void()> onViewportResized;
    std::function<void(int steps)> onZoomSteps; // positive: wheel turned away from the user
    // Shows the message when a callback above fails; without it the message goes to standard error.
    std::function<void(const QString& message)> onFailure;

    // Moves the focus on without scrolling: the base class would scroll to show the page, which is larger than
    // the viewport, and so jump to its middle whenever the focus leaves it (as when a load disables the page).
    bool focusNextPrevChild(bool next) override;

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
};
