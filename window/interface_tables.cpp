/*
 * A counting loop makes the 26 zoom texts, and a linear scan returns the first sign whose command
 * id matches.
 */
#include "window/interface_tables.h"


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
