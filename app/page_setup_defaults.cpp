#include "app/page_setup_defaults.h"

#include <QSettings>
#include <QStringList>

#include <cmath>

#include "model/song_fields.h"

namespace tesk::pageSetup {

namespace {

int storedInt(const QSettings& settings, const QString& key, int fallback)
{
    bool ok = false;
    const int value = settings.value(key, fallback).toInt(&ok);
    return ok ? value : fallback;
}

// A template as stored; an unquoted text with commas, which the settings file reads as a list, is joined again.
QString storedText(const QSettings& settings, const QString& key, const QString& fallback)
{
    const QVariant value = settings.value(key, fallback);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

double storedDouble(const QSettings& settings, const QString& key, double fallback)
{
    bool ok = false;
    const double value = settings.value(key, fallback).toDouble(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

}

Json applyDefaults(const QString& settingsPath, Json setup)
{
    QSettings settings(settingsPath, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("PageSetupDefaults"));
    if (!settings.contains(QStringLiteral("Width")))
        return setup;
    setup["pageSize"]["x"] = storedInt(settings, QStringLiteral("Width"), 210);
    setup["pageSize"]["y"] = storedInt(settings, QStringLiteral("Height"), 297);
    for (const char* side : {"left", "right", "top", "bottom"})
        setup["pageMargin"][side] = storedInt(settings, QLatin1String(side), 10);
    setup["scoreSizeProportion"] = storedDouble(settings, QStringLiteral("Proportion"), 1.0);
    setup["headerAndFooter"] = storedInt(settings, QStringLiteral("Elements"), 511);
    for (const std::string_view field : fields) {
        const std::string key(field);
        const QString current = setup.contains(key) && setup[key].is_string()
                                    ? QString::fromStdString(setup[key].get<std::string>())
                                    : QString();
        setup[key] = storedText(settings, QString::fromStdString(key), current).toStdString();
    }
    return setup;
}

}
