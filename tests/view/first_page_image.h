#pragma once
// Page 1 of a laid-out score painted at twice the layout size on white paper, for the picture tests.
#include "view/score_page.h"

#include <QImage>
#include <QPainter>

namespace tesk::testing {

// A null image when the layout has no page.
inline QImage firstPageImage(ScorePage& page)
{
    if (page.pages.empty())
        return {};
    const QRectF first = page.pages.front();
    constexpr double scale = 2.0;
    QImage image(QSize(static_cast<int>(first.width() * scale), static_cast<int>(first.height() * scale)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.scale(scale, scale);
        painter.translate(-first.topLeft());
        page.paintScore(painter, first);
    }
    return image;
}

}
