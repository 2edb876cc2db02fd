/*
 * Picks a display name for a track from its instrument number, with the patch list read from the
 * assets folder as the lookup table.
 */
#include "online/songsterr_instruments.h"

#include <QFile>

#include "model/assets_directory.h"
#include "online/songsterr_members.h"

namespace songsterrNative {

QString instrumentName(const tesk::Json& track)
{
    // Read once, on the first call; a failed read leaves the list empty for the rest of the run,
    // and programs then show as numbers.
    static const QStringList generalMidi = generalMidiNames();
    const int id = number(track, "instrumentId", 24);
    if (id == 1024)
        return QStringLiteral("Drums");
    if (id >= 0 && id < generalMidi.size() && !generalMidi.at(id).isEmpty())
        return generalMidi.at(id);
    // Widened before adding 1, so the largest int does not overflow.
    return QStringLiteral("Program %1").arg(qint64(id) + 1);
}

QStringList generalMidiNames()
{
    QFile file(tesk::applicationAssetsDirectory() + QStringLiteral("gpp/General MIDI.gpp"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The file is 128 short lines; anything far larger is not the patch list.
    const QByteArray bytes = file.read(1 << 20);
    QStringList names = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (QString& name : names)
        name = name.trimmed();
    return names;
}

}
