#include "window/interface/window_frame.h"

#include <algorithm>

#include "app/application.h"

namespace tesk::windowFrame {

QString titleWithProgram(const QString& documentTitle)
{
    const QString program = QLatin1String(appInfo::name);
    if (documentTitle.isEmpty())
        return program;
    // The same separator the toolkit would put there itself, so that it does not add the name a second time.
    return documentTitle + QStringLiteral(" \u2014 ") + program;
}

QSize fittedSize(const QSize& wanted, const QRect& available, const QMargins& frame)
{
    if (available.isEmpty())
        return wanted;
    const QRect room = available.marginsRemoved(frame);
    return QSize(std::clamp(wanted.width(), 1, std::max(room.width(), 1)),
                 std::clamp(wanted.height(), 1, std::max(room.height(), 1)));
}

}
