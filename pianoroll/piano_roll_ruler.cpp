/*
 * Paints the strip of bar numbers, bar lines, markers and icons above the canvas, and lets a click
 * move the cursor to a bar or select it. The bar starts, the end position, the cursor and the
 * selection all come from the canvas; the horizontal scroll bar's value turns them into widget
 * positions and back. Painting goes from left to right, bar by bar, and draws each bar's left
 * boundary with it, so the closing boundary after the last bar is drawn separately at the end.
 */
#include "pianoroll/piano_roll_ruler.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "model/assets_directory.h"
#include "model/score.h"
#include "pianoroll/guarded_call.h"
#include "pianoroll/piano_roll_canvas.h"
#include "pianoroll/piano_roll_colors.h"
#include "view/document_lookup.h"

namespace {

// With no title the paint code shows no marker, whatever the colour.
struct RulerMarker {
    QString title;
    QColor color;
};

// The marker of a bar from the document: its title (empty when none) and colour (red when missing; invalid when a
// component lies outside 0..255).
RulerMarker markerOf(const tesk::Score& score, int bar)
{
    RulerMarker marker;
    const tesk::Json* headers = tesk::lookup::member(tesk::lookup::songJson(score), "measureHeaders");
    // A bar can have a position on the canvas but no entry in the document's header list; it then
    // simply has no marker.
    if (headers == nullptr || !headers->is_array() || bar < 0 || static_cast<std::size_t>(bar) >= headers->size())
        return marker;
    const tesk::Json* found = tesk::lookup::member(&(*headers)[static_cast<std::size_t>(bar)], "marker");
    if (found == nullptr || !found->is_object())
        return marker;
    if (const tesk::Json* title = tesk::lookup::member(found, "title"); title != nullptr && title->is_string())
        marker.title = QString::fromStdString(title->get<std::string>());
    const tesk::Json* color = tesk::lookup::member(found, "color");
    // The fallback applies to each component by itself: a colour that holds only g = 128 becomes
    // (255, 128, 0). A value that is not an integer counts as missing.
    const auto component = [color](const char* key, int fallback) {
        const tesk::Json* value = tesk::lookup::member(color, key);
        return value != nullptr && value->is_number_integer() ? value->get<long long>() : fallback;
    };
    const long long r = component("r", 255);
    const long long g = component("g", 0);
    const long long b = component("b", 0);
    // The range is tested while the values are still long long. After a narrowing cast, a number
    // such as 4294967296 could pass as 0.
    if (std::min({r, g, b}) < 0 || std::max({r, g, b}) > 255)
        marker.color = QColor();
    else
        marker.color = QColor(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b));
    return marker;
}

// The direction and ending pictures, tinted to the ruler's text colour. Kept as images, which outlive the
// application object safely.
const QImage& rulerIcon(bool ending)
{
    // Both pictures are loaded on the first call and kept. A file that fails to load leaves a null
    // image, which the caller has to test for, and it is not tried again.
    static const QImage direction(tesk::applicationAssetsDirectory() + QStringLiteral("icons/Bar_Direction.png"));
    static const QImage endings(tesk::applicationAssetsDirectory() + QStringLiteral("icons/Bar_AlternateEndings.png"));
    return ending ? endings : direction;
}

QImage tinted(const QImage& icon, const QColor& color)
{
    // The conversion yields a separate image with an alpha channel, so the shared icon keeps its
    // own colours.
    QImage image = icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // SourceIn keeps the alpha already in the image and takes the colour from the fill, so the
    // shape and its soft edges remain and only the tint changes.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

}

PianoRollRuler::PianoRollRuler(PianoRollCanvas* canvas, QAbstractScrollArea* scrollArea, QWidget* parent)
    : QWidget(parent), canvas_(canvas), scrollArea_(scrollArea)
{
    setFixedHeight(24);
    setFocusPolicy(Qt::NoFocus);
}

PianoRollRuler::~PianoRollRuler() = default;

void PianoRollRuler::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) {
        // The base class ignores the press, which lets it travel on to the parent widget.
        QWidget::mousePressEvent(event);
        return;
    }
    tesk::pianoRoll::guarded(reportError, [&] {
        const std::vector<double>& positions = canvas_->measureX();
        const double x = event->position().x() + scrollArea_->horizontalScrollBar()->value();
        // This leaves only the lambda: a click outside the bars changes no bar, but the focus and
        // repaint steps below still follow.
        if (x < 0 || x >= canvas_->endX() || positions.empty())
            return;
        int bar = 0;
        if (positions.size() >= 2) {
            // Finds the first bar that starts after x and steps back one, which needs ascending
            // positions. With starts 0, 100 and 250, x = 99 gives bar 0 and x = 100 gives bar 1,
            // so a boundary belongs to the bar it opens. The lower limit of 0 covers an x before
            // the first start.
            const auto after = std::upper_bound(positions.begin(), positions.end(), x);
            bar = std::max(0, static_cast<int>(after - positions.begin()) - 1);
        }
        if (event->button() == Qt::RightButton) {
            canvas_->setFocus(Qt::MouseFocusReason);
            canvas_->selectBar(bar, event->modifiers() & Qt::ShiftModifier);
        } else {
            canvas_->moveCursorToBar(bar);
        }
    });
    canvas_->setFocus(Qt::MouseFocusReason);
    update();
    event->accept();
}

