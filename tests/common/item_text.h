#pragma once
// Whether a list item's text fits the room its view's style gives the text, so that it is drawn whole, not cut
// short with an ellipsis.
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace tesk::testing {

inline bool itemTextFits(QListWidget& list, QListWidgetItem& item)
{
    QStyleOptionViewItem option;
    option.initFrom(list.viewport());
    option.rect = list.visualItemRect(&item);
    option.text = item.text();
    option.font = list.font();
    option.fontMetrics = list.fontMetrics();
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    const QRect room = list.style()->subElementRect(QStyle::SE_ItemViewItemText, &option, &list);
    return list.fontMetrics().horizontalAdvance(item.text()) <= room.width();
}

}
