#include "window/status/import_notices.h"

#include <QTextDocument>

namespace tesk::importNotices {

QString panelText(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 note on opening") : QStringLiteral("%1 notes on opening").arg(count);
}

QString listText(const QStringList& notices)
{
    return notices.join(QStringLiteral("\n\n"));
}

QString toolTip(const QStringList& notices)
{
    return notices.isEmpty() ? QString() : Qt::convertFromPlainText(listText(notices), Qt::WhiteSpaceNormal);
}

}
