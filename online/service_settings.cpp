/*
 * Reads four service addresses from an INI file over built-in defaults.
 */
#include "online/service_settings.h"

#include <QSettings>

namespace tesk::online {

namespace {

QUrl urlSetting(const QSettings& settings, const char* key, const QUrl& fallback)
{
    // Trimmed first, so a value of blanks counts as empty and gives the fallback.
    const QString text = settings.value(QLatin1String(key)).toString().trimmed();
    return text.isEmpty() ? fallback : QUrl(text);
}

}

ServiceSettings ServiceSettings::load(const QString& settingsPath)
{
    const QSettings settings(settingsPath, QSettings::IniFormat);
    // Its member initialisers are the fallbacks passed below; the two timeouts are not read from
    // the file.
    ServiceSettings result;
    result.songsterr = urlSetting(settings, "Online/SongsterrService", result.songsterr);
    result.content = urlSetting(settings, "Online/SongsterrContent", result.content);
    result.updates = urlSetting(settings, "Online/UpdateServer", result.updates);
    result.website = urlSetting(settings, "Online/Website", result.website);
    return result;
}

}
