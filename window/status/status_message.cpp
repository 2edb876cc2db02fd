#include "window/status/status_message.h"

#include "window/status/information_panel.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <utility>

StatusMessage::StatusMessage()
{
    setTextFormat(Qt::PlainText);
    setMargin(7);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString StatusMessage::shownText() const
{
    const int room = std::max(0, contentsRect().width() - 2 * margin());
    const QFontMetrics metrics = fontMetrics();
    // The fullest form drawn whole, else the shortest one cut.
    const QStringList forms = QStringList{text()} + shorterForms;
    for (const QString& form : forms)
        if (metrics.elidedText(form, Qt::ElideRight, room) == form)
            return form;
    return metrics.elidedText(forms.back(), Qt::ElideRight, room);
}

void StatusMessage::setShorterForms(QStringList forms)
{
    if (forms == shorterForms)
        return;
    shorterForms = std::move(forms);
    update();
}

int StatusMessage::widthFor(const QString& text) const
{
    const QMargins margins = contentsMargins();
    // Glyphs are placed at fractions of a pixel: a width rounded down would be a fraction short of the text, which
    // the ellipsis would then cut.
    const int textWidth = static_cast<int>(std::ceil(QFontMetricsF(font(), this).horizontalAdvance(text)));
    return textWidth + 2 * margin() + margins.left() + margins.right();
}

QSize StatusMessage::sizeHint() const
{
    return {widthFor(text()), QLabel::sizeHint().height()};
}

QSize StatusMessage::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void StatusMessage::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, room, int(alignment()), palette(), isEnabled(), shownText(), foregroundRole());
    // The score's title may follow in the room the message leaves.
    painter.setRenderHint(QPainter::Antialiasing);
    paintFieldSeparator(*this, painter);
}
