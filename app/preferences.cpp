// Reads and writes the preferences record on the INI settings file, with each key's default, range and legacy name.
#include "app/preferences.h"

#include "app/patch_library.h"
#include "model/assets_directory.h"

#include <QCoreApplication>
#include <QSettings>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {

// Has to match the name the patch library gives its first set, because it is both the default of
// each port and the stored value's fallback.
const QString generalMidi = QStringLiteral("General MIDI");

// Legacy keys whose meaning moved elsewhere or was dropped; a save removes them.
const char* const legacyKeys[] = {
    "MacAudio/ClassicWindowsMidi",  "Startup/ShowSplash",         "Tools/EnableChordfinder",
    "View/AlwaysConcertPitch",      "PianoRoll/KeyStripeContrast", "PianoRoll/ScaleStripeContrast",
};

// An empty suffix gives the key of the family itself; "Size", "Bold" and the others are appended
// to it. The view's length is passed along because a string_view need not end in a null character.
QString fontKey(std::size_t role, const char* suffix)
{
    const std::string_view key = tesk::fonts::descriptions[role].key;
    return QStringLiteral("Fonts/") + QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())) +
           QLatin1String(suffix);
}

// A stored text that is no whole number reads as 0; numbers beyond int are kept wide so clamping sees their side.
long long readNumber(const QSettings& settings, const QString& key, long long fallback)
{
    const QVariant value = settings.value(key);
    // Only a missing key takes the fallback. A key that is present but holds "abc" or "3.5" gives
    // 0, which the caller then brings into its range.
    if (!value.isValid())
        return fallback;
    bool ok = false;
    const long long number = value.toLongLong(&ok);
    return ok ? number : 0;
}

int readClamped(const QSettings& settings, const QString& key, int fallback, int low, int high)
{
    // Clamping in long long before the cast keeps the side of huge numbers: 99999999999 for the
    // undo cache becomes 2048. Unreadable text counts as 0, so it ends at the nearest bound, here
    // 1, and not at the default of 256.
    return static_cast<int>(std::clamp<long long>(readNumber(settings, key, fallback), low, high));
}

bool readBool(const QSettings& settings, const QString& key, bool fallback)
{
    const QVariant value = settings.value(key);
    // QVariant turns text into false only when it is empty, "0" or "false" in any letter case;
    // other text such as "no" reads as true.
    return value.isValid() ? value.toBool() : fallback;
}

QString readText(const QSettings& settings, const QString& key, const QString& fallback = QString())
{
    const QVariant value = settings.value(key);
    // A key stored with an empty value gives empty text and not the fallback, so a deliberately
    // emptied setting survives a reload.
    return value.isValid() ? value.toString() : fallback;
}

// Missing or unparsable texts give `fallback`, which is an invalid colour for the font roles.
QColor readColor(const QSettings& settings, const QString& key, const QColor& fallback)
{
    const QColor color = QColor::fromString(readText(settings, key));
    return color.isValid() ? color : fallback;
}

QString readChoice(const QSettings& settings, const QString& key, const QString& fallback,
                   std::initializer_list<const char*> allowed)
{
    // The comparison is exact, letter case included: "dark" is not "Dark" and yields the fallback.
    const QString text = readText(settings, key, fallback);
    for (const char* choice : allowed)
        if (text == QLatin1String(choice))
            return text;
    return fallback;
}

QString colorName(const QColor& color)
{
    // An invalid colour is stored as empty text, which readColor turns back into its fallback, so
    // an unset font colour survives saving and loading. The "#rrggbb" form carries no
    // transparency.
    return color.isValid() ? color.name(QColor::HexRgb) : QString();
}

// Each wheel combination drives at most one piano-roll action: a later binding that repeats an earlier one takes
// the lowest combination still free.
void makeWheelBindingsDistinct(Preferences& preferences)
{
    // The order is the priority: the first binding keeps its value, and later ones give way.
    int* bindings[] = {&preferences.horizontalWheel, &preferences.verticalWheel, &preferences.horizontalScroll,
                       &preferences.verticalScroll};
    bool taken[4] = {false, false, false, false};
    for (int* binding : bindings) {
        // Values must already lie in 0 to 3, as they index the array. Stored 1, 1, 2, 0 becomes 1,
        // 0, 2, 3: the second takes the free 0, which then pushes the last one to 3. Four bindings
        // share four slots, so a free one is always found.
        if (taken[*binding])
            *binding = static_cast<int>(std::find(std::begin(taken), std::end(taken), false) - std::begin(taken));
        taken[*binding] = true;
    }
}

