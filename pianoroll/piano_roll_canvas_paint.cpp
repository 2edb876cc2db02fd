// Painting the canvas from its caches, bottom layer first: background, pitch rows with key or scale stripes, bar,
// quarter and grid lines, other tracks' ghosts, the shown notes with string numbers and effect icons, the
// insertion and drag previews, the cursor, the marquee, arrows for notes out of view, the shading after the end of
// the track and the playhead. Only the exposed rows, bars and note chunks are visited.
#include "pianoroll/piano_roll_canvas.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>
#include <QStaticText>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>
#include <tuple>

#include "model/score.h"
#include "pianoroll/piano_roll_colors.h"

namespace {

QPen canvasPen(const QColor& color, double width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(QBrush(color), width);
    pen.setStyle(style);
    return pen;
}

// Expects a pitch class already reduced to 0..11, with 0 as C, so the matches are C sharp, D
// sharp, F sharp, G sharp and A sharp. A raw MIDI pitch such as 61 would match nothing, which is
// why the caller takes the remainder first.
bool isBlackKey(int pitchClass)
{
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}

// A rectangle with its corners cut by two pixels: at the sizes of note bars, and without antialiasing, what a
// rounded rectangle of radius 2 looks like, at a fraction of the cost.
QPolygonF roundedBar(const QRectF& r)
{
    // The cut is held to half the width and half the height so that opposite corners never cross.
    // A bar 3 pixels wide gets a cut of 1.5, and its two top points then meet in the middle.
    const double c = std::min({2.0, r.width() / 2, r.height() / 2});
    const double left = r.left();
    const double top = r.top();
    const double right = r.left() + r.width();
    const double bottom = r.top() + r.height();
    return QPolygonF({{left + c, top}, {right - c, top}, {right, top + c}, {right, bottom - c}, {right - c, bottom},
                      {left + c, bottom}, {left, bottom - c}, {left, top + c}});
}

int nearestInt(double value)
{
    return static_cast<int>(std::round(value));
}

}

