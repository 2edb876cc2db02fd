/*
 * Translates between stored output names, output ids and box positions by searching the entries in
 * order, so the first match wins when texts or ids repeat.
 */
#include "window/tracks/output_choice.h"

namespace tesk::outputChoice {

int outputDeviceId(const std::vector<Entry>& entries, const QString& name)
{
    if (name == QLatin1String("@none"))
        return -1;
    for (const Entry& entry : entries) {
        if (entry.id < 0)
            continue;
        if (name.isEmpty() || entry.text == name)
            return entry.id;
    }
    return -1;
}

QString outputText(const std::vector<Entry>& entries, int id)
{
    if (id < 0)
        return {};
    for (const Entry& entry : entries)
        if (entry.id == id)
            return entry.text;
    return {};
}

int shownIndex(const std::vector<Entry>& entries, const QString& name)
{
    if (entries.empty())
        return -1;
    const int wanted = outputDeviceId(entries, name);
    const bool none = name == QLatin1String("@none");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // "@none" matches only id -1, not other negative ids. A name without a matching output
        // fails both tests and falls through to index 0.
        if ((none && entries[i].id == -1) || (!none && wanted >= 0 && entries[i].id == wanted))
            return static_cast<int>(i);
    }
    return 0;
}

}