// The zoom box offers multiples of ten from 50 to 300.
int snapZoom(long long stored)
{
    // Halves round away from zero: 84 gives 80 and 85 gives 90. Results below 50 are raised to 50
    // and those above 300 lowered to 300, so 305 ends at 300.
    const long long tens = std::llround(static_cast<double>(stored) / 10.0);
    if (tens < 5)
        return 50;
    return static_cast<int>(std::min<long long>(tens * 10, 300));
}

}

Preferences::Preferences()
    : fonts(tesk::fonts::factoryFontSet())
{
    // The array's strings start out empty, so the default name is filled in here and not in the
    // class.
    patchSets.fill(generalMidi);
}

Preferences Preferences::load(const QString& iniPath)
{
    // The program's folder is known only once the application object exists, so this overload must
    // not be called before that.
    return load(iniPath, tesk::assetsDirectoryFor(QCoreApplication::applicationDirPath(), true));
}

Preferences Preferences::load(const QString& iniPath, const QString& assetsDir)
{
    // Starting from the factory record lets most reads below pass the member itself as the
    // fallback for a missing key.
    Preferences p;
    const QSettings s(iniPath, QSettings::IniFormat);

    for (std::size_t role = 0; role < p.fonts.entries.size(); ++role) {
        tesk::fonts::FontChoice& font = p.fonts.entries[role];
        // Family, size and colour do not keep the factory entry when their key is missing: they
        // become empty, 0 and an invalid colour. Bold and italic do keep it.
        font.family = readText(s, fontKey(role, ""));
        font.size = readClamped(s, fontKey(role, "Size"), 0, 0, 72);
        font.bold = readClamped(s, fontKey(role, "Bold"), font.bold, -1, 1);
        font.italic = readClamped(s, fontKey(role, "Italic"), font.italic, -1, 1);
        font.color = readColor(s, fontKey(role, "Color"), QColor());
    }

    p.undoCacheMiB = readClamped(s, QStringLiteral("Editor/UndoCacheMiB"), p.undoCacheMiB, 1, 2048);
    p.midiInputEnabled = readBool(s, QStringLiteral("MIDIInput/Enabled"), p.midiInputEnabled);
    p.midiInputDevice = readText(s, QStringLiteral("MIDIInput/Device"));
    p.midiInputSensitivity = readClamped(s, QStringLiteral("MIDIInput/Sensitivity"), p.midiInputSensitivity, 0, 300);
    p.midiInputChannels = readClamped(s, QStringLiteral("MIDIInput/Channels"), p.midiInputChannels, 0, 2);
    p.reopenLastFile = readBool(s, QStringLiteral("Startup/ReopenLastFile"), p.reopenLastFile);
    p.checkUpdates = readBool(s, QStringLiteral("Startup/CheckUpdates"), p.checkUpdates);
    p.lastFile = readText(s, QStringLiteral("Startup/LastFile"));
    p.followPlayback = readBool(s, QStringLiteral("Playback/Follow"), p.followPlayback);
    p.screenScroll = readBool(s, QStringLiteral("Playback/ScreenScroll"), p.screenScroll);
    p.previewNotes = readBool(s, QStringLiteral("Playback/Preview"), p.previewNotes);
    p.outputDevice = readText(s, QStringLiteral("Playback/Device"));

    {
        // Building the library reads the patch files from disk on each load; the block releases it
        // as soon as the four names are checked. A stored name whose set no longer exists becomes
        // General MIDI, and the next save writes that.
        const tesk::PatchLibrary library(assetsDir, iniPath);
        for (std::size_t port = 0; port < p.patchSets.size(); ++port)
            p.patchSets[port] = library.resolveSetName(
                readText(s, QStringLiteral("Playback/Patch%1").arg(port + 1), generalMidi));
    }

    // Port 1 has its device under "Playback/Device" without a number, so index 0 here is port 2
    // and reads "Playback/Device2". The delays below cover all four ports, so their index 0 reads
    // "Playback/Delay1".
    for (std::size_t i = 0; i < p.outputDevices.size(); ++i)
        p.outputDevices[i] = readText(s, QStringLiteral("Playback/Device%1").arg(i + 2));
    for (std::size_t i = 0; i < p.outputDelays.size(); ++i)
        p.outputDelays[i] = readClamped(s, QStringLiteral("Playback/Delay%1").arg(i + 1), 0, -500, 500);

    p.layout = readChoice(s, QStringLiteral("View/Layout"), p.layout,
                          {"Page", "Parchment", "Vertical", "Horizontal", "PianoRoll"});
    p.appearance = readChoice(s, QStringLiteral("View/Appearance"), p.appearance, {"Light", "Dark", "System"});

    p.pianoRollHorizontalZoom = readClamped(s, QStringLiteral("PianoRoll/HorizontalZoom"), 100, 25, 400);
    p.pianoRollVerticalZoom = readClamped(s, QStringLiteral("PianoRoll/VerticalZoom"), 100, 50, 250);
    p.alternateTrackOpacity = readClamped(s, QStringLiteral("PianoRoll/AlternateTrackOpacity"), 15, 0, 100);
    // The older contrast value serves only as the fallback of the newer opacity key: a file with
    // just KeyStripeContrast=40 gives an opacity of 40, while a stored opacity wins over it. The
    // scale stripes work the same way.
    const int keyStripeLegacy = readClamped(s, QStringLiteral("PianoRoll/KeyStripeContrast"), 15, 0, 100);
    p.keyStripeOpacity = readClamped(s, QStringLiteral("PianoRoll/KeyStripeOpacity"), keyStripeLegacy, 0, 100);
    const int scaleStripeLegacy = readClamped(s, QStringLiteral("PianoRoll/ScaleStripeContrast"), 25, 0, 100);
    p.scaleStripeOpacity = readClamped(s, QStringLiteral("PianoRoll/ScaleStripeOpacity"), scaleStripeLegacy, 0, 100);
    p.keyStripeColor = readColor(s, QStringLiteral("PianoRoll/KeyStripeColor"), p.keyStripeColor);
    p.scaleStripeColor = readColor(s, QStringLiteral("PianoRoll/ScaleStripeColor"), p.scaleStripeColor);
    // The range 0 to 3 is needed by makeWheelBindingsDistinct, which uses these four values as
    // array indexes.
    p.horizontalWheel = readClamped(s, QStringLiteral("PianoRoll/HorizontalWheel"), p.horizontalWheel, 0, 3);
    p.verticalWheel = readClamped(s, QStringLiteral("PianoRoll/VerticalWheel"), p.verticalWheel, 0, 3);
    p.horizontalScroll = readClamped(s, QStringLiteral("PianoRoll/HorizontalScroll"), p.horizontalScroll, 0, 3);
    p.verticalScroll = readClamped(s, QStringLiteral("PianoRoll/VerticalScroll"), p.verticalScroll, 0, 3);
    p.invertHorizontalScroll = readBool(s, QStringLiteral("PianoRoll/InvertHorizontalScroll"), false);
    p.invertVerticalScroll = readBool(s, QStringLiteral("PianoRoll/InvertVerticalScroll"), false);
    p.invertHorizontalZoom = readBool(s, QStringLiteral("PianoRoll/InvertHorizontalZoom"), false);
    p.invertVerticalZoom = readBool(s, QStringLiteral("PianoRoll/InvertVerticalZoom"), false);
    // Runs after all four reads, since a default can also collide with a stored value: with only
    // HorizontalWheel=0 in the file, verticalScroll's default 0 is taken and moves to 1.
    makeWheelBindingsDistinct(p);

    // The number is passed on unclamped because snapZoom applies both the rounding and the limits.
    p.zoom = snapZoom(readNumber(s, QStringLiteral("View/Zoom"), p.zoom));
    p.noteSpacing = readClamped(s, QStringLiteral("View/NoteSpacing"), p.noteSpacing, 50, 200);
    p.progressiveScaling = readClamped(s, QStringLiteral("View/ProgressiveScaling"), p.progressiveScaling, 0, 300);
    p.paperColor = readColor(s, QStringLiteral("View/PaperColor"), p.paperColor);
    p.textColor = readColor(s, QStringLiteral("View/TextColor"), p.textColor);
    p.staffColor = readColor(s, QStringLiteral("View/StaffColor"), p.staffColor);
    p.playheadThickness = readClamped(s, QStringLiteral("View/PlayheadThickness"), p.playheadThickness, 1, 5);
    p.playheadColor = readColor(s, QStringLiteral("View/PlayheadColor"), p.playheadColor);

    // Tablature and notation are never both hidden.
    p.hideStandardNotation = readBool(s, QStringLiteral("View/HideStandardNotation"), false);
    // When the file asks to hide both, notation stays hidden and the tablature is shown.
    p.hideTab = p.hideStandardNotation ? false : readBool(s, QStringLiteral("View/HideTab"), false);

    p.automaticBackup = readBool(s, QStringLiteral("Files/AutomaticBackup"), p.automaticBackup);
    p.autoMultitrack = readBool(s, QStringLiteral("View/AutoMultitrack"), p.autoMultitrack);
    p.showHorizontalSidebar = readBool(s, QStringLiteral("View/ShowHorizontalSidebar"), p.showHorizontalSidebar);

    // The older switch matters only while ScoreTranspositionMode is missing. Once a mode is stored
    // it decides alone, and any text other than "Fixed" means automatic.
    const bool concertPitch = readBool(s, QStringLiteral("View/AlwaysConcertPitch"), false);
    p.fixedTransposition = readText(s, QStringLiteral("View/ScoreTranspositionMode"),
                                    concertPitch ? QStringLiteral("Fixed") : QStringLiteral("Automatic")) ==
                           QLatin1String("Fixed");
    p.transpositionSemitones = readClamped(s, QStringLiteral("View/ScoreTranspositionSemitones"), 0, -6, 6);
    p.showDynamics = readBool(s, QStringLiteral("View/ShowDynamics"), p.showDynamics);

    // These keys count from 0, unlike the port keys, which count from 1. Velocity starts at 1
    // because a MIDI note-on with velocity 0 acts as a note-off.
    for (std::size_t i = 0; i < 2; ++i) {
        p.metronomeNotes[i] = readClamped(s, QStringLiteral("Metronome/Note%1").arg(i), p.metronomeNotes[i], 0, 127);
        p.metronomeVelocities[i] =
            readClamped(s, QStringLiteral("Metronome/Velocity%1").arg(i), p.metronomeVelocities[i], 1, 127);
    }

    const long long iconSize = readNumber(s, QStringLiteral("View/IconSize"), p.iconSize);
    // Only three sizes are accepted, and others are not moved to the nearest one: 24 becomes 20,
    // not 25.
    p.iconSize = (iconSize == 16 || iconSize == 20 || iconSize == 25) ? static_cast<int>(iconSize) : 20;
    p.timelineSize = readClamped(s, QStringLiteral("View/TimelineSize"), p.timelineSize, 0, 2);
    return p;
}