// Each layer paints over the ones before it, so the order of the blocks decides what stays
// visible. Blocks that change opacity, font or antialiasing put them back themselves, because the
// next block relies on the defaults.
void PianoRollCanvas::paintEvent(QPaintEvent* event)
{
    // Qt does not support exceptions leaving an event handler, so whatever the drawing throws as a
    // standard exception ends here and the rest of this paint is dropped.
    try {
        const bool dark = tesk::pianoRoll::darkTheme(*this);
        const tesk::pianoRoll::CanvasColors& colors = tesk::pianoRoll::canvasColors(dark);
        const QRectF exposed(event->rect());
        const double left = exposed.left();
        const double right = exposed.left() + exposed.width();
        const double top = exposed.top();
        const double bottom = exposed.top() + exposed.height();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(exposed, colors.background.isValid() ? colors.background : palette().color(QPalette::Base));

        // The background is already filled at this point, so a canvas without a track or laid out
        // bars shows an empty surface rather than stale pixels.
        const tesk::Track* track = shownTrack();
        if (track == nullptr || measureX_.empty())
            return;
        const double widgetWidth = width();
        const double widgetHeight = height();
        const double ppt = pixelsPerTick();
        const int H = highest_;
        const int L = lowest_;

        // Pitch rows.
        const int pLow = std::clamp(H - static_cast<int>(std::trunc(bottom / rowHeight_)) - 1, L, H);
        // Rows run downward from the highest pitch, so a small y means a high pitch and the top
        // edge gives the upper bound. One row is added on each side for partly exposed rows. With
        // H 100, rows of 10 pixels and top 35, the row hit is 97 and painting goes up to 98. The
        // clamp keeps both bounds between L and H when the exposed area reaches past the rows.
        const int pHigh = std::clamp(H - static_cast<int>(std::trunc(top / rowHeight_)) + 1, L, H);
        const bool scaleShown = stripes.scaleMask != 0;
        for (int p = pLow; p <= pHigh; ++p) {
            const double y = (H - p) * rowHeight_;
            // The remainder in C++ takes the sign of p, so 12 is added and the remainder taken
            // again: pitch -1 gives -1, then 11, and the result stays within 0..11.
            const int pitchClass = ((p % 12) + 12) % 12;
            QColor fill;
            if (scaleShown) {
                fill = colors.rowFillWithScale;
                // Bit n of the mask stands for pitch class n, and the shift binds tighter than the
                // and. A mask of 5 therefore stripes pitch classes 0 and 2. A mask of 0 means no
                // scale, and the black keys are striped instead.
                if (stripes.scaleMask >> pitchClass & 1)
                    fill = tesk::pianoRoll::mixColor(fill, stripes.scaleStripeColor, stripes.scaleStripeOpacity);
            } else {
                fill = colors.rowFill;
                if (isBlackKey(pitchClass))
                    fill = tesk::pianoRoll::mixColor(fill, stripes.keyStripeColor, stripes.keyStripeOpacity);
            }
            painter.fillRect(QRectF(0, y, widgetWidth, rowHeight_), fill);
            // The separator lies on the top edge of its row, so the heavier line of pitch class 4
            // falls between E and F, two white keys with no black key between them.
            painter.setPen(pitchClass == 4 ? canvasPen(colors.eRowSeparator, 1.5) : canvasPen(colors.rowSeparator, 1));
            painter.drawLine(QPointF(0, y), QPointF(widgetWidth, y));
        }

        // Bar, quarter and grid lines.
        const long long step = std::max(1, insertionLength_);
        // The search gives the first bar that starts right of the exposed edge, so the bar before
        // it is the one that may cross the edge. The loop steps back by one and stops at 0 when
        // there is no earlier bar. This needs measureX_ in ascending order. The 2 pixels leave
        // room for the width of lines just outside the area.
        const auto firstBar = std::upper_bound(measureX_.begin(), measureX_.end(), left - 2.0);
        for (std::size_t i = static_cast<std::size_t>(std::max<long long>(firstBar - measureX_.begin() - 1, 0));
             i < measureX_.size(); ++i) {
            const double mx = measureX_[i];
            if (mx > right + 2.0)
                break;
            const long long length = track->measures[i].length;
            // Index of the first grid line in this bar that can be exposed. With mx 0, left 102,
            // 0.1 pixels per tick and a step of 240, 100 / 24 rounds up to 5, so drawing starts at
            // tick 1200, x 120. A bar starting inside the area gives a negative value and is
            // clamped to 0. The upper limit lies past the bar's length, so a bar wholly to the
            // left draws nothing.
            const long long k =
                std::clamp<long long>(static_cast<long long>(std::ceil((left - 2.0 - mx) / (ppt * step))), 0, length / step + 1);
            // The line at the bar's own end is left out, because the next bar draws it as its line
            // at 0.
            for (long long t = k * step; t < length; t += step) {
                const double x = mx + t * ppt;
                if (x > right + 2.0)
                    break;
                // Lines exist only at multiples of the step, and the pen is chosen by where they
                // land. With a step of 640, the lines at 0, 640, 1280 and 1920 get the bar, grid,
                // grid and quarter pens.
                if (t == 0)
                    painter.setPen(canvasPen(colors.barLine, 2));
                else if (t % 960 == 0)
                    painter.setPen(canvasPen(colors.quarterLine, 1));
                else
                    painter.setPen(canvasPen(colors.gridLine, 1));
                painter.drawLine(QPointF(x, 0), QPointF(x, widgetHeight));
            }
        }

        // Ghost notes of the other tracks.
        if (multitrack_ && !ghosts_.isEmpty()) {
            // The saved state brings back full opacity after the ghosts; without it the shown
            // notes would be drawn faint too.
            painter.save();
            painter.setOpacity(ghostOpacity);
            painter.setPen(canvasPen(Qt::black, 1));
            // No track has index -1, so the first ghost drawn sets the brush. After that the brush
            // changes only when the track does, which is seldom because the ghosts are kept
            // grouped by track.
            int brushTrack = -1;
            for (qsizetype chunk = 0; chunk < ghostChunks_.size(); ++chunk) {
                // The chunk rectangle encloses its whole run of notes, so one failed test skips
                // all of them.
                if (!ghostChunks_[chunk].intersects(exposed))
                    continue;
                // The 128 here and in the note loop below has to equal chunkSize in the collecting
                // code, or chunk rectangles and note ranges no longer belong together. With 300
                // ghosts, chunk 2 covers 256 to 299.
                const qsizetype end = std::min<qsizetype>(chunk * 128 + 128, ghosts_.size());
                for (qsizetype i = chunk * 128; i < end; ++i) {
                    const GhostNote& ghost = ghosts_[i];
                    if (!ghost.rect.intersects(exposed))
                        continue;
                    if (ghost.track != brushTrack) {
                        brushTrack = ghost.track;
                        painter.setBrush(trackColor(brushTrack));
                    }
                    painter.drawPolygon(roundedBar(ghost.rect));
                }
            }
            painter.restore();
        }

        // The shown notes.
        const QColor noteColor = trackColor(track_);
        const QFont previousFont = painter.font();
        QFont labelFont = previousFont;
        // A font sized in pixels reports a point size of -1, and 10 points then serve as the base
        // for the zoom.
        const double basePoints = previousFont.pointSizeF() > 0 ? previousFont.pointSizeF() : 10.0;
        labelFont.setPointSizeF(std::max(5.0, basePoints * verticalZoom_));
        painter.setFont(labelFont);
        const QFontMetricsF labelMetrics(labelFont, this);
        const double pad = std::max(3.0 * verticalZoom_, 2.0);
        const int iconSide = std::max(5, nearestInt(12.0 * verticalZoom_));
        const int iconGap = std::max(1, nearestInt(verticalZoom_));
        std::array<std::optional<QStaticText>, 65> labels;
        for (qsizetype chunk = 0; chunk < chunks_.size(); ++chunk) {
            if (!chunks_[chunk].intersects(exposed))
                continue;
            const qsizetype end = std::min<qsizetype>(chunk * 128 + 128, items_.size());
            for (qsizetype i = chunk * 128; i < end; ++i) {
                const NoteItem& item = items_[i];
                const QRectF& box = item.rect;
                if (!box.intersects(exposed))
                    continue;
                // A selected note takes the complement of the track colour, so (200, 50, 0)
                // becomes (55, 205, 255). The text colour below is worked out from this fill, not
                // from the track colour.
                const bool selected = selection.contains(keyOf(item));
                const QColor fill = selected ? QColor(255 - noteColor.red(), 255 - noteColor.green(), 255 - noteColor.blue())
                                             : noteColor;
                painter.setBrush(fill);
                painter.setPen(canvasPen(selected ? Qt::white : Qt::black, 1));
                painter.drawRoundedRect(box, 2, 2, Qt::AbsoluteSize);
                // Brightness as the eye weighs it, with green counting most. A pure green of 200
                // gives 143 and gets white text, while one of 210 gives 150 and gets dark text.
                const double luminance = 0.2126 * fill.red() + 0.7152 * fill.green() + 0.0722 * fill.blue();
                painter.setPen(luminance < 145 ? QColor(Qt::white) : QColor(0x14, 0x16, 0x1c));
                // Laid out once per paint and string number: text layout per note would cost more than all the rest.
                const std::size_t labelIndex = static_cast<std::size_t>(std::clamp(item.string, 0, 64));
                if (!labels[labelIndex]) {
                    labels[labelIndex].emplace(QString::number(item.string));
                    labels[labelIndex]->setTextFormat(Qt::PlainText);
                    labels[labelIndex]->prepare(QTransform(), labelFont);
                }
                const QStaticText& label = *labels[labelIndex];
                // The offset turns negative when the text is taller than the bar, so the number
                // then overhangs equally above and below.
                painter.drawStaticText(QPointF(box.left() + pad, box.top() + (box.height() - labelMetrics.height()) / 2),
                                       label);
                double x = box.left() + pad + labelMetrics.horizontalAdvance(label.text()) + pad;
                for (const QString& id : item.effects) {
                    // The first icon that would not fit ends the row, so later effects of a short
                    // note are not shown. One pixel is kept free for the outline on the right.
                    if (x + iconSide > box.left() + box.width() - 1)
                        break;
                    const QIcon icon = effectIcon ? effectIcon(id) : QIcon();
                    if (!icon.isNull())
                        icon.paint(&painter,
                                   QRect(nearestInt(x), nearestInt(box.top() + box.height() / 2 - iconSide / 2.0),
                                         iconSide, iconSide),
                                   Qt::AlignCenter, QIcon::Normal, QIcon::Off);
                    // The place is used up even when the id has no icon, which leaves a gap there.
                    x += iconSide + iconGap;
                }
            }
        }
        painter.setFont(previousFont);

        // The previews need the button as well as the drag flags, so a repaint after the release
        // shows none even if the flags are still set.
        const bool leftHeld = QGuiApplication::mouseButtons() & Qt::LeftButton;
        // The note being drawn.
        if (insertMode_ && previewValid_ && leftHeld) {
            painter.setBrush(noteColor);
            painter.setPen(canvasPen(colors.insertionPreview, 1.2));
            painter.drawRoundedRect(noteRect(pressPitch_, pressTick_, insertionLength_), 2, 2, Qt::AbsoluteSize);
            if (dragging_) {
                const long long end = endTickForX(pressTick_, currentPosition_.x());
                painter.setBrush(Qt::NoBrush);
                painter.setPen(canvasPen(colors.dragPreview, 2, Qt::DashLine));
                // Dragging back to or before the start still leaves a length of one tick, so the
                // rectangle never turns inside out.
                painter.drawRect(noteRect(pressPitch_, pressTick_, std::max<long long>(1, end - pressTick_)));
            }
        }

        // The notes being moved or the note being stretched.
        if (dragging_ && pressedItem_ >= 0 && pressedItem_ < items_.size() && (!resizeMode_ || previewValid_) && leftHeld) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(canvasPen(colors.dragPreview, 2, Qt::DashLine));
            const NoteItem& pressed = items_[pressedItem_];
            const long long dt = static_cast<long long>(std::round((currentPosition_.x() - pressPosition_.x()) / ppt));
            if (resizeMode_) {
                // The note's old end is moved by the dragged distance and turned back into an x,
                // so the edge follows the movement of the mouse instead of jumping to the mouse.
                const long long end = endTickForX(pressed.tick, xForTick(pressed.tick + pressed.length + dt));
                painter.drawRect(noteRect(pressed.pitch, pressed.tick, std::max<long long>(1, end - pressed.tick)));
            } else if (selection.size() >= 2) {
                // Only the pressed note is snapped, and its shift is applied to the whole
                // selection, so the notes keep their distances. If 1000 + 230 snaps to 1200, every
                // selected note moves by 200 ticks.
                const long long deltaTick = snapTick(pressed.tick + dt) - pressed.tick;
                const int deltaPitch = pitchAtY(currentPosition_.y()) - pitchAtY(pressPosition_.y());
                for (const NoteItem& item : std::as_const(items_))
                    if (selection.contains(keyOf(item)))
                        painter.drawRect(noteRect(item.pitch + deltaPitch, item.tick + deltaTick, item.length));
            } else {
                painter.drawRect(noteRect(pitchAtY(currentPosition_.y()), snapTick(pressed.tick + dt), pressed.length));
            }
        }

        // The cursor.
        if (cursorTick_ >= 0) {
            const QRectF cursor = cursorRect();
            painter.fillRect(cursor, colors.cursorFill);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(canvasPen(colors.cursorOutline, 1.5));
            painter.drawRect(QRectF(cursor.left() + 0.5, cursor.top() + 0.5, cursor.width() - 1, cursor.height() - 1));
        }

        if (marqueeActive_) {
            painter.fillRect(marqueeRect_, colors.marqueeFill);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(canvasPen(colors.marqueeOutline, 1, Qt::DashLine));
            painter.drawRect(marqueeRect_);
        }

        const double endOfTrack = endX();

        // Arrows toward notes above or below the visible rows.
        if (viewportHeight_ > 0) {
            const double T = scrollTop_;
            const double V = viewportHeight_;
            // The set merges notes that share track, tick and direction, so a chord above the view
            // yields one arrow instead of several on the same spot.
            std::set<std::tuple<int, int, int>> arrows;
            // The index holds the x of each arrow's centre, and an arrow reaches 4 pixels to
            // either side, so a margin of 5 finds those cut by the exposed edge. The search relies
            // on xIndex_ being sorted, and each entry's second value is an index into events_.
            auto entry = std::lower_bound(xIndex_.begin(), xIndex_.end(), left - 5.0,
                                          [](const std::pair<double, int>& a, double x) { return a.first < x; });
            for (; entry != xIndex_.end() && entry->first <= right + 5.0; ++entry) {
                const NoteEvent& note = events_[entry->second];
                if (note.track != track_ && (!multitrack_ || hidden_.count(note.track) > 0))
                    continue;
                const double centre = (H - note.pitch + 0.5) * rowHeight_;
                int direction = 0;
                if (centre < T)
                    direction = -1;
                else if (centre >= T + V)
                    direction = 1;
                if (direction == 0 || entry->first >= endOfTrack)
                    continue;
                arrows.emplace(note.track, note.tick, direction);
            }
            if (!arrows.empty()) {
                painter.setPen(Qt::NoPen);
                painter.setRenderHint(QPainter::Antialiasing, true);
                // The shown track's arrows come in the second pass, so they lie on top of the
                // faint ones of other tracks.
                for (const bool shownPass : {false, true}) {
                    for (const auto& [arrowTrack, tick, direction] : arrows) {
                        if ((arrowTrack == track_) != shownPass)
                            continue;
                        painter.setOpacity(shownPass ? 1.0 : ghostOpacity);
                        painter.setBrush(trackColor(arrowTrack));
                        // The offset of 7 has to match the one in indexEventsByX, or arrows near
                        // the exposed edge would be missed.
                        const double x = xForTick(tick) + 7.0;
                        QPolygonF shape;
                        if (direction < 0)
                            shape << QPointF(x, T + 3) << QPointF(x - 4, T + 10) << QPointF(x + 4, T + 10);
                        else
                            shape << QPointF(x, T + V - 3) << QPointF(x - 4, T + V - 10) << QPointF(x + 4, T + V - 10);
                        painter.drawPolygon(shape);
                    }
                }
                // Painter state set for the arrows is undone here, since the shading, the end line
                // and the playhead follow on the same painter.
                painter.setOpacity(1.0);
                painter.setRenderHint(QPainter::Antialiasing, false);
            }
        }

        // After the end of the track.
        if (endOfTrack < widgetWidth)
            painter.fillRect(QRectF(endOfTrack, 0, widgetWidth - endOfTrack, widgetHeight), colors.afterEnd);
        painter.setPen(canvasPen(colors.endLine, 2));
        painter.drawLine(QPointF(endOfTrack, 0), QPointF(endOfTrack, widgetHeight));

        if (playheadTick_ >= 0) {
            const double x = xForTick(playheadTick_);
            painter.setPen(canvasPen(colors.playhead, 2));
            painter.drawLine(QPointF(x, 0), QPointF(x, widgetHeight));
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors.playhead);
            painter.drawPolygon(QPolygonF() << QPointF(x - 5, 0) << QPointF(x + 5, 0) << QPointF(x, 9));
        }
    } catch (const std::exception& error) {
        // Painting reports nothing itself: a box from inside a paint would be painted over and over.
        Q_UNUSED(error);
    }
}
