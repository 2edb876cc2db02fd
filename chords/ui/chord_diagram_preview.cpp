/*
 * Draws one chord and reports mouse gestures on it through callbacks, leaving the chord itself
 * unchanged. A press stores the string and fret that hitTest finds in pressed_; the left release
 * tests its own point and reports a click or a barre drag. Painting and hit testing both read
 * chord_, so setChord affects the next click too.
 */
#include "chords/ui/chord_diagram_preview.h"

#include "chords/ui/chord_diagram.h"
#include "instruments/chord_definition.h"
#include "instruments/chord_reading.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <exception>

ChordDiagramPreview::ChordDiagramPreview(QWidget* parent)
    : QWidget(parent)
    , chord_(tesk::chords::blankChord(6))
{
    setObjectName(QStringLiteral("ChordPreview"));
    setMinimumSize(175, 185);
    setMouseTracking(true);
}

ChordDiagramPreview::~ChordDiagramPreview() = default;

void ChordDiagramPreview::setChord(const tesk::Json& chord)
{
    chord_ = chord;
    update();
}

std::optional<ChordDiagramPreview::Hit> ChordDiagramPreview::hitTest(double x, double y) const
{
    const int n = int(tesk::chords::fretList(chord_, "strings").size());
    if (n == 0)
        return std::nullopt;
    const chordUi::DiagramGeometry g =
        chordUi::diagramGeometry(QRectF(0, 0, width(), height()), n, showFingering || !tuning_.empty());
    if (g.cell <= 0)
        return std::nullopt;
    // Rounding picks the nearest string, so half a cell on either side belongs to it.
    const double position = std::round((g.right - x) / g.cell);
    if (position < 0 || position >= n || y < 16 || y > 36 + 5 * g.cell)
        return std::nullopt;
    Hit hit{int(position), 0};
    if (y >= 36) {
        // The clamp matters on the bottom edge, where the quotient is 5. With cell 20 and
        // firstFret 5, y = 80 gives 44 / 20, row 2, fret 7.
        const int row = std::clamp(int(std::floor((y - 36) / g.cell)), 0, 4);
        hit.fret = tesk::chords::intMember(chord_, "firstFret", 1) + row;
    }
    return hit;
}

void ChordDiagramPreview::mousePressEvent(QMouseEvent* event)
{
    try {
        const QPointF position = event->position();
        const auto hit = hitTest(position.x(), position.y());
        pressPosition_ = position.toPoint();
        // A press that misses the grid overwrites the stored one too, so the release after it is
        // ignored.
        pressed_ = hit.value_or(Hit{});
        if (!hit)
            return;
        if (event->button() == Qt::RightButton) {
            pressed_ = Hit{};
            if (stringMenuRequested)
                stringMenuRequested(hit->string, mapToGlobal(pressPosition_));
        }
    } catch (const std::exception&) {
        pressed_ = Hit{};
    }
}

void ChordDiagramPreview::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || pressed_.string < 0)
        return;
    const Hit pressed = pressed_;
    // Cleared before the callbacks run, so one that throws leaves no press behind.
    pressed_ = Hit{};
    try {
        const auto hit = hitTest(event->position().x(), event->position().y());
        // A barre needs another string at the same fret, 1 or higher; any other release, even off
        // the grid, counts as a click where the press began.
        if (hit && hit->string != pressed.string && hit->fret == pressed.fret && pressed.fret >= 1) {
            if (barreDragged)
                barreDragged(pressed.string, hit->string, pressed.fret);
        } else if (fretClicked) {
            fretClicked(pressed.string, pressed.fret);
        }
    } catch (const std::exception&) {
        // A reaction that failed leaves the diagram as it was; the dialog shows no message box.
    }
}

void ChordDiagramPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().brush(QPalette::Base));
    try {
        chordUi::drawDiagram(painter, QRectF(0, 0, width(), height()), chord_, palette(), showFingering, tuning_, capo);
    } catch (const std::exception&) {
        // Painting never throws out of an event; a chord that cannot be drawn leaves the background.
    }
}
