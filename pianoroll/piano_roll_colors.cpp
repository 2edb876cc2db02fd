/*
 * Builds the fixed colour tables of the piano roll and blends one colour toward another. A
 * widget's palette is reduced to a dark or light flag by darkTheme, and that flag picks one of two
 * tables in each colour getter. Both tables of a getter are built on its first call and then
 * handed out by reference, so a paint can ask for them again without parsing the names anew.
 */
#include "pianoroll/piano_roll_colors.h"

#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tesk::pianoRoll {

namespace {

QColor hex(const char* name, int alpha = 255)
{
    QColor color = QColor::fromString(QLatin1String(name));
    // The six-digit names carry no alpha, so it is set afterwards: 255 is opaque, while 56 lets
    // about 78 percent of what lies beneath show through.
    color.setAlpha(alpha);
    return color;
}

}

bool darkTheme(const QWidget& widget)
{
    return widget.palette().color(QPalette::Window).lightness() < 128;
}

const CanvasColors& canvasColors(bool dark)
{
    // The values fill the struct by position, so a field added or moved in the header needs the
    // same change in both sets.
    static const CanvasColors darkSet{
        hex("#1b1e24"), hex("#232830"), hex("#1b212a"), hex("#353c46"), hex("#747c89"), hex("#7d8697"),
        hex("#56606e"), hex("#343b45"), hex("#dbe6f8"), hex("#ffda80"), hex("#fbd047", 78), hex("#fcd244"),
        hex("#3477ea", 56), hex("#5ba1ff"), hex("#16191d"), hex("#97a1b2"), hex("#4de771")};
    static const CanvasColors lightSet{
        QColor(), hex("#fafbfd"), hex("#f6f8fc"), hex("#d4dbe4"), hex("#9fabb9"), hex("#7c8b9e"),
        hex("#b3bfce"), hex("#dce2ea"), hex("#202d43"), hex("#b6721d"), hex("#f4c137", 105), hex("#c9910e"),
        hex("#3477ea", 42), hex("#306bc6"), hex("#e6e9ee"), hex("#717d8f"), hex("#1e8b4b")};
    return dark ? darkSet : lightSet;
}

const GutterColors& gutterColors(bool dark)
{
    static const GutterColors darkSet{hex("#272c34"), hex("#e8ebef"), hex("#2a2f38"), hex("#6e7279"),
                                      hex("#424447"), hex("#893741"), hex("#444950"), hex("#777e87"),
                                      hex("#1e1f22"), QColor(Qt::white), hex("#9b9da0"), QColor(Qt::white),
                                      hex("#ff8490"), hex("#429bf3")};
    static const GutterColors lightSet{QColor(),       hex("#ffffff"), hex("#464d57"), hex("#dde1e6"),
                                       hex("#979da6"), hex("#fca3a3"), hex("#bcc4ce"), hex("#848e9a"),
                                       hex("#1e1f22"), QColor(Qt::white), hex("#727881"), hex("#411217"),
                                       hex("#c3323c"), hex("#429bf3")};
    return dark ? darkSet : lightSet;
}

const RulerColors& rulerColors(bool dark)
{
    static const RulerColors darkSet{hex("#30353f"), hex("#4c535e"), hex("#7e8897"),
                                     hex("#e1e7f1"), hex("#dadee6"), hex("#3477ea", 95)};
    static const RulerColors lightSet{hex("#e8ecf2"), hex("#bac2cd"), hex("#939fad"),
                                      hex("#364151"), hex("#232a34"), hex("#3477ea", 85)};
    return dark ? darkSet : lightSet;
}

QColor mixColor(const QColor& base, const QColor& target, int percent)
{
    // Limiting percent first keeps each component between its base and target values.
    const double p = std::clamp(percent, 0, 100) / 100.0;
    // The difference is signed, so a darker target works too: 10 to 21 and 21 to 10 at 50 percent
    // both give 15.5, rounded to 16.
    const auto mix = [p](int from, int to) { return static_cast<int>(std::round(from + (to - from) * p)); };
    const int r = mix(base.red(), target.red());
    const int g = mix(base.green(), target.green());
    const int b = mix(base.blue(), target.blue());
    if (std::min({r, g, b}) < 0 || std::max({r, g, b}) > 255)
        return QColor();
    return QColor(r, g, b);
}

}
