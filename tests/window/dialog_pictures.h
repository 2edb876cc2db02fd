#pragma once
// Pictures of dialogs for a look by eye, and the checks every such picture passes: the ink shows against the
// ground, and no label, button or group title is wider than its widget.
#include <QAbstractButton>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QStringList>

#include <cmath>

namespace tesk::testing {

// Texts wider than their widgets, as "object: text".
inline QStringList clippedTexts(QDialog& dialog)
{
    QStringList clipped;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&dialog) || label->wordWrap() || label->text().isEmpty()
            || label->textFormat() == Qt::RichText)
            continue;
        if (label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width())
            clipped << QStringLiteral("label %1").arg(label->text());
    }
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&dialog) || button->text().isEmpty())
            continue;
        if (button->sizeHint().width() > button->width())
            clipped << QStringLiteral("button %1 (%2 > %3)").arg(button->text()).arg(button->sizeHint().width()).arg(button->width());
    }
    for (QGroupBox* box : dialog.findChildren<QGroupBox*>()) {
        if (!box->isVisibleTo(&dialog) || box->title().isEmpty())
            continue;
        if (box->fontMetrics().horizontalAdvance(box->title()) + 8 > box->width())
            clipped << QStringLiteral("group %1").arg(box->title());
    }
    return clipped;
}

inline QImage render(QDialog& dialog, double scale)
{
    QImage image(dialog.size() * scale, QImage::Format_ARGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    dialog.render(&image);
    return image;
}

// The share of pixels far from the window colour: text, frames and glyphs.
inline double inkShare(const QImage& image, const QColor& ground)
{
    qint64 ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.lightness() - ground.lightness()) > 90)
                ++ink;
        }
    return double(ink) / (double(image.width()) * image.height());
}

}
