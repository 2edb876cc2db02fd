#pragma once
// The volume and pan sliders of the mixer: a thin groove filled from green at the minimum to red at the maximum,
// a flat handle that shows the value, and a pointer that moves the value straight to where it is.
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

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
