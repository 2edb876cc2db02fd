#include "window/interface_tables.h"

#include <QFontDatabase>

#include "model/assets_directory.h"

namespace tesk {

QStringList zoomChoices()
{
    QStringList choices;
    for (int percent = 50; percent <= 300; percent += 10)
        choices << QString::number(percent) + QLatin1Char('%');
    return choices;
}

}

namespace tesk::directions {

const Sign* find(std::string_view id)
{
    for (const Sign& sign : signs()) {
        if (sign.commandId == id)
            return &sign;
    }
    return nullptr;
}

}

namespace tesk::bendNotation {

QString loadFontFamily()
{
    const int id = QFontDatabase::addApplicationFont(applicationAssetsDirectory() + QStringLiteral("Tesk.ttf"));
    if (id < 0)
        return {};
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}

QString family()
{
    static const QString value = loadFontFamily();
    return value;
}

}
