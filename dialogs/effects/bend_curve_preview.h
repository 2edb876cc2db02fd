#pragma once
// The two painted widgets of the bend and tremolo-bar dialog: the curve of the points on a grid (time across the
// note, pitch up) that reports clicks as a point position and value, and the checkable preset button that shows
// its shape drawn as the score draws bends and tremolo bars.
#include "model/json.h"

#include <QToolButton>
#include <QWidget>

#include <QPolygonF>

#include <functional>
#include <optional>

// Units: a point's "position" counts twelfths of the note (0 start, 12 end); its "value" quarter tones (4 = one
// whole step). A bend spans 0..12, a tremolo bar -24..24.
class BendCurvePreview : public QWidget {
public:
    explicit BendCurvePreview(QWidget* parent);
    ~BendCurvePreview() override;

    // The "BendPoint" objects drawn, in drawing order; "position" and "value" count only as JSON integers.
    tesk::Json points = tesk::Json::array();
    bool tremolo = false;
    // A click inside the grid: (position 0..12, value in the mode's range, right button).
    std::function<void(int position, int value, bool rightButton)> onClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

class BendPresetButton : public QToolButton {
public:
    // A "BendType" value and its label.
    BendPresetButton(int type, const QString& label, QWidget* parent);

    const int type;

    // Room for the picture and the label beside it, which the style's own hint does not know about.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

namespace tesk::effects {

// A point's "position" or "value" as drawn and edited: a JSON integer (far values held at ±100000), anything
// else 0.
int bendPointMember(const tesk::Json& point, const char* key);

// Where a click at (x, y) lands on the grid of a widget of the given size: {position, value}, or nothing outside
// the grid (its edges count as inside). Tremolo-bar values are rounded to whole half steps, away from zero.
struct GridPoint {
    int position = 0;
    int value = 0;
};
std::optional<GridPoint> bendGridPoint(double x, double y, int width, int height, bool tremolo);

// The shape a preset button draws for a "BendType" value, in unit coordinates (x across, y up, both 0..1).
QPolygonF presetShape(int type);

}
