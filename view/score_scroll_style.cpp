/*
 * Draws certain scroll bars flat and gives the timeline a thumb whose length doesn't depend on the
 * range. Bars are recognised by object name alone, so a renamed bar silently falls back to the
 * base style. Painting and hit testing both take the thumb from subControlRect, which hands the
 * horizontal timeline to timelineThumb; that shared path keeps the thumb that is seen and the
 * thumb that is grabbed the same.
 */
#include "view/score_scroll_style.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

bool isTimeline(const QWidget* widget)
{
    return widget != nullptr && widget->objectName() == QLatin1String("TimelineScrollBar");
}

}

void ScoreScrollStyle::install(QScrollBar* bar)
{
    auto* style = new ScoreScrollStyle;
    // QWidget::setStyle doesn't take ownership, so the parent is what deletes the style along with
    // the bar.
    style->setParent(bar);
    bar->setStyle(style);
}

bool ScoreScrollStyle::isScoreScrollBar(const QWidget* widget)
{
    if (widget == nullptr)
        return false;
    const QString name = widget->objectName();
    return name == QLatin1String("ScoreVerticalScrollBar") || name == QLatin1String("ScoreHorizontalScrollBar")
        || name == QLatin1String("TimelineScrollBar") || name == QLatin1String("PianoRollVerticalScrollBar")
        || name == QLatin1String("PianoRollHorizontalScrollBar");
}

QRect ScoreScrollStyle::timelineThumb(const QRect& groove, const QRect& baseThumb, int thumbPixels, int minimum,
                                      int maximum, int position, bool upsideDown)
{
    // QRect's right edge is inclusive, hence the + 1. A groove from 0 to 199 with 5 thumb pixels
    // gives g = 200 and length = 12; position 50 in 0 to 100 then puts the thumb at 94 to 105. An
    // empty range divides by 1 instead of 0.
    const int g = std::max(groove.right() - groove.left() + 1, 1);
    const int length = std::min(g, std::max(thumbPixels, 12));
    double fraction = double(position - minimum) / std::max(maximum - minimum, 1);
    if (upsideDown)
        fraction = 1 - fraction;
    const int left = groove.left() + int(std::lround(fraction * std::max(g - length, 0)));
    return QRect(QPoint(left, baseThumb.top()), QPoint(left + length - 1, baseThumb.bottom()));
}

QRect ScoreScrollStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                                       const QWidget* widget) const
{
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control == CC_ScrollBar && subControl == SC_ScrollBarSlider && slider != nullptr
        && slider->orientation == Qt::Horizontal && isTimeline(widget)) {
        const QRect groove = QProxyStyle::subControlRect(control, option, SC_ScrollBarGroove, widget);
        const QRect base = QProxyStyle::subControlRect(control, option, SC_ScrollBarSlider, widget);
        // Without a "ThumbPixels" property toInt() gives 0, which timelineThumb raises to its
        // minimum length. The base thumb lends only its top and bottom.
        return timelineThumb(groove, base, widget->property("ThumbPixels").toInt(), slider->minimum, slider->maximum,
                             slider->sliderPosition, slider->upsideDown);
    }
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

QStyle::SubControl ScoreScrollStyle::hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                                           const QPoint& position, const QWidget* widget) const
{
    if (control == CC_ScrollBar && isTimeline(widget) && qstyleoption_cast<const QStyleOptionSlider*>(option)) {
        // The base style would test against its own thumb, which has another length and place.
        // What lies beside this thumb in the groove pages towards the side that was pressed; the
        // arrow buttons are left to the base style.
        const QRect thumb = subControlRect(control, option, SC_ScrollBarSlider, widget);
        if (thumb.contains(position))
            return SC_ScrollBarSlider;
        const QRect groove = QProxyStyle::subControlRect(control, option, SC_ScrollBarGroove, widget);
        if (groove.contains(position))
            return position.x() < thumb.left() ? SC_ScrollBarSubPage : SC_ScrollBarAddPage;
    }
    return QProxyStyle::hitTestComplexControl(control, option, position, widget);
}

void ScoreScrollStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                          const QWidget* widget) const
{
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || slider == nullptr || !isScoreScrollBar(widget)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The base style gets a copy of the option that asks for the two arrow buttons only, so it
    // leaves the groove and the thumb to the fills below.
    QStyleOptionSlider arrows = *slider;
    arrows.subControls = SC_ScrollBarAddLine | SC_ScrollBarSubLine;
    QProxyStyle::drawComplexControl(control, &arrows, painter, widget);
    const QRect groove = QProxyStyle::subControlRect(control, option, SC_ScrollBarGroove, widget);
    painter->fillRect(groove, slider->palette.color(QPalette::Window));
    // With nothing to scroll the bar shows its groove and no thumb.
    if (slider->maximum <= slider->minimum)
        return;
    const QRect thumb = subControlRect(control, option, SC_ScrollBarSlider, widget);
    painter->fillRect(thumb, slider->palette.color(QPalette::Button));
    painter->save();
    painter->setPen(slider->palette.color(QPalette::Dark));
    painter->setBrush(Qt::NoBrush);
    // A one-pixel pen draws a rectangle one pixel wider and taller than its size, so the outline
    // is shrunk to stay on the thumb's own edge pixels.
    painter->drawRect(thumb.adjusted(0, 0, -1, -1));
    painter->restore();
}
