/*
 * Copies the default fields and the notice between a song and one INI group, using the same key
 * names for reading and writing.
 */
#include "app/score_information_defaults.h"

#include <QSettings>
#include <QStringList>

#include "model/song_fields.h"
#include "model/song_notice.h"

namespace tesk::information {

namespace {

// A text as stored; an unquoted text with commas, which the settings file reads as a list, is joined again.
QString storedText(const QVariant& value)
{
    // For example, an unquoted Ann, Bob arrives as two entries and becomes "Ann, Bob" again;
    // whatever spacing followed the comma, one space is put back.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

}

Json applyDefaults(const QString& settingsPath, Json song)
{
    const QSettings settings(settingsPath, QSettings::IniFormat);
    const QString group = QStringLiteral("ScoreInformationDefaults/");
    for (const std::string_view key : defaultFields) {
        const QString name = group + QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
        // A key stored with an empty text still counts as stored and replaces the song's value.
        if (settings.contains(name))
            song[std::string(key)] = storedText(settings.value(name)).toStdString();
    }
    // The notice is not one of the plain text fields, so it goes through setNotice and noticeText
    // instead of a direct key.
    if (settings.contains(group + QStringLiteral("notice")))
        setNotice(song, storedText(settings.value(group + QStringLiteral("notice"))));
    return song;
}

bool saveDefaults(const QString& settingsPath, const Json& song)
{
    QSettings settings(settingsPath, QSettings::IniFormat);
    const QString group = QStringLiteral("ScoreInformationDefaults/");
    for (const std::string_view key : defaultFields) {
        const std::string& text = song.at(std::string(key)).get_ref<const std::string&>();
        settings.setValue(group + QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size())),
                          QString::fromStdString(text));
    }
    settings.setValue(group + QStringLiteral("notice"), noticeText(song));
    // Writes now, so that status() also covers the write itself; otherwise the file would be
    // written only later.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

}
