#pragma once
// The compact text button beside an instrument panel (display mode, "Scales"): the style draws only its frame, so
// the text sits left and a small chevron marks a menu, at the panels' 20-pixel height.
#include <QToolButton>

class KeyboardControlButton : public QToolButton {
public:
    explicit KeyboardControlButton(QWidget* parent = nullptr);
    ~KeyboardControlButton() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
