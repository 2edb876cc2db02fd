/*
 * Loads and saves the global MIDI export choices as keys of an INI file at a path the caller
 * gives. Both functions open their own QSettings on that path, and they share nothing but the key
 * names, so a key renamed in one must be renamed in the other or the stored choice is lost.
 */
#include "formats/midi/export_options.h"

#include <QSettings>

namespace tesk::midiExport {

// The fallbacks here repeat the initializers of Options, so change both together. The drum map
// name is returned as stored, without checking that such a file exists.
Options readOptions(const QString& settingsPath)
{
    const QSettings settings(settingsPath, QSettings::IniFormat);
    Options options;
    options.drumMap = settings.value(QStringLiteral("MidiExport/DrumMap"), QString()).toString();
    options.splitUnmapped = settings.value(QStringLiteral("MidiExport/SplitUnmapped"), false).toBool();
    options.alwaysCleanCC = settings.value(QStringLiteral("MidiExport/AlwaysCleanCC"), false).toBool();
    options.alwaysShreddage = settings.value(QStringLiteral("MidiExport/AlwaysShreddage"), false).toBool();
    options.alwaysSplitProgramChanges =
        settings.value(QStringLiteral("MidiExport/AlwaysSplitProgramChanges"), false).toBool();
    options.includeMarkers = settings.value(QStringLiteral("MidiExport/IncludeMarkers"), true).toBool();
    return options;
}

void storeOptions(const QString& settingsPath, const Options& options)
{
    // QSettings writes pending changes when it is destroyed, so the values reach the file by the
    // time this function returns, and write errors are not reported. Other keys in the file are
    // left alone.
    QSettings settings(settingsPath, QSettings::IniFormat);
    settings.setValue(QStringLiteral("MidiExport/DrumMap"), options.drumMap);
    settings.setValue(QStringLiteral("MidiExport/SplitUnmapped"), options.splitUnmapped);
    settings.setValue(QStringLiteral("MidiExport/AlwaysCleanCC"), options.alwaysCleanCC);
    settings.setValue(QStringLiteral("MidiExport/AlwaysShreddage"), options.alwaysShreddage);
    settings.setValue(QStringLiteral("MidiExport/AlwaysSplitProgramChanges"), options.alwaysSplitProgramChanges);
    settings.setValue(QStringLiteral("MidiExport/IncludeMarkers"), options.includeMarkers);
}

}
