#pragma once
// The tab service's search: the request's query and the records of its reply.
#include <QByteArray>
#include <QString>

#include <vector>

#include "model/json.h"

namespace tesk::online {

struct SearchResult {
    int songId = 0;
    QString title;
    QString artist;
    int trackCount = 0;
};

// A song or revision id of the service: a JSON number holding a whole value in 0..2^31-1, else -1.
int serviceId(const Json& value);

// The query of a search for pattern, 50 results, every value percent-encoded so that "+" and "&" stay text.
QString searchQuery(const QString& pattern);

// The records of a reply's text (an array, or an object's "records" array), in reply order; records that are
// no objects or have no song id above 0 are left out. Throws the JSON library's error for text that is not JSON.
std::vector<SearchResult> searchResults(const QByteArray& reply);

}
