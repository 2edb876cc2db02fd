#pragma once
// The volume and pan sliders of the mixer: a thin groove filled from green at the minimum to red at the maximum,
// a flat handle that shows the value, and a pointer that moves the value straight to where it is. The wheel moves
// it only after a click on it, while the pointer stays there; otherwise the wheel goes on to what lies beneath
// (the rows of the track list scroll instead of a level changing by chance).
#include <QRect>
#include <QSlider>

class MixerSlider : public QSlider {
public:
    explicit MixerSlider(QWidget* parent = nullptr) : QSlider(Qt::Horizontal, parent) {}

    // "HandleWidth" (24 when unset), at least 1 and at most the width - 2 (1 on a slider 3 pixels wide or less).
    int handleWidth() const;
    // The handle in logical pixels.
    QRect handleRect() const;
    // The value under a pointer at x.
    int valueForX(double x) const;
    // Clicked, and the pointer has not left since: the wheel may change the value.
    bool takesWheel() const { return wheelArmed; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool wheelArmed = false;
};
