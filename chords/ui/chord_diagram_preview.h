#pragma once
// The editable chord diagram of the chord dialog: it paints the chord and turns clicks into callbacks (a fret on
// a string, a drag across strings at one fret, a right click on a string); the dialog decides what they change.
#include "model/json.h"

#include <QPoint>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class ChordDiagramPreview : public QWidget {
public:
    struct Hit {
        int string = -1;
        int fret = -1;
        friend bool operator==(const Hit&, const Hit&) = default;
    };

    explicit ChordDiagramPreview(QWidget* parent = nullptr);
    ~ChordDiagramPreview() override;

    // The string (0 = string 1) and fret under a point of the widget; fret 0 above the grid.
    std::optional<Hit> hitTest(double x, double y) const;

    void setChord(const tesk::Json& chord);
    const tesk::Json& chord() const { return chord_; }
    void setTuning(std::vector<int> tuning) { tuning_ = std::move(tuning); }

    bool showFingering = true;
    int capo = 0;
    std::function<void(int string, int fret)> fretClicked;
    std::function<void(int fromString, int toString, int fret)> barreDragged;
    std::function<void(int string, QPoint globalPos)> stringMenuRequested;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint pressPosition_;
    Hit pressed_;
    tesk::Json chord_;
    std::vector<int> tuning_;
};