void Preferences::saveLastFile(const QString& iniPath, const QString& path)
{
    // The temporary settings object writes its change when it is destroyed at the end of the
    // statement. A failed write is not reported to the caller.
    QSettings(iniPath, QSettings::IniFormat).setValue(QStringLiteral("Startup/LastFile"), path);
}

// Members are written as they stand, with no range checks or repairs; those happen in load. Each
// key must be spelled as load reads it, or the value silently returns to its default.
bool Preferences::save(const QString& iniPath) const
{
    QSettings s(iniPath, QSettings::IniFormat);

    for (std::size_t role = 0; role < fonts.entries.size(); ++role) {
        const tesk::fonts::FontChoice& font = fonts.entries[role];
        s.setValue(fontKey(role, ""), font.family);
        s.setValue(fontKey(role, "Size"), font.size);
        // Bold and italic are stored as numbers from -1 to 1, not as true or false, and load reads
        // them back with that range.
        s.setValue(fontKey(role, "Bold"), font.bold);
        s.setValue(fontKey(role, "Italic"), font.italic);
        s.setValue(fontKey(role, "Color"), colorName(font.color));
    }

    s.setValue(QStringLiteral("Editor/UndoCacheMiB"), undoCacheMiB);
    s.setValue(QStringLiteral("MIDIInput/Enabled"), midiInputEnabled);
    s.setValue(QStringLiteral("MIDIInput/Device"), midiInputDevice);
    s.setValue(QStringLiteral("MIDIInput/Sensitivity"), midiInputSensitivity);
    s.setValue(QStringLiteral("MIDIInput/Channels"), midiInputChannels);
    s.setValue(QStringLiteral("Startup/ReopenLastFile"), reopenLastFile);
    s.setValue(QStringLiteral("Startup/CheckUpdates"), checkUpdates);
    s.setValue(QStringLiteral("Startup/LastFile"), lastFile);

    s.setValue(QStringLiteral("Playback/Follow"), followPlayback);
    s.setValue(QStringLiteral("Playback/ScreenScroll"), screenScroll);
    s.setValue(QStringLiteral("Playback/Preview"), previewNotes);
    s.setValue(QStringLiteral("Playback/Device"), outputDevice);
    // The numbering must mirror load: sets and delays start at 1, the additional devices at 2.
    for (std::size_t i = 0; i < patchSets.size(); ++i)
        s.setValue(QStringLiteral("Playback/Patch%1").arg(i + 1), patchSets[i]);
    for (std::size_t i = 0; i < outputDevices.size(); ++i)
        s.setValue(QStringLiteral("Playback/Device%1").arg(i + 2), outputDevices[i]);
    for (std::size_t i = 0; i < outputDelays.size(); ++i)
        s.setValue(QStringLiteral("Playback/Delay%1").arg(i + 1), outputDelays[i]);

    s.setValue(QStringLiteral("View/HideStandardNotation"), hideStandardNotation);
    s.setValue(QStringLiteral("View/HideTab"), hideTab);
    s.setValue(QStringLiteral("Files/AutomaticBackup"), automaticBackup);
    s.setValue(QStringLiteral("View/AutoMultitrack"), autoMultitrack);
    s.setValue(QStringLiteral("View/ShowDynamics"), showDynamics);
    s.setValue(QStringLiteral("View/ShowHorizontalSidebar"), showHorizontalSidebar);
    // Stored as a word, since load compares the text with "Fixed"; a boolean here would always
    // read back as automatic.
    s.setValue(QStringLiteral("View/ScoreTranspositionMode"),
               fixedTransposition ? QStringLiteral("Fixed") : QStringLiteral("Automatic"));
    s.setValue(QStringLiteral("View/ScoreTranspositionSemitones"), transpositionSemitones);

    for (std::size_t i = 0; i < 2; ++i) {
        s.setValue(QStringLiteral("Metronome/Note%1").arg(i), metronomeNotes[i]);
        s.setValue(QStringLiteral("Metronome/Velocity%1").arg(i), metronomeVelocities[i]);
    }

    s.setValue(QStringLiteral("PianoRoll/HorizontalZoom"), pianoRollHorizontalZoom);
    s.setValue(QStringLiteral("PianoRoll/VerticalZoom"), pianoRollVerticalZoom);
    s.setValue(QStringLiteral("PianoRoll/AlternateTrackOpacity"), alternateTrackOpacity);
    s.setValue(QStringLiteral("PianoRoll/KeyStripeOpacity"), keyStripeOpacity);
    s.setValue(QStringLiteral("PianoRoll/ScaleStripeOpacity"), scaleStripeOpacity);
    // Colours go through colorName so that the file holds readable text, which readColor can
    // parse, and not a serialized QColor.
    s.setValue(QStringLiteral("PianoRoll/KeyStripeColor"), colorName(keyStripeColor));
    s.setValue(QStringLiteral("PianoRoll/ScaleStripeColor"), colorName(scaleStripeColor));
    s.setValue(QStringLiteral("PianoRoll/HorizontalWheel"), horizontalWheel);
    s.setValue(QStringLiteral("PianoRoll/VerticalWheel"), verticalWheel);
    s.setValue(QStringLiteral("PianoRoll/HorizontalScroll"), horizontalScroll);
    s.setValue(QStringLiteral("PianoRoll/VerticalScroll"), verticalScroll);
    s.setValue(QStringLiteral("PianoRoll/InvertHorizontalScroll"), invertHorizontalScroll);
    s.setValue(QStringLiteral("PianoRoll/InvertVerticalScroll"), invertVerticalScroll);
    s.setValue(QStringLiteral("PianoRoll/InvertHorizontalZoom"), invertHorizontalZoom);
    s.setValue(QStringLiteral("PianoRoll/InvertVerticalZoom"), invertVerticalZoom);

    s.setValue(QStringLiteral("View/Layout"), layout);
    s.setValue(QStringLiteral("View/Appearance"), appearance);
    // Load rounds this to a multiple of ten again, so a record holding 95 comes back as 100.
    s.setValue(QStringLiteral("View/Zoom"), zoom);
    s.setValue(QStringLiteral("View/NoteSpacing"), noteSpacing);
    s.setValue(QStringLiteral("View/ProgressiveScaling"), progressiveScaling);
    s.setValue(QStringLiteral("View/PaperColor"), colorName(paperColor));
    s.setValue(QStringLiteral("View/TextColor"), colorName(textColor));
    s.setValue(QStringLiteral("View/StaffColor"), colorName(staffColor));
    s.setValue(QStringLiteral("View/PlayheadColor"), colorName(playheadColor));
    s.setValue(QStringLiteral("View/PlayheadThickness"), playheadThickness);
    s.setValue(QStringLiteral("View/IconSize"), iconSize);
    s.setValue(QStringLiteral("View/TimelineSize"), timelineSize);

    // Load still uses both contrast keys and AlwaysConcertPitch as fallbacks. What it took from
    // them has been written under the newer keys above, so removing them loses nothing from a
    // loaded record.
    for (const char* key : legacyKeys)
        s.remove(QLatin1String(key));

    // setValue changes only memory, so the status says nothing about the disk until sync has tried
    // to write.
    s.sync();
    return s.status() == QSettings::NoError;
}