// Draws the boundary between bar boundary - 1 and bar boundary, for values from 0 to the number of
// bars. The first and last have a bar on one side only, so either neighbour may be null. The sign
// depends on both neighbours, as a repeat may close on the left and open on the right.
void PianoRollRuler::drawBarLine(QPainter& painter, int boundary, double x, bool dark) const
{
    const tesk::pianoRoll::RulerColors& colors = tesk::pianoRoll::rulerColors(dark);
    const tesk::Score* score = canvas_->score();
    // Repeats, double bars, markers and keys are read from the first track alone.
    const std::vector<tesk::Measure>* measures =
        score != nullptr && !score->tracks.empty() ? &score->tracks.front().measures : nullptr;
    const int n = static_cast<int>(canvas_->measureX().size());
    const auto barOf = [measures](int index) -> const tesk::Measure* {
        // The track may hold fewer measures than the canvas has positions, so the index is checked
        // against the track itself.
        if (measures == nullptr || index < 0 || static_cast<std::size_t>(index) >= measures->size())
            return nullptr;
        return &(*measures)[static_cast<std::size_t>(index)];
    };
    const tesk::Measure* previous = barOf(boundary - 1);
    const tesk::Measure* current = boundary < n ? barOf(boundary) : nullptr;
    const bool previousCloses = previous != nullptr && previous->repeatClose >= 0;
    const bool currentOpens = current != nullptr && current->isRepeatOpen;
    const bool end = boundary == n;
    bool special = previousCloses || currentOpens || end;
    // A double line also announces a marker or a change of key in the bar that follows. It needs a
    // bar on each side for that, so the first boundary does not get one.
    if (!special && boundary >= 1 && previous != nullptr) {
        special = previous->hasDoubleBar
                  || (current != nullptr
                      && (current->hasMarker || !current->markerTitle.empty()
                          || current->keyAccidentals != previous->keyAccidentals || current->keyMode != previous->keyMode));
    }
    const double h = height();
    if (!special) {
        // This branch leaves its pen set on the painter; the caller picks a new pen before it
        // draws text.
        painter.setPen(QPen(QBrush(colors.plainBarLine), 1.5));
        painter.drawLine(QPointF(x, 0), QPointF(x, h));
        return;
    }
    // Antialiasing, pen and brush change below, and the restore at the end keeps them from
    // reaching the caller's drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const auto line = [&](double at, double width) {
        QPen pen(QBrush(colors.repeatSign), width);
        // A flat cap ends the line exactly 3 pixels from the top and bottom; the default square
        // cap would lengthen it by half its width.
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(QPointF(at, 3), QPointF(at, h - 3));
    };
    const auto dot = [&](double cx, double cy) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.repeatSign);
        painter.drawEllipse(QPointF(cx, cy), 1.35, 1.35);
    };
    // Repeats come before the end sign, so a last bar that closes a repeat keeps its dots. Where
    // one repeat closes and another opens, the two halves mirror each other around a single thick
    // line at x.
    if (previousCloses || currentOpens) {
        if (previousCloses) {
            line(x - 3.5, 1);
            dot(x - 7.5, h / 2 - 3.7);
            dot(x - 7.5, h / 2 + 3.7);
        }
        line(x, 2.8);
        if (currentOpens) {
            line(x + 3.5, 1);
            dot(x + 7.5, h / 2 - 3.7);
            dot(x + 7.5, h / 2 + 3.7);
        }
    } else if (end) {
        line(x - 3.5, 1);
        line(x, 2.8);
    } else {
        line(x - 3, 1.15);
        line(x + 1.5, 1.15);
    }
    painter.restore();
}

