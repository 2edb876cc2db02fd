#include "window/interface/window_frame.h"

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

}
