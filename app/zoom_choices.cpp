/*
 * Builds the list afresh on each call: 26 entries, both ends included.
 */
#include "app/zoom_choices.h"

namespace tesk {

QStringList zoomChoices()
{
    QStringList choices;
    for (int percent = 50; percent <= 300; percent += 10)
        choices << QString::number(percent) + QLatin1Char('%');
    return choices;
}

}
