#include "app/score_information_defaults.h"

#include <QSettings>

#include "model/song_fields.h"
#include "model/song_notice.h"

namespace tesk::information {

Json applyDefaults(const QString& settingsPath, Json song)
{
    const QSettings settings(settingsPath, QSettings::IniFormat);
    const QString group = QStringLiteral("ScoreInformationDefaults/");
    for (const std::string_view key : defaultFields) {
        const QString name = group + QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
        if (settings.contains(name))
            song[std::string(key)] = settings.value(name).toString().toStdString();
    }
    if (settings.contains(group + QStringLiteral("notice")))
        setNotice(song, settings.value(group + QStringLiteral("notice")).toString());
    return song;
}

}
