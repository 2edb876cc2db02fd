#pragma once
// Score texts: laid out once at a 64-pixel reference size and drawn scaled, the font of a text role, and
// the page's plain, role and fallback text drawing.
#include "model/font_roles.h"

#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QString>

#include <memory>

class QPainter;
class QTextLayout;

namespace tesk::pageSetup {
struct TextBlock;
}

namespace tesk::nativeText {

inline constexpr double referenceSize = 64.0;

// A layout of the text at 64 pixels, lines wrapped at wrapWidth (layout units at `size`); "\r\n", "\r" and
// "\n" all break lines.
std::unique_ptr<QTextLayout> layout(const QString& text, const QString& family, bool bold, bool italic,
                                    double size, double wrapWidth);

// (width, height) at the size, or (-1, -1) for an empty text or an unusable size or wrap width.
QSizeF measure(const QString& text, const QString& family, bool bold, bool italic, double size, double wrapWidth);

// Draws in the box (x, y, width, height), or anchored at (x, y); flags are Qt alignment flags. True when
// handled (drawn, or empty); false when the caller must use its own fallback.
bool draw(QPainter& painter, const QString& text, const QString& family, bool bold, bool italic, int flags,
          double size, double x, double y, double width, double height, bool anchored, const QColor& colour);

bool drawAt(QPainter& painter, const QString& text, const QString& family, int flags, const QColor& colour,
            double size, double x, double y);

}

namespace tesk::fonts {

inline constexpr const char* defaultFamily = "Times New Roman";

// The font of a text role of the active set; Role::None and an empty family give "Times New Roman".
QFont roleFont(Role role, bool boldDefault, bool italicDefault, double defaultPixelSize);

// Windows faces named by score texts drawn with the metric-compatible Liberation faces; call once at start.
void installSubstitutions();

}

namespace tesk::scoreText {

// Text with its baseline origin at (x, y); only the family comes from the role.
void drawPlainText(QPainter& painter, const QString& text, double pixelSize, bool bold, bool italic,
                   fonts::Role role, double x, double y, const QColor& ink);

// One laid-out credit, header or footer block in the colour of its element's role, else the ink; the block's
// own layout is the fallback.
void drawTextBlock(const pageSetup::TextBlock& block, QPainter& painter, const QColor& paper, const QColor& ink);

// The width and height of a multi-line role text as drawRoleText draws it (0 x 0 when empty).
QSizeF roleTextSize(const QString& text, bool boldDefault, fonts::Role role, double defaultSize);

// Multi-line text of a role with its top-left corner at (x, y); a bold Markers text is stretched 6 % tall.
void drawRoleText(QPainter& painter, const QString& text, bool boldDefault, const QColor& colour, fonts::Role role,
                  double x, double y, double defaultSize);

}
