/*
 * Draws a strip beside the score with one rotated track name per staff row, in the horizontal
 * multitrack layout only, and lets the user pick a track or scroll from it. The geometry is not
 * stored: painting, clicks and tooltips each rebuild the labels from the page's current rows,
 * position and scale, so they agree with each other. The font scales with the page and sets the
 * strip's width, so updateWidth has to run again after the scale changes.
 */
#include "window/tracks/track_label_gutter.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>

#include "model/score.h"
#include "view/score_page.h"
#include "view/score_scroll_area.h"
#include "view/score_text.h"
#include "window/tracks/track_list.h"

using tesk::trackLabels::Label;

TrackLabelGutter::TrackLabelGutter(ScorePage* page, ScoreScrollArea* area, QWidget* parent)
    : QWidget(parent), page(page), area(area)
{
    setObjectName(QStringLiteral("HorizontalTrackLabels"));
    updateWidth();
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

QFont TrackLabelGutter::labelFont() const
{
    QFont font = tesk::fonts::roleFont(tesk::fonts::Role::ScoreText, true, false, 11.0);
    const double scale = page != nullptr ? page->layoutScale() : 1.0;
    font.setPixelSize(tesk::trackLabels::labelPixelSize(font.pixelSize(), scale));
    return font;
}

// The second test covers the first call, when the widget may happen to have the right width
// without being fixed to it. Otherwise an unchanged width is not set again.
void TrackLabelGutter::updateWidth()
{
    const int width = tesk::trackLabels::gutterWidth(QFontMetrics(labelFont()).height());
    if (width != this->width() || minimumWidth() != maximumWidth())
        setFixedWidth(width);
}

// Entry i belongs to track i of the score, which lets a label's track number index the result. A
// track with no JSON counterpart gets a null Json, so the positions never shift.
std::vector<tesk::trackLabels::TrackFacts> TrackLabelGutter::trackFacts() const
{
    std::vector<tesk::trackLabels::TrackFacts> facts;
    if (page == nullptr || page->score == nullptr)
        return facts;
    const tesk::Json& song = page->score->document.at("song");
    const tesk::Json* tracks = song.contains("tracks") ? &song["tracks"] : nullptr;
    for (std::size_t i = 0; i < page->score->tracks.size(); ++i) {
        const tesk::Track& track = page->score->tracks[i];
        const tesk::Json& json = tracks != nullptr && tracks->is_array() && i < tracks->size() ? (*tracks)[i] : tesk::Json();
        facts.push_back(tesk::trackLabels::trackFacts(json, static_cast<int>(i), QString::fromStdString(track.name),
                                                      track.stringCount));
    }
    return facts;
}

// An empty result means there is nothing to label, and painting then stops after the background
// and the border line.
std::vector<Label> TrackLabelGutter::currentLabels() const
{
    if (page == nullptr || page->score == nullptr || !page->multitrack || !page->horizontalLayout || page->rows.empty())
        return {};
    const std::vector<int> order = page->visibleTracks();
    std::vector<tesk::trackLabels::RowGeometry> rows;
    for (std::size_t i = 0; i < page->rows.size(); ++i) {
        const LayoutRow& row = page->rows[i];
        // Rows follow the order of the visible tracks, so with tracks 0 and 2 visible, row 1
        // belongs to track 2. A row past the end of that order is given to the current track.
        const int track = i < order.size() ? order[i] : page->currentTrack;
        rows.push_back({track, row.top, row.bottom, row.staffTop, row.tabTop});
    }
    tesk::trackLabels::PageFacts facts;
    facts.scale = page->layoutScale();
    // The page's position in its parent is read at every call, so labels computed after a scroll
    // follow the rows.
    facts.offset = page->y();
    facts.gutterHeight = height();
    facts.hideNotation = page->hideNotation;
    facts.hideTab = page->hideTab;
    facts.currentTrack = page->currentTrack;
    return tesk::trackLabels::labels(rows, trackFacts(), facts);
}

int TrackLabelGutter::trackAt(double y) const
{
    return tesk::trackLabels::trackAt(currentLabels(), y);
}

bool TrackLabelGutter::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // The tooltip text is set first because the base class, called at the end, shows whatever
        // text is set at that moment. An empty text away from any label shows none.
        const int track = trackAt(help->pos().y());
        const auto facts = trackFacts();
        // Track names come from score files and are never read as markup.
        setToolTip(track >= 0 && track < static_cast<int>(facts.size())
                       ? tesk::trackList::plainToolTip(facts[static_cast<std::size_t>(track)].name)
                       : QString());
    }
    return QWidget::event(event);
}

