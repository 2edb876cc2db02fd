#include "dialogs/audio/click_port.h"

namespace tesk::dialogs {

QString clickPortText(int port, const QString& output)
{
    if (output.isEmpty())
        return QStringLiteral("Metronome and count-in: port %1, no output (not heard)").arg(port);
    return QStringLiteral("Metronome and count-in: port %1 (%2)").arg(port).arg(output);
}

QString clickPortFailureText(int port, const QString& output, const QString& reason)
{
    // Short enough that the port, its device and the start of the reason show in a laptop's status bar.
    return QStringLiteral("Clicks not heard: port %1 (%2) did not open: %3")
        .arg(port)
        .arg(output, reason);
}

}
