#pragma once
// The flat look of the score window's scroll bars: a plain groove, a button-coloured thumb with a thin outline,
// and on the track overview's timeline a thumb of fixed pixel length ("ThumbPixels") whatever the range. Other
// widgets are drawn by the application style unchanged.
#include <QProxyStyle>

class QScrollBar;

class ScoreScrollStyle : public QProxyStyle {
public:
    ScoreScrollStyle() = default;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option, const QPoint& position,
                                     const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;

    // Gives the scroll bar a style of its own, which lives as long as the bar.
    static void install(QScrollBar* bar);
    // Whether the widget is one of the five scroll bars this style draws its own way.
    static bool isScoreScrollBar(const QWidget* widget);
    // The timeline's thumb in a groove from left to left + width - 1: the length min(groove, max(pixels, 12)),
    // placed by the position's fraction of the range.
    static QRect timelineThumb(const QRect& groove, const QRect& baseThumb, int thumbPixels, int minimum, int maximum,
                               int position, bool upsideDown);
};