void PianoRollRuler::paintEvent(QPaintEvent*)
{
    try {
        const bool dark = tesk::pianoRoll::darkTheme(*this);
        const tesk::pianoRoll::RulerColors& colors = tesk::pianoRoll::rulerColors(dark);
        QPainter painter(this);
        const double h = height();
        const double w = width();
        const int scroll = scrollArea_->horizontalScrollBar()->value();
        painter.fillRect(rect(), colors.background);
        painter.setPen(QPen(QBrush(colors.bottomLine), 1));
        painter.drawLine(QPointF(0, h - 1), QPointF(w, h - 1));

        const std::vector<double>& positions = canvas_->measureX();
        const int n = static_cast<int>(positions.size());
        const tesk::Score* score = canvas_->score();
        const tesk::Track* first = score != nullptr && !score->tracks.empty() ? &score->tracks.front() : nullptr;
        // With no bars the strip still shows its background and bottom line.
        if (n == 0)
            return;
        // Bars holding a selected note are highlighted with the cursor's.
        std::vector<char> selectedBars(static_cast<std::size_t>(n), 0);
        // One pass over the notes marks their bars in advance, so the bar loop below needs just a
        // lookup.
        if (!canvas_->selection.isEmpty())
            for (const PianoRollCanvas::NoteItem& item : canvas_->items())
                if (item.measure >= 0 && item.measure < n && canvas_->selection.contains(PianoRollCanvas::keyOf(item)))
                    selectedBars[static_cast<std::size_t>(item.measure)] = 1;
        const QFont font = painter.font();
        QFont bold = font;
        bold.setWeight(QFont::Bold);
        const QFontMetricsF metrics(font, this);
        const QFontMetricsF boldMetrics(bold, this);
        for (int i = 0; i < n; ++i) {
            const double x0 = positions[static_cast<std::size_t>(i)] - scroll;
            // The last bar has no following start, so it runs to the end position.
            const double x1 = (i + 1 < n ? positions[static_cast<std::size_t>(i + 1)] : canvas_->endX()) - scroll;
            // Positions ascend, so once a bar starts beyond the right edge the later ones do too.
            // A bar that ends left of the view is merely skipped.
            if (x0 > w)
                break;
            if (x1 < 0)
                continue;
            // The highlight goes down before the bar line and the text, which would otherwise be
            // tinted by it. Its height of h - 1 spares the bottom line.
            if (i == canvas_->cursorMeasure() || selectedBars[static_cast<std::size_t>(i)])
                painter.fillRect(QRectF(x0, 0, x1 - x0, h - 1), colors.highlightedBar);
            drawBarLine(painter, i, x0, dark);

            const tesk::Measure* bar =
                first != nullptr && static_cast<std::size_t>(i) < first->measures.size() ? &first->measures[static_cast<std::size_t>(i)] : nullptr;
            // An opening repeat reaches almost 9 pixels into the bar with its dots, so the number
            // starts further in.
            const double l = bar != nullptr && bar->isRepeatOpen ? 17.0 : 6.0;
            const QString number = QString::number(i + 1);
            painter.setFont(font);
            painter.setPen(colors.barNumber);
            painter.drawText(QRectF(x0 + l, 0, std::max(x1 - (x0 + l) - 2, 0.0), h), Qt::AlignLeft | Qt::AlignVCenter,
                             number);

            const bool direction = bar != nullptr && (!bar->direction.empty() || !bar->fromDirection.empty());
            const bool ending = bar != nullptr && bar->repeatAlternative != 0;
            const RulerMarker marker = score != nullptr ? markerOf(*score, i) : RulerMarker();

            painter.save();
            // Keeps the title and icons of a narrow bar off its neighbours, the bar lines' centres
            // and the bottom line.
            painter.setClipRect(QRectF(x0 + 1, 0, std::max(x1 - x0 - 2, 0.0), h - 1));
            // From here cx is the left edge of the next free space; the title and each icon move
            // it to the right.
            double cx = x0 + l + metrics.horizontalAdvance(number) + 9;
            const double limit = x1 - 5;
            if (!marker.title.isEmpty() && cx < limit) {
                painter.setFont(bold);
                // Each icon reserves 19 pixels, 15 for the picture and 4 for the gap. With cx =
                // 23, limit = 115 and both icons, the title gets 115 - 23 - 38 = 54. A full-width
                // title ends at 77, the icons start at 81 and 100, and the second ends exactly at
                // 115.
                const double room = std::max(limit - cx - 19.0 * ((direction ? 1 : 0) + (ending ? 1 : 0)), 0.0);
                // Under 9 pixels the title is dropped and cx stays put, which leaves that space to
                // the icons.
                if (room >= 9) {
                    const double advance = boldMetrics.horizontalAdvance(marker.title);
                    const QString shown =
                        advance > room ? boldMetrics.elidedText(marker.title, Qt::ElideRight, room) : marker.title;
                    painter.setPen(marker.color);
                    painter.drawText(QRectF(cx, 0, room, h), Qt::AlignLeft | Qt::AlignVCenter, shown);
                    // A short title gives back the room it does not use, so the icons follow it
                    // closely.
                    cx += std::min(room, advance) + 4;
                }
                painter.setFont(font);
            }
            // The direction icon comes first, so it gets the space when only one of the two fits.
            for (const bool endingIcon : {false, true}) {
                if (!(endingIcon ? ending : direction))
                    continue;
                if (cx + 15 > limit)
                    continue;
                const QImage& icon = rulerIcon(endingIcon);
                if (!icon.isNull()) {
                    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
                    painter.drawImage(QRectF(cx, (h - 15) / 2, 15, 15), tinted(icon, colors.barNumber));
                }
                // The slot is used up even when the picture could not be loaded, so the layout
                // does not depend on the files.
                cx += 19;
            }
            painter.restore();
        }
        const double endLine = canvas_->endX() - scroll;
        // The margin of 10 covers the parts of the sign drawn beside the line: repeat dots reach
        // almost 9 pixels to its left and can show while the line itself is past the right edge.
        if (endLine >= -10 && endLine <= w + 10)
            drawBarLine(painter, n, endLine, dark);
    } catch (const std::exception&) {
        // A paint shows no box; the next paint tries again.
    }
}
