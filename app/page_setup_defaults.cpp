/*
 * Keeps the user's default page setup in the "PageSetupDefaults" group of the settings file and
 * lays it over a score's setup. saveDefaults writes the values and applyDefaults reads them back
 * under the same keys, so a key has to change in both. The key Width also marks that defaults
 * exist. Limits are applied on reading and not on saving, which also covers a file edited by hand.
 */
#include "app/page_setup_defaults.h"

#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "model/song_fields.h"
#include "view/document_lookup.h"

namespace tesk::pageSetup {

namespace {

int storedInt(const QSettings& settings, const QString& key, int fallback)
{
    bool ok = false;
    const int value = settings.value(key, fallback).toInt(&ok);
    // The fallback serves both a missing key and a text that is no number, such as "abc".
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
    // Texts such as "nan" and "inf" convert without an error. A NaN would also pass through
    // std::clamp unchanged, so it has to be stopped here.
    return ok && std::isfinite(value) ? value : fallback;
}

}

Json applyDefaults(const QString& settingsPath, Json setup)
{
    QSettings settings(settingsPath, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("PageSetupDefaults"));
    // Without saved defaults the setup goes back as it came, and the fallback values below are not
    // applied.
    if (!settings.contains(QStringLiteral("Width")))
        return setup;
    // A stored width of 5000 becomes 2000 and one of 10 becomes 50. The fallbacks here match those
    // of saveDefaults.
    setup["pageSize"]["x"] = std::clamp(storedInt(settings, QStringLiteral("Width"), 210), 50, 2000);
    setup["pageSize"]["y"] = std::clamp(storedInt(settings, QStringLiteral("Height"), 297), 50, 2000);
    for (const char* side : {"left", "right", "top", "bottom"})
        setup["pageMargin"][side] = std::clamp(storedInt(settings, QLatin1String(side), 10), 0, 1000);
    setup["scoreSizeProportion"] = std::clamp(storedDouble(settings, QStringLiteral("Proportion"), 1.0), 0.5, 1.5);
    // Keeps the low 16 bits, so a stored -1 becomes 65535. The member is written as a plain
    // integer, whichever of the forms read by headerAndFooterMask it had before.
    setup["headerAndFooter"] = storedInt(settings, QStringLiteral("Elements"), 511) & 0xFFFF;
    for (const std::string_view field : fields) {
        const std::string key(field);
        // The setup's own text is the fallback, so a key missing from the file leaves it alone. A
        // stored empty text does replace it.
        const QString current = setup.contains(key) && setup[key].is_string()
                                    ? QString::fromStdString(setup[key].get<std::string>())
                                    : QString();
        setup[key] = storedText(settings, QString::fromStdString(key), current).toStdString();
    }
    return setup;
}

namespace {

using tesk::lookup::memberValue;

int setupInteger(const Json& object, const char* key, int fallback)
{
    const Json& value = memberValue(object, key);
    // A number with a fraction part, even 210.0, is not an integer in JSON terms and gives the
    // fallback.
    return value.is_number_integer() ? value.get<int>() : fallback;
}

}

int headerAndFooterMask(const Json& setup)
{
    const Json& mask = memberValue(setup, "headerAndFooter");
    // The mask may be a plain integer or an object that holds it under "value"; 511 is used when
    // neither gives an integer.
    if (mask.is_number_integer())
        return mask.get<int>();
    return setupInteger(mask, "value", 511);
}

bool saveDefaults(const QString& settingsPath, const Json& setup)
{
    QSettings settings(settingsPath, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("PageSetupDefaults"));
    const Json& size = memberValue(setup, "pageSize");
    const Json& margin = memberValue(setup, "pageMargin");
    settings.setValue(QStringLiteral("Width"), setupInteger(size, "x", 210));
    settings.setValue(QStringLiteral("Height"), setupInteger(size, "y", 297));
    for (const char* side : {"left", "right", "top", "bottom"})
        settings.setValue(QLatin1String(side), setupInteger(margin, side, 10));
    const Json& proportion = memberValue(setup, "scoreSizeProportion");
    settings.setValue(QStringLiteral("Proportion"), proportion.is_number() ? proportion.get<double>() : 1.0);
    settings.setValue(QStringLiteral("Elements"), headerAndFooterMask(setup));
    for (const std::string_view field : fields) {
        // memberValue takes a NUL-terminated key, which a string_view does not promise, so a
        // temporary string supplies it for the length of the call.
        const Json& text = memberValue(setup, std::string(field).c_str());
        settings.setValue(QString::fromLatin1(field.data(), static_cast<qsizetype>(field.size())),
                          text.is_string() ? QString::fromStdString(text.get<std::string>()) : QString());
    }
    settings.endGroup();
    // Writes the file now, so that status() can report a failure. Left to the destructor, the
    // write would come after the result was returned.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

}
