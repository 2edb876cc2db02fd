#pragma once
// The solo and mute buttons of a track-list row: a small square drawn flat, blue when a solo is on and red when a
// mute is on.
#include <QColor>
#include <QToolButton>

class MixerToggle : public QToolButton {
public:
    using QToolButton::QToolButton;

    // The fill for a checked or unchecked, pressed or hovered button; `button` is the palette's button colour.
    static QColor fillColor(bool isSolo, bool checked, bool pressed, bool hovered, const QColor& button);

    bool isSolo = false;

protected:
    void paintEvent(QPaintEvent* event) override;
};
