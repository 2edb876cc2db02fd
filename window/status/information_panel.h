#pragma once
// A field of the status bar: a label that may carry a small warning or confirmation icon at its left, draws a
// faint separator at its right edge and reports a click and a double click.
#include <QLabel>

#include <functional>

class QPainter;

// The faint line a field of the status bar draws at its right edge, parting it from the next.
void paintFieldSeparator(const QWidget& field, QPainter& painter);

class InformationPanel : public QLabel {
public:
    InformationPanel();

    bool separator = true;
    // 0 none, 1 warning, 2 confirmation.
    int icon = 0;
    std::function<void()> clicked;
    std::function<void()> doubleClicked;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
