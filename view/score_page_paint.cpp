#include "view/score_page.h"

#include <QPainter>

void ScorePage::paintScore(QPainter& painter, const QRectF& exposed)
{
    // The title area, rows, measures and overlays come with the full painting pass; until then the paper of the
    // exposed pages is all that is drawn.
    for (const QRectF& page : pages) {
        if (page.intersects(exposed))
            painter.fillRect(page, paperColor);
    }
    painter.setOpacity(1.0);
}
