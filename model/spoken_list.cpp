/*
 * Joins all items but the last with commas; the early return keeps back() off an empty list.
 */
#include "model/spoken_list.h"

namespace tesk {

QString spokenList(const QStringList& items)
{
    if (items.size() < 2)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.back();
}

}
