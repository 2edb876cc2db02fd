/*
 * Loads icons from the assets folder and hands each path and tone to one shared style function, if
 * set; otherwise the plain file becomes the icon.
 */
#include "dialogs/tone_icons.h"

#include "model/assets_directory.h"

#include <QFileInfo>

namespace tesk::dialogs {

namespace {
ToneIconStyle& toneIconStyle()
{
    // Created on first use, empty until setToneIconStyle fills it.
    static ToneIconStyle style;
    return style;
}
}

void setToneIconStyle(ToneIconStyle style)
{
    toneIconStyle() = std::move(style);
}

QIcon toneIcon(const QString& file, int tone)
{
    const QString path = applicationAssetsDirectory() + QStringLiteral("icons/") + file;
    if (!QFileInfo::exists(path))
        return {};
    if (const ToneIconStyle& style = toneIconStyle())
        return style(path, tone);
    return QIcon(path);
}

}
