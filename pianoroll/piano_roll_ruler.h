#pragma once
// The strip above the canvas, aligned with its bars: bar lines with repeat, double and final signs, bar numbers,
// section markers and icons for directions and alternate endings. A left click puts the cursor at a bar's start,
// a right click selects the bar's notes. Repeats, endings and markers are read from the score's first track.
#include <QString>
#include <QWidget>

#include <functional>

class PianoRollCanvas;
class QAbstractScrollArea;
class QPainter;

class PianoRollRuler : public QWidget {
public:
    PianoRollRuler(PianoRollCanvas* canvas, QAbstractScrollArea* scrollArea, QWidget* parent);
    ~PianoRollRuler() override;

    std::function<void(const QString& message)> reportError;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void drawBarLine(QPainter& painter, int boundary, double x, bool dark) const;

    PianoRollCanvas* canvas_;
    QAbstractScrollArea* scrollArea_;
};
