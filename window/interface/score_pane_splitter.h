#pragma once
// The splitter between the score and the track pane below it: its handle carries a centred grab bar, only the bar
// starts a drag, and a double click on it fits the lower pane to its tracks.
#include <QSplitter>
#include <QSplitterHandle>

#include <functional>

class ScorePaneHandle : public QSplitterHandle {
public:
    ScorePaneHandle(Qt::Orientation orientation, QSplitter* parent);

    // The grab bar of a handle of the size: centred, at most 348 pixels wide, 2 pixels in from top and bottom.
    static QRect grabBar(QSize size);

    bool hovered = false;
    bool pressed = false;
    std::function<void()> doubleClicked;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateHover(const QPoint& position);
};

class ScorePaneSplitter : public QSplitter {
public:
    using QSplitter::QSplitter;

    std::function<void()> fit;

    // The splitter names each new handle after its widget; the handles keep their own name instead.
    void nameHandles();

protected:
    QSplitterHandle* createHandle() override;
};
