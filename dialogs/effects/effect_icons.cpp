/*
 * Turns note values and file names into icons for the effect dialogs. A note value becomes a name,
 * the name a file name, and assetIcon passes the full path to one shared style function, or loads
 * the file directly while none is set.
 */
#include "dialogs/effects/effect_icons.h"

#include "model/assets_directory.h"

#include <QFileInfo>

namespace tesk::effects {

namespace {
std::function<QIcon(const QString& path)>& assetIconStyle()
{
    // Built on first use, so the setter and assetIcon share one function whatever the order of
    // static initialization.
    static std::function<QIcon(const QString& path)> style;
    return style;
}
}

void setAssetIconStyle(std::function<QIcon(const QString& path)> style)
{
    assetIconStyle() = std::move(style);
}

QIcon assetIcon(const QString& file)
{
    const QString path = applicationAssetsDirectory() + QStringLiteral("icons/") + file;
    if (!QFileInfo::exists(path))
        return {};
    if (const auto& style = assetIconStyle())
        return style(path);
    return QIcon(path);
}

QString noteValueName(int value)
{
    switch (value) {
    case 4: return QStringLiteral("Quarter");
    case 8: return QStringLiteral("Eighth");
    case 16: return QStringLiteral("Sixteenth");
    case 32: return QStringLiteral("ThirtySecond");
    case 64: return QStringLiteral("SixtyFourth");
    case 128: return QStringLiteral("OneHundredTwentyEighth");
    default: return {};
    }
}

QIcon noteValueIcon(int value)
{
    const QString name = noteValueName(value);
    // Value 2 has no name and stops here; 16 goes on to "Note_SixteenthNote.png".
    if (name.isEmpty())
        return {};
    return assetIcon(QStringLiteral("Note_") + name + QStringLiteral("Note.png"));
}

}
