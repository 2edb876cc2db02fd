// Score text drawing: one layout at 64 pixels scaled to the wanted size keeps text widths the same at every
// zoom; a plain QPainter text call is the fallback when that cannot be done.
#include "view/score_text.h"

#include "view/credits_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace tesk::nativeText {

namespace {

// A comparison with NaN is false and isfinite() turns infinity away, so what passes can be divided
// by, as layout() does with the size.
bool usable(double v) { return std::isfinite(v) && v > 0; }

// setPixelSize() takes whole pixels. Keeping the font at the reference size and scaling the
// painter is what makes a size such as 10.5 possible.
QFont referenceFont(const QString& family, bool bold, bool italic)
{
    QFont font(family);
    font.setPixelSize(static_cast<int>(referenceSize));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

}

// The size must be positive, since the wrap width is divided by it; measure() and draw() check
// that before they call.
std::unique_ptr<QTextLayout> layout(const QString& text, const QString& family, bool bold, bool italic,
                                    double size, double wrapWidth)
{
    QString lines = text;
    // The pair goes first, or "\r\n" would end up as two breaks. QTextLayout starts a new line at
    // U+2028 but not at "\n", hence the last replacement.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QChar(u'\r'), QChar(u'\n'));
    lines.replace(QChar(u'\n'), QChar(0x2028));
    auto result = std::make_unique<QTextLayout>(lines, referenceFont(family, bold, italic));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    result->setTextOption(option);
    // The wrap width is carried over to the reference size: 200 at size 16 becomes 200 * 64 / 16 =
    // 800.
    const double lineWidth = std::max(wrapWidth * referenceSize / size, 1.0);
    result->beginLayout();
    double y = 0;
    // A line has its height only after its width is set, so each line is filled first and then
    // placed under the ones before it.
    for (QTextLine line = result->createLine(); line.isValid(); line = result->createLine()) {
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    result->endLayout();
    return result;
}

// Takes the widest line and the total height at the reference size and scales both down: at size
// 16 the factor is 0.25, so a widest line of 400 measures 100. Callers have to cope with the
// negative result, as drawTextBlock and roleTextSize do with std::max.
QSizeF measure(const QString& text, const QString& family, bool bold, bool italic, double size, double wrapWidth)
{
    if (text.isEmpty() || !usable(size) || !usable(wrapWidth))
        return {-1, -1};
    const auto laidOut = layout(text, family, bold, italic, size, wrapWidth);
    double widest = 0;
    for (int i = 0; i < laidOut->lineCount(); ++i)
        widest = std::max(widest, laidOut->lineAt(i).naturalTextWidth());
    const double k = size / referenceSize;
    return {widest * k, laidOut->boundingRect().height() * k};
}

bool draw(QPainter& painter, const QString& text, const QString& family, bool bold, bool italic, int flags,
          double size, double x, double y, double width, double height, bool anchored, const QColor& colour)
{
    // Tested before the size, so an empty text counts as handled even when its size is unusable
    // and no fallback is started for it.
    if (text.isEmpty())
        return true;
    if (!usable(size))
        return false;
    // An anchored text has no box; this width is large enough that in practice only its own line
    // breaks split it.
    double wrap = 100000;
    if (!anchored) {
        // Negated comparisons refuse NaN as well as zero and negative measures.
        if (!(width > 0) || !(height > 0))
            return false;
        wrap = width;
    }
    const auto laidOut = layout(text, family, bold, italic, size, wrap);
    const double k = size / referenceSize;
    const double r = laidOut->boundingRect().height() * k;
    // The space left over above or below the text. In a box 50 high a text of 20 leaves 30, so
    // centring moves it down 15 and bottom alignment 30. Anchored at y = 100 the same text gets
    // -20: centred its top is at 90, bottom-aligned at 80.
    const double free = anchored ? -r : height - r;
    double top = y;
    if (flags & Qt::AlignVCenter)
        top = y + free / 2;
    else if (flags & Qt::AlignBottom)
        top = y + free;
    painter.save();
    painter.translate(x, top);
    // Scaling comes after the translation, so x and top stay in the caller's units while all that
    // follows is in reference units.
    painter.scale(k, k);
    painter.setPen(colour);
    for (int i = 0; i < laidOut->lineCount(); ++i) {
        const QTextLine line = laidOut->lineAt(i);
        // The box width is divided by k to match the line's width. For width 100 at size 16 that
        // is 400; a line of 300 leaves 100 and is centred at 50, which shows as 12.5 on the
        // caller's scale.
        const double room = anchored ? -line.naturalTextWidth() : width / k - line.naturalTextWidth();
        double dx = 0;
        if (flags & Qt::AlignRight)
            dx = room;
        else if (flags & Qt::AlignHCenter)
            dx = room / 2;
        // The line adds the position layout() gave it, so only the sideways shift is passed.
        line.draw(&painter, QPointF(dx, 0));
    }
    painter.restore();
    return true;
}

// Regular, upright and anchored; the zero width and height are not looked at in that mode.
bool drawAt(QPainter& painter, const QString& text, const QString& family, int flags, const QColor& colour,
            double size, double x, double y)
{
    return draw(painter, text, family, false, false, flags, size, x, y, 0, 0, true, colour);
}

}

namespace tesk::fonts {

namespace {

// Role::None is answered here, before the active set is indexed, so users of the result must
// expect null.
const FontChoice* choiceOf(Role role)
{
    return role == Role::None ? nullptr : &active[role];
}

QString familyOf(const FontChoice* choice)
{
    return choice && !choice->family.isEmpty() ? choice->family : QString::fromLatin1(defaultFamily);
}

}

// A negative bold or italic in the choice means "not chosen" and leaves the caller's default; 0
// switches it off and a positive value on. A chosen size is in points at 96 per inch, so 12
// becomes 16 pixels, while the default size is already in pixels.
QFont roleFont(Role role, bool boldDefault, bool italicDefault, double defaultPixelSize)
{
    const FontChoice* choice = choiceOf(role);
    QFont font(familyOf(choice));
    const double size = choice && choice->size > 0 ? choice->size * 96.0 / 72.0 : defaultPixelSize;
    const long pixels = std::lround(size);
    // setPixelSize() refuses zero and negative sizes, so 1 is the least it is given.
    font.setPixelSize(pixels < 2 ? 1 : static_cast<int>(pixels));
    const bool bold = choice && choice->bold >= 0 ? choice->bold != 0 : boldDefault;
    const bool italic = choice && choice->italic >= 0 ? choice->italic != 0 : italicDefault;
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    return font;
}

void installSubstitutions()
{
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Segoe UI"), QStringLiteral("Liberation Sans"));
}

}

namespace tesk::scoreText {

void drawPlainText(QPainter& painter, const QString& text, double pixelSize, bool bold, bool italic,
                   fonts::Role role, double x, double y, const QColor& ink)
{
    const fonts::FontChoice* choice = role == fonts::Role::None ? nullptr : &fonts::active[role];
    QFont font(choice && !choice->family.isEmpty() ? choice->family : QString::fromLatin1(fonts::defaultFamily));
    // A size such as 0.4 rounds to 0, which setPixelSize() would refuse.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    painter.save();
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QPointF(x, y), text);
    painter.restore();
}

void drawTextBlock(const pageSetup::TextBlock& block, QPainter& painter, const QColor& /*paper*/, const QColor& ink)
{
    // Elements outside 0 to 6 keep the general score text role.
    fonts::Role role = fonts::Role::ScoreText;
    if (block.element == 0)
        role = fonts::Role::Title;
    else if (block.element == 1)
        role = fonts::Role::Subtitle;
    else if (block.element == 2 || block.element == 3)
        role = fonts::Role::Headings;
    else if (block.element >= 4 && block.element <= 6)
        role = fonts::Role::Credits;
    const QColor roleColour = fonts::active[role].color;
    const QColor colour = roleColour.isValid() ? roleColour : ink;
    // The makers of blocks keep both factors in (0, 1.1]; anything else is drawn unscaled.
    const double across = block.horizontalScale > 0 && std::isfinite(block.horizontalScale) ? block.horizontalScale : 1;
    const double down = block.lineFactor > 0 && std::isfinite(block.lineFactor) ? block.lineFactor : 1;
    painter.save();
    painter.translate(block.x, block.y);
    painter.scale(across, down);
    const QString family = block.font.family();
    // Only two weights are drawn: semi-bold (600) becomes bold and medium (500) regular. Oblique
    // counts as italic below.
    const bool bold = block.font.weight() > 500;
    const bool italic = block.font.style() != QFont::StyleNormal;
    // The painter's scale is divided out of the box so that it comes out at the block's own
    // measures: width 300 with a factor of 0.75 is wrapped at 400 and shows 300 wide.
    const double width = block.width / across;
    const double h = nativeText::measure(block.text, family, bold, italic, block.pixelSize, width).height();
    // The box is never lower than the text, so centred or bottom-aligned text can't rise above the
    // block's top. When measuring fails h is -1 and the block's height stands.
    const bool drawn = nativeText::draw(painter, block.text, family, bold, italic, block.alignment | Qt::AlignTop,
                                        block.pixelSize, 0, 0, width, std::max(block.height / down, h), false, colour);
    if (!drawn && block.layout) {
        // The fallback layout is drawn under the same translation and scale, in the colour of the
        // painter's pen.
        painter.setPen(colour);
        block.layout->draw(&painter, QPointF(0, 0));
    }
    painter.restore();
}

namespace {

// How a role text is drawn: the role's size, weight, slant, colour and family over the caller's defaults.
struct RoleStyle {
    double size;
    bool bold;
    bool italic = false;
    QColor ink;
    QString family = QString::fromLatin1(fonts::defaultFamily);
};

// Unlike roleFont() this takes no italic default, so an unset italic means upright. Size and bold
// follow the same rules as there.
RoleStyle roleStyle(bool boldDefault, const QColor& colour, fonts::Role role, double defaultSize)
{
    RoleStyle style{defaultSize, boldDefault, false, colour};
    if (role != fonts::Role::None) {
        const fonts::FontChoice& choice = fonts::active[role];
        if (choice.size > 0)
            style.size = choice.size * 96.0 / 72.0;
        if (choice.bold >= 0)
            style.bold = choice.bold != 0;
        style.italic = choice.italic > 0;
        if (choice.color.isValid())
            style.ink = choice.color;
        if (!choice.family.isEmpty())
            style.family = choice.family;
    }
    return style;
}

}

// The width is measured, but the height is counted as 1.1 times the size for each line, so it
// doesn't depend on the font. Two lines at size 20 give 44, or 46.64 for bold Markers.
QSizeF roleTextSize(const QString& text, bool boldDefault, fonts::Role role, double defaultSize)
{
    if (text.isEmpty())
        return {0, 0};
    const RoleStyle style = roleStyle(boldDefault, QColor(), role, defaultSize);
    const QSizeF measured = nativeText::measure(text, style.family, style.bold, style.italic, style.size, 10000);
    const double stretch = style.bold && role == fonts::Role::Markers ? 1.06 : 1.0;
    return {std::max(measured.width(), 0.0), style.size * 1.1 * (text.count(QChar(u'\n')) + 1) * stretch};
}

void drawRoleText(QPainter& painter, const QString& text, bool boldDefault, const QColor& colour, fonts::Role role,
                  double x, double y, double defaultSize)
{
    const RoleStyle style = roleStyle(boldDefault, colour, role, defaultSize);
    const double size = style.size;
    const bool bold = style.bold;
    const bool italic = style.italic;
    const QColor& ink = style.ink;
    const QString& family = style.family;
    painter.save();
    if (bold && role == fonts::Role::Markers) {
        // The corner moves into the translation so that the stretch works downwards from it. If y
        // stayed in the draw call it would be scaled too, and 100 would land at 106.
        painter.translate(x, y);
        painter.scale(1.0, 1.06);
        x = 0;
        y = 0;
    }
    const QSizeF measured = nativeText::measure(text, family, bold, italic, size, 10000);
    const double boxHeight = text.isEmpty() ? 0 : size * 1.1 * (text.count(QChar(u'\n')) + 1);
    // The two extra units keep rounding from wrapping the widest line. With top alignment the
    // height only has to be positive.
    const bool drawn = nativeText::draw(painter, text, family, bold, italic, Qt::AlignLeft | Qt::AlignTop, size, x,
                                        y, std::max(measured.width() + 2, 1.0),
                                        std::max(boxHeight, measured.height() + 1), false, ink);
    // The box is positive for every usable size, so only an unusable size leads here.
    if (!drawn) {
        QFont font(family);
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
        font.setWeight(bold ? QFont::Bold : QFont::Normal);
        font.setItalic(italic);
        painter.setFont(font);
        painter.setPen(ink);
        const double ascent = QFontMetricsF(font).ascent();
        const QStringList lines = text.split(QChar(u'\n'));
        // drawText() places the baseline, so the ascent brings the first line's top to y; further
        // lines follow at the pitch roleTextSize() counts with.
        for (int k = 0; k < lines.size(); ++k)
            painter.drawText(QPointF(x, y + ascent + size * 1.1 * k), lines[k]);
    }
    painter.restore();
}

}
