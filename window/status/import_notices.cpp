/*
 * Builds the texts about a score's notes from two counts and a list, keeping nothing between
 * calls.
 */
#include "window/status/import_notices.h"

#include <QTextDocument>

namespace tesk::importNotices {

namespace {

QString counted(qsizetype count, const QString& when)
{
    return count == 1 ? QStringLiteral("1 note on %1").arg(when) : QStringLiteral("%1 notes on %2").arg(count).arg(when);
}

}

QString panelText(qsizetype opening, qsizetype saving)
{
    // Tested first, so two zero counts read "0 notes on opening".
    if (saving == 0)
        return counted(opening, QStringLiteral("opening"));
    if (opening == 0)
        return counted(saving, QStringLiteral("saving"));
    return counted(opening, QStringLiteral("opening")) + QStringLiteral(", %1 on saving").arg(saving);
}

QString listTitle(qsizetype opening, qsizetype saving)
{
    if (saving == 0)
        return QStringLiteral("Notes on opening");
    return opening == 0 ? QStringLiteral("Notes on saving") : QStringLiteral("Notes on opening and saving");
}

QString listText(const QStringList& notices)
{
    return notices.join(QStringLiteral("\n\n"));
}

QString toolTip(const QStringList& notices)
{
    // The conversion escapes markup and makes rich text, which a tool tip wraps. An empty list
    // gives an empty string, so no tool tip appears.
    return notices.isEmpty() ? QString() : Qt::convertFromPlainText(listText(notices), Qt::WhiteSpaceNormal);
}

}
