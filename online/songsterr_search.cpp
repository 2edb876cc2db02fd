#include "online/songsterr_search.h"

#include <QUrl>

#include <cmath>

#include "online/songsterr_members.h"

namespace tesk::online {

int serviceId(const Json& value)
{
    constexpr double largest = 2147483647.0;
    if (value.is_number_integer()) {
        const std::int64_t id = songsterrNative::wideInteger(value);
        return id >= 0 && id <= std::int64_t(largest) ? static_cast<int>(id) : -1;
    }
    if (value.is_number_float()) {
        const double id = value.get<double>();
        return id >= 0.0 && id <= largest && std::floor(id) == id ? static_cast<int>(id) : -1;
    }
    return -1;
}

QString searchQuery(const QString& pattern)
{
    return QStringLiteral("pattern=") + QString::fromLatin1(QUrl::toPercentEncoding(pattern))
           + QStringLiteral("&size=50");
}

std::vector<SearchResult> searchResults(const Json& reply)
{
    const Json& records = reply.is_array() ? reply : songsterrNative::array(reply, "records");
    std::vector<SearchResult> results;
    // At most one result a record, and the records are already in memory: a reply of a million records
    // would otherwise move its results a score of times as the list grows.
    results.reserve(records.size());
    for (const Json& record : records) {
        if (!record.is_object())
            continue;
        int id = -1;
        if (const Json* value = songsterrNative::member(record, "id"))
            id = serviceId(*value);
        if (const Json* value = songsterrNative::member(record, "songId"); value != nullptr && value->is_number())
            id = serviceId(*value);
        if (id <= 0)
            continue;
        SearchResult result;
        result.songId = id;
        result.title = songsterrNative::text(record, "title", QString());
        result.artist = songsterrNative::text(record, "artist", QString());
        result.trackCount = static_cast<int>(songsterrNative::array(record, "tracks").size());
        results.push_back(std::move(result));
    }
    return results;
}

}