void TrackLabelGutter::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A left click is accepted even when it hits no label; other buttons go to the base class.
    const int track = trackAt(event->position().y());
    if (track >= 0 && onTrackClicked)
        onTrackClicked(track);
    event->accept();
}

void TrackLabelGutter::wheelEvent(QWheelEvent* event)
{
    const int pixels = event->pixelDelta().y();
    const int angle = event->angleDelta().y();
    if ((pixels == 0 && angle == 0) || area == nullptr) {
        QWidget::wheelEvent(event);
        return;
    }
    QScrollBar* bar = area->verticalScrollBar();
    // Pixel deltas are used as they are; otherwise 120 angle units count as three single steps.
    // With a single step of 20, one notch up gives 60, and a bar at 300 goes to 240, as the step
    // is subtracted.
    const long step = pixels != 0 ? pixels : std::lround(angle / 120.0 * bar->singleStep() * 3);
    bar->setValue(static_cast<int>(bar->value() - step));
    event->accept();
}

void TrackLabelGutter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(QPointF(w - 1, 0), QPointF(w - 1, h));
    const std::vector<Label> rows = currentLabels();
    if (rows.empty())
        return;
    const auto facts = trackFacts();
    const QFont font = labelFont();
    const int fontHeight = QFontMetrics(font).height();
    const QColor roleColour = tesk::fonts::active[tesk::fonts::Role::ScoreText].color;
    const QColor ink = palette().color(QPalette::WindowText);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Label& row : rows) {
        const auto& track = facts[static_cast<std::size_t>(row.track)];
        if (row.current) {
            QColor fill = track.colour;
            // The fill is mostly transparent and is painted before the name and brace, so both
            // stay readable on the current row.
            fill.setAlpha(82);
            const double top = std::max(row.rowTop, 0.0);
            painter.fillRect(QRectF(0, top, w - 1, std::min(row.rowBottom, double(h)) - top), fill);
        }
        // The name is centred in the part of the span that is inside both the row and the widget,
        // so it stays in view while the row scrolls out. In a widget 400 high, a span from 350 to
        // 500 leaves 350 to 400, which is 50.
        const double spanTop = std::max({row.rowTop, row.spanTop, 0.0});
        const double spanBottom = std::min({double(h), row.spanBottom, row.rowBottom});
        const double span = spanBottom - spanTop;
        if (fontHeight + 4 < span) {
            painter.save();
            painter.setClipRect(QRectF(0, spanTop, w, span));
            painter.setFont(font);
            painter.setPen(roleColour.isValid() ? roleColour : ink);
            // The origin moves to the centre of the label before the turn, so the text rectangle
            // can be laid around zero. After the turn by -90 degrees the name reads upwards and
            // its width runs along the span.
            painter.translate(w - 20 - (fontHeight + 2) / 2.0, (spanTop + spanBottom) / 2.0);
            painter.rotate(-90);
            // Leaves 4 pixels free at each end: a span of 100 gives 92 for the name, and a longer
            // name is cut with an ellipsis.
            const double room = std::max(0.0, span - 8);
            const QString text = QFontMetrics(font).elidedText(track.name, Qt::ElideRight, int(std::lround(room)));
            painter.drawText(QRectF(-room / 2, -(fontHeight + 2) / 2.0, room, fontHeight + 2), Qt::AlignCenter, text);
            painter.restore();
        }
        if (row.brace) {
            // The brace uses the full span, not the visible part, so its shape does not change
            // while the row scrolls past an edge.
            const double top = row.spanTop;
            const double bottom = row.spanBottom;
            const double mid = (top + bottom) / 2;
            QPainterPath path(QPointF(w - 7, top));
            // Two mirrored curves meet at the middle, 15 pixels from the right edge, and form the
            // brace's point; both ends lie 7 pixels from that edge.
            path.cubicTo(QPointF(w - 17, top), QPointF(w - 6, mid - 6), QPointF(w - 15, mid));
            path.cubicTo(QPointF(w - 6, mid + 6), QPointF(w - 17, bottom), QPointF(w - 7, bottom));
            painter.setPen(QPen(ink, 1.9, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
        }
    }
}
