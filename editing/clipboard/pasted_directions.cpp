#include "editing/clipboard/pasted_directions.h"

#include "editing/json_read.h"
#include "model/bar_list.h"

#include <QStringList>

#include <map>
#include <set>
#include <utility>

namespace tesk::editing {

namespace {

// A target sign sits in "direction", a jump in "fromDirection"; the file keeps each name once whichever holds it.
constexpr const char* signMembers[] = {"direction", "fromDirection"};

std::string signNameIn(const Json& header, const char* member)
{
    const Json* sign = memberOf(header, member);
    if (sign == nullptr || !sign->is_object())
        return {};
    const Json* name = memberOf(*sign, "name");
    return name != nullptr && name->is_string() ? name->get<std::string>() : std::string();
}

}

std::vector<LeftOutDirection> keepDirectionsOnce(Json& headers, int first, int last)
{
    // Where the score keeps each sign: the last bar carrying it, as playback and the file read a sign written twice.
    std::map<std::string, int> kept;
    for (std::size_t bar = 0; bar < headers.size(); ++bar) {
        if (static_cast<int>(bar) >= first && static_cast<int>(bar) <= last)
            continue;
        for (const char* member : signMembers)
            if (std::string name = signNameIn(headers[bar], member); !name.empty())
                kept[name] = static_cast<int>(bar);
    }
    std::vector<LeftOutDirection> leftOut;
    for (int bar = first; bar <= last; ++bar) {
        Json& header = headers.at(static_cast<std::size_t>(bar));
        for (const char* member : signMembers) {
            std::string name = signNameIn(header, member);
            if (name.empty())
                continue;
            const auto [keeper, added] = kept.emplace(name, bar);
            if (added)
                continue;
            header[member] = nullptr;
            leftOut.push_back({bar, std::move(name), keeper->second});
        }
    }
    return leftOut;
}

QString leftOutDirectionsText(const std::vector<LeftOutDirection>& leftOut)
{
    if (leftOut.empty())
        return {};
    // One entry a sign, with every bar it was left out of, in the order the bars first meet them.
    std::vector<std::pair<std::string, int>> order;
    std::map<std::string, std::set<int>> bars;
    for (const LeftOutDirection& each : leftOut) {
        if (bars.count(each.name) == 0)
            order.emplace_back(each.name, each.keptAt);
        bars[each.name].insert(each.bar);
    }
    QStringList entries;
    for (const auto& [name, keptAt] : order)
        entries << QStringLiteral("%1 in %2 (kept in bar\u00A0%3)")
                       .arg(QString::fromStdString(name), barList(bars[name]))
                       .arg(keptAt + 1);
    const QString last = entries.takeLast();
    const QString list = entries.isEmpty() ? last : entries.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    return QStringLiteral("A score holds each direction once, so the paste left out %1.").arg(list);
}

}
