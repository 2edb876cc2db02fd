#include "model/bar_list.h"

#include <QStringList>

#include <iterator>

namespace tesk {

QString barList(const std::set<int>& bars)
{
    // A dozen entries are enough to find the places.
    constexpr int shownEntries = 12;
    QStringList entries;
    int named = 0;
    QString rest;
    for (auto it = bars.begin(); it != bars.end();) {
        if (entries.size() == shownEntries) {
            // "and 8 more" reads on into what follows ("... and 8 more of track 4"), where a last list entry would not.
            rest = QStringLiteral(" and %1 more").arg(int(bars.size()) - named);
            break;
        }
        const int first = *it;
        int last = first;
        auto next = std::next(it);
        while (next != bars.end() && *next == last + 1) {
            last = *next;
            ++next;
        }
        if (last - first >= 2) {
            entries << QStringLiteral("%1\u2013\u2060%2").arg(first + 1).arg(last + 1);
            named += last - first + 1;
            it = next;
        } else {
            entries << QString::number(first + 1);
            ++named;
            ++it;
        }
    }
    const QString word = bars.size() == 1 ? QStringLiteral("bar\u00A0") : QStringLiteral("bars\u00A0");
    return word + entries.join(QStringLiteral(", ")) + rest;
}

}
