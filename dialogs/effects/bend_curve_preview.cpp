/*
 * Draws bend points on a grid, turns mouse clicks into grid coordinates and paints preset buttons.
 * Painting and hit testing both take their geometry from BendGrid, so a click lands where the
 * matching point is drawn. BendCurvePreview does not edit its points: a click goes to onClick, and
 * the owner changes the array and asks for a repaint. BendPresetButton takes its picture from
 * presetShape, which is separate from the points a preset writes.
 */
#include "dialogs/effects/bend_curve_preview.h"

#include "view/bend_notation.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double gridLeft = 42;
constexpr double gridTop = 12;

struct BendGrid {
    double width;   // of the grid
    double height;  // of the grid
    double bottom;
    int low;
    int span;

    // The margins are 42 left, 16 right, 12 above and 46 below, so the 58 taken off each dimension
    // is their sum and bottom equals gridTop plus height. A widget 285 high has a grid 227 high,
    // from 12 to 239.
    BendGrid(int widgetWidth, int widgetHeight, bool tremolo)
        : width(widgetWidth - 58.0)
        , height(widgetHeight - 58.0)
        , bottom(widgetHeight - 46.0)
        , low(tremolo ? -24 : 0)
        , span(tremolo ? 48 : 12)
    {
    }

    double x(double position) const { return gridLeft + width * position / 12.0; }
    // Higher values lie further up, hence the subtraction from bottom. In a tremolo grid with
    // bottom 239 and height 227, value 0 gives 239 - 227 * 24 / 48 = 125.5, the middle.
    double y(double value) const { return bottom - height * (value - low) / span; }
};

bool curveVibrato(const tesk::Json& point)
{
    if (!point.is_object())
        return false;
    const auto found = point.find("vibrato");
    return found != point.end() && found->is_boolean() && found->get<bool>();
}

}

BendCurvePreview::BendCurvePreview(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("BendPreview"));
    setMinimumSize(380, 150);
}

BendCurvePreview::~BendCurvePreview() = default;

void BendCurvePreview::mousePressEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    const auto point = tesk::effects::bendGridPoint(at.x(), at.y(), width(), height(), tremolo);
    if (!point || !onClick)
        return;
    onClick(point->position, point->value, event->button() == Qt::RightButton);
}

void BendCurvePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const int w = width();
    const int h = height();
    const BendGrid grid(w, h, tremolo);
    painter.fillRect(rect(), colours.color(QPalette::Base));

    painter.setPen(colours.color(QPalette::Mid));
    for (const int position : {0, 3, 6, 9, 12})
        painter.drawLine(QPointF(grid.x(position), grid.y(grid.low)), QPointF(grid.x(position), gridTop));
    // Tremolo lines fall every 4 quarter tones from -24 to 24, bend lines every 2 from 0 to 12, so
    // zero has a line in both modes.
    const int step = tremolo ? 4 : 2;
    for (int v = grid.low; v <= grid.low + grid.span; v += step) {
        painter.drawLine(QPointF(grid.x(0), grid.y(v)), QPointF(grid.x(12), grid.y(v)));
        painter.drawText(QRectF(0, grid.y(v) - 9, 36, 18), Qt::AlignRight | Qt::AlignVCenter,
                         tesk::bendNotation::amountText(v, !tremolo));
    }

    painter.setPen(colours.color(QPalette::Text));
    const QString marks[] = {QStringLiteral("Start"), QStringLiteral("25%"), QStringLiteral("50%"),
                             QStringLiteral("75%"), QStringLiteral("End")};
    for (int i = 0; i < 5; ++i)
        painter.drawText(QRectF(grid.x(i * 3) - 20, h - 43, 40, 16), Qt::AlignCenter, marks[i]);
    painter.drawText(QRectF(gridLeft, h - 25, w - 58, 18), Qt::AlignCenter, QStringLiteral("Note duration"));

    if (!points.is_array() || points.empty())
        return;
    QPainterPath path;
    bool first = true;
    // The line joins points in array order without sorting, so the owner has to supply them by
    // position.
    for (const tesk::Json& point : points) {
        const QPointF at(grid.x(tesk::effects::bendPointMember(point, "position")), grid.y(tesk::effects::bendPointMember(point, "value")));
        if (first)
            path.moveTo(at);
        else
            path.lineTo(at);
        first = false;
    }
    const QColor highlight = colours.color(QPalette::Highlight);
    painter.setPen(QPen(highlight, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    // A second pass puts the handles over the finished line; their fill hides the line beneath and
    // tells vibrato points from plain ones.
    for (const tesk::Json& point : points) {
        const QPointF at(grid.x(tesk::effects::bendPointMember(point, "position")), grid.y(tesk::effects::bendPointMember(point, "value")));
        painter.setBrush(curveVibrato(point) ? highlight : colours.color(QPalette::Base));
        painter.drawEllipse(QRectF(at.x() - 4, at.y() - 4, 8, 8));
    }
}

BendPresetButton::BendPresetButton(int presetType, const QString& label, QWidget* parent)
    : QToolButton(parent)
    , type(presetType)
{
    setText(label);
    setToolTip(label);
    setCheckable(true);
    setMinimumSize(180, 29);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize BendPresetButton::sizeHint() const
{
    const QSize minimum = minimumSize();
    return {std::max(minimum.width(), 44 + fontMetrics().horizontalAdvance(text()) + 6),
            std::max(minimum.height(), fontMetrics().height() + 8)};
}

void BendPresetButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // With text and icon emptied the style paints only the button's frame and state; otherwise it
    // would draw a second label under the one below.
    option.text.clear();
    option.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);

    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour =
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    painter.setPen(QPen(QBrush(colour), 1.3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    const double middle = height() / 2.0;
    QPolygonF shape;
    // Bends 4 and 5 begin at full height, so an extra point on the base line adds the vertical
    // rise before them.
    if (type == 4 || type == 5)
        shape << QPointF(9, middle + 6);
    // Unit y 0 lies 6 pixels below the middle and 1 lies 6 above it; x runs from 9 to 36.
    for (const QPointF& unit : tesk::effects::presetShape(type))
        shape << QPointF(9 + 27 * unit.x(), middle + 6 - 12 * unit.y());
    if (type < 6)
        tesk::bendNotation::drawBend(painter, shape, tesk::bendNotation::family(), 3.5);
    else
        tesk::bendNotation::drawTremoloBar(painter, shape);
    painter.setPen(colour);
    painter.drawText(QRect(44, 0, width() - 50, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

namespace tesk::effects {

// The unsigned branch comes first because a number above the int64 range would turn negative if
// read as signed.
int bendPointMember(const Json& point, const char* key)
{
    if (!point.is_object())
        return 0;
    const auto found = point.find(key);
    if (found == point.end() || !found->is_number_integer())
        return 0;
    // Far values only need to stay far off the grid and out of every range.
    if (found->is_number_unsigned())
        return static_cast<int>(std::min<std::uint64_t>(found->get<std::uint64_t>(), 100000));
    return static_cast<int>(std::clamp<std::int64_t>(found->get<std::int64_t>(), -100000, 100000));
}

std::optional<GridPoint> bendGridPoint(double x, double y, int width, int height, bool tremolo)
{
    const BendGrid grid(width, height, tremolo);
    // A widget of 58 pixels or less in either direction has no grid, and the divisions below need
    // a positive size.
    if (grid.width <= 0 || grid.height <= 0)
        return std::nullopt;
    if (x < gridLeft || x > gridLeft + grid.width || y < gridTop || y > gridTop + grid.height)
        return std::nullopt;
    GridPoint point;
    point.position = std::clamp(static_cast<int>(std::lround((x - gridLeft) * 12.0 / grid.width)), 0, 12);
    const double value = grid.span * ((gridTop + grid.height) - y) / grid.height + grid.low;
    point.value = std::clamp(static_cast<int>(std::lround(value)), grid.low, grid.low + grid.span);
    // An odd value moves to the next even one: 3 gives 1.5, rounded to 2, so 4, and -3 gives -4.
    if (tremolo)
        point.value = std::clamp(static_cast<int>(std::lround(point.value / 2.0)) * 2, -24, 24);
    return point;
}

// Only the form counts here, not the sign: 6 dips from 1 to 0 in the picture, while its points run
// from 0 to minus the amount.
QPolygonF presetShape(int type)
{
    switch (type) {
    case 1:
        return {QPointF(0, 0), QPointF(0.5, 1), QPointF(1, 1)};
    case 2:
    case 9:
        return {QPointF(0, 0), QPointF(0.5, 1), QPointF(1, 0)};
    case 3:
        return {QPointF(0, 0), QPointF(0.33, 1), QPointF(0.66, 0), QPointF(1, 1)};
    case 4:
        return {QPointF(0, 1), QPointF(1, 1)};
    case 5:
    case 7:
    case 10:
        return {QPointF(0, 1), QPointF(1, 0)};
    case 6:
        return {QPointF(0, 1), QPointF(0.5, 0), QPointF(1, 1)};
    case 8:
        return {QPointF(0, 0), QPointF(0.25, 0), QPointF(1, 1)};
    case 11:
        return {QPointF(0, 1), QPointF(0.25, 1), QPointF(1, 0)};
    default:
        return {QPointF(0, 0), QPointF(1, 1)};
    }
}

}
