/*
 * Checks how Preferences travel to and from an INI file. One table pairs settings keys with a
 * getter, a setter, a factory value and a second legal value; the factory and round-trip tests
 * walk the whole table, while the clamping and legacy tests look up a single row by its key. The
 * fixture supplies a temporary folder, into which tests write an INI file through QSettings before
 * handing its path to Preferences::load. Saved files are read back through a separate QSettings
 * object, so a mistake shared by load and save still shows.
 */
#include "app/preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// One field of the record: its settings key, factory value and a legal other value for the round trip.
struct Field {
    // The full QSettings key with its group, such as View/Zoom. field() returns the first row that
    // matches, so a key must not appear twice.
    QString key;
    // Getter and setter pass values as QVariant so that fields of different types fit in one
    // table.
    std::function<QVariant(const Preferences&)> get;
    std::function<void(Preferences&, const QVariant&)> set;
    QVariant factory;
    QVariant changed;
};

// T is deduced from the member pointer, which both lambdas capture by value. The setter converts
// with value<T>(), so the QVariants given here must hold something convertible to the field's
// type.
template <class T>
Field member(const char* key, T Preferences::*m, const QVariant& factory, const QVariant& changed)
{
    return {QString::fromLatin1(key), [m](const Preferences& p) { return QVariant::fromValue(p.*m); },
            [m](Preferences& p, const QVariant& v) { p.*m = v.value<T>(); }, factory, changed};
}

// Does the same as member() for a single slot of an array field. The index is not checked, so i
// must be below N.
template <class T, std::size_t N>
Field element(const QString& key, std::array<T, N> Preferences::*m, std::size_t i, const QVariant& factory,
              const QVariant& changed)
{
    return {key, [m, i](const Preferences& p) { return QVariant::fromValue((p.*m)[i]); },
            [m, i](Preferences& p, const QVariant& v) { (p.*m)[i] = v.value<T>(); }, factory, changed};
}

// Every role's five font keys, with the factory bold and italic of the role.
void addFontFields(std::vector<Field>& fields)
{
    // The row number also indexes fonts.entries, so this list has to stay in the order of the
    // entries.
    const struct {
        const char* key;
        int bold;
        int italic;
    } roles[] = {
        {"Title", 0, 0},   {"Subtitle", 0, 0}, {"Headings", 0, 0}, {"Credits", 0, 0},
        {"Lyrics", 0, 0},  {"BeatText", 0, 0}, {"Markers", 1, 0},  {"ScoreText", -1, -1},
    };
    // Steps 0 to 1, 1 to -1 and -1 to 0, so the changed value differs from the factory one for
    // each role: ScoreText starts at -1 and gets 0.
    auto other = [](int choice) { return choice == 0 ? 1 : choice == 1 ? -1 : 0; };
    // The lambdas capture r by value and so keep their own role after the loop has moved on.
    for (std::size_t r = 0; r < std::size(roles); ++r) {
        const QString key = QStringLiteral("Fonts/") + QLatin1String(roles[r].key);
        // Makes the changed values differ between roles, so that mixed-up entries are noticed:
        // role 0 gets size 10 and red 0, role 7 gets size 17 and red 70.
        const int size = static_cast<int>(r);
        fields.push_back({key, [r](const Preferences& p) { return QVariant(p.fonts.entries[r].family); },
                          [r](Preferences& p, const QVariant& v) { p.fonts.entries[r].family = v.toString(); },
                          QString(), QStringLiteral("Liberation Serif %1").arg(size)});
        fields.push_back({key + "Size", [r](const Preferences& p) { return QVariant(p.fonts.entries[r].size); },
                          [r](Preferences& p, const QVariant& v) { p.fonts.entries[r].size = v.toInt(); }, 0,
                          10 + size});
        fields.push_back({key + "Bold", [r](const Preferences& p) { return QVariant(p.fonts.entries[r].bold); },
                          [r](Preferences& p, const QVariant& v) { p.fonts.entries[r].bold = v.toInt(); },
                          roles[r].bold, other(roles[r].bold)});
        fields.push_back({key + "Italic", [r](const Preferences& p) { return QVariant(p.fonts.entries[r].italic); },
                          [r](Preferences& p, const QVariant& v) { p.fonts.entries[r].italic = v.toInt(); },
                          roles[r].italic, other(roles[r].italic)});
        // The factory colour is an invalid QColor, meaning that no colour is set; it is not the
        // same as black.
        fields.push_back({key + "Color",
                          [r](const Preferences& p) { return QVariant::fromValue(p.fonts.entries[r].color); },
                          [r](Preferences& p, const QVariant& v) { p.fonts.entries[r].color = v.value<QColor>(); },
                          QColor(), QColor(10 * size, 20, 30)});
    }
}

const std::vector<Field>& fields()
{
    // Built once, on the first call, by a lambda that is run on the spot. The table lives until
    // the program ends, so references handed out by field() stay valid.
    static const std::vector<Field> table = [] {
        std::vector<Field> f;
        addFontFields(f);
        using P = Preferences;
        const QString gm = QStringLiteral("General MIDI");
        // In these rows the factory value comes first and the changed value second. The changed
        // values are all set in one record and saved together, so they must be legal in
        // combination and must survive the clamping done on load.
        f.push_back(member("View/PlayheadThickness", &P::playheadThickness, 1, 3));
        f.push_back(member("Startup/ReopenLastFile", &P::reopenLastFile, false, true));
        f.push_back(member("Startup/CheckUpdates", &P::checkUpdates, true, false));
        f.push_back(member("Playback/Follow", &P::followPlayback, true, false));
        f.push_back(member("Playback/ScreenScroll", &P::screenScroll, true, false));
        f.push_back(member("Playback/Preview", &P::previewNotes, true, false));
        f.push_back(member("View/Appearance", &P::appearance, "System", "Dark"));
        f.push_back(member("View/Layout", &P::layout, "Page", "PianoRoll"));
        f.push_back(member("Playback/Device", &P::outputDevice, QString(), "@none"));
        // The comma, the spaces and the non-ASCII letter need quoting or escaping in an INI file;
        // an unquoted comma would come back as a list of strings.
        f.push_back(member("Startup/LastFile", &P::lastFile, QString(), "/scores/Sch\u00f6n, op. 2.gp5"));
        f.push_back(member("MIDIInput/Device", &P::midiInputDevice, QString(), "Keys: port 1"));
        f.push_back(member("View/PaperColor", &P::paperColor, QColor(0xff, 0xff, 0xff), QColor(0xfa, 0xf0, 0xe6)));
        f.push_back(member("View/TextColor", &P::textColor, QColor(0, 0, 0), QColor(0x20, 0x20, 0x30)));
        // The changed colour consists of hexadecimal letters alone, which lets the round-trip test
        // check that they are saved in lower case.
        f.push_back(member("View/StaffColor", &P::staffColor, QColor(0x80, 0x80, 0x80), QColor(0xab, 0xcd, 0xef)));
        f.push_back(member("View/PlayheadColor", &P::playheadColor, QColor(0, 0xb4, 0), QColor(0xff, 0, 0)));
        f.push_back(member("MIDIInput/Enabled", &P::midiInputEnabled, false, true));
        f.push_back(member("MIDIInput/Sensitivity", &P::midiInputSensitivity, 50, 120));
        f.push_back(member("MIDIInput/Channels", &P::midiInputChannels, 2, 0));
        // Keys count from 1 and slots from 0, so slot 0 is Playback/Patch1. "Drums" survives
        // loading because SetUp() writes a patch file of that name; an unknown name would load as
        // General MIDI.
        for (std::size_t i = 0; i < 4; ++i)
            f.push_back(element(QStringLiteral("Playback/Patch%1").arg(i + 1), &P::patchSets, i, gm, "Drums"));
        // Numbering starts at 2 because Playback/Device, without a number, belongs to the separate
        // outputDevice field. Slot 0 is therefore Playback/Device2.
        for (std::size_t i = 0; i < 3; ++i)
            f.push_back(element(QStringLiteral("Playback/Device%1").arg(i + 2), &P::outputDevices, i, QString(),
                                QStringLiteral("Synth %1").arg(i)));
        // Gives -150, -50, 50 and 150: both signs, all different and inside the accepted -500 to
        // 500.
        for (std::size_t i = 0; i < 4; ++i)
            f.push_back(element(QStringLiteral("Playback/Delay%1").arg(i + 1), &P::outputDelays, i, 0,
                                static_cast<int>(i) * 100 - 150));
        f.push_back(member("Files/AutomaticBackup", &P::automaticBackup, false, true));
        f.push_back(member("View/AutoMultitrack", &P::autoMultitrack, false, true));
        f.push_back(member("View/ShowHorizontalSidebar", &P::showHorizontalSidebar, true, false));
        f.push_back(member("View/ShowDynamics", &P::showDynamics, false, true));
        // A bool in the record but a word in the file: true is saved as "Fixed" and false as
        // "Automatic".
        f.push_back(member("View/ScoreTranspositionMode", &P::fixedTransposition, false, true));
        f.push_back(member("View/HideStandardNotation", &P::hideStandardNotation, false, true));
        // The changed value has to stay false. The row above hides standard notation, and load
        // does not let both be hidden, so true would come back as false.
        f.push_back(member("View/HideTab", &P::hideTab, false, false));
        f.push_back(member("View/ScoreTranspositionSemitones", &P::transpositionSemitones, 0, -5));
        f.push_back(element(QStringLiteral("Metronome/Note0"), &P::metronomeNotes, 0, 37, 76));
        f.push_back(element(QStringLiteral("Metronome/Note1"), &P::metronomeNotes, 1, 37, 77));
        f.push_back(element(QStringLiteral("Metronome/Velocity0"), &P::metronomeVelocities, 0, 127, 100));
        f.push_back(element(QStringLiteral("Metronome/Velocity1"), &P::metronomeVelocities, 1, 90, 60));
        // The changed zoom is a multiple of ten because load rounds to tens; 175 would not come
        // back unchanged.
        f.push_back(member("View/Zoom", &P::zoom, 100, 170));
        f.push_back(member("View/NoteSpacing", &P::noteSpacing, 100, 140));
        f.push_back(member("View/ProgressiveScaling", &P::progressiveScaling, 100, 0));
        // Load accepts certain sizes and replaces others with 20, as it does with 18, so the
        // changed value must be an accepted one.
        f.push_back(member("View/IconSize", &P::iconSize, 20, 25));
        f.push_back(member("View/TimelineSize", &P::timelineSize, 1, 2));
        f.push_back(member("Editor/UndoCacheMiB", &P::undoCacheMiB, 256, 64));
        // 25 here and 250 in the next row are the ends of their ranges, which shows that a limit
        // itself is kept.
        f.push_back(member("PianoRoll/HorizontalZoom", &P::pianoRollHorizontalZoom, 100, 25));
        f.push_back(member("PianoRoll/VerticalZoom", &P::pianoRollVerticalZoom, 100, 250));
        f.push_back(member("PianoRoll/AlternateTrackOpacity", &P::alternateTrackOpacity, 15, 40));
        f.push_back(member("PianoRoll/KeyStripeOpacity", &P::keyStripeOpacity, 15, 33));
        f.push_back(member("PianoRoll/ScaleStripeOpacity", &P::scaleStripeOpacity, 25, 66));
        f.push_back(member("PianoRoll/KeyStripeColor", &P::keyStripeColor, QColor(0, 0, 0), QColor(1, 2, 3)));
        f.push_back(member("PianoRoll/ScaleStripeColor", &P::scaleStripeColor, QColor(0, 0x55, 0xff),
                           QColor(4, 5, 6)));
        // The four bindings must differ from one another within the factory values (1, 3, 2, 0)
        // and within the changed values (0, 1, 3, 2), since load replaces duplicates.
        f.push_back(member("PianoRoll/HorizontalWheel", &P::horizontalWheel, 1, 0));
        f.push_back(member("PianoRoll/VerticalWheel", &P::verticalWheel, 3, 1));
        f.push_back(member("PianoRoll/HorizontalScroll", &P::horizontalScroll, 2, 3));
        f.push_back(member("PianoRoll/VerticalScroll", &P::verticalScroll, 0, 2));
        f.push_back(member("PianoRoll/InvertHorizontalScroll", &P::invertHorizontalScroll, false, true));
        f.push_back(member("PianoRoll/InvertVerticalScroll", &P::invertVerticalScroll, false, true));
        f.push_back(member("PianoRoll/InvertHorizontalZoom", &P::invertHorizontalZoom, false, true));
        f.push_back(member("PianoRoll/InvertVerticalZoom", &P::invertVerticalZoom, false, true));
        return f;
    }();
    return table;
}

// Finds a row by a linear search. An unknown key throws, so a misspelt key in a test case fails
// the test instead of passing unnoticed.
const Field& field(const QString& key)
{
    for (const Field& f : fields())
        if (f.key == key)
            return f;
    throw std::logic_error("no field for key " + key.toStdString());
}

// Turns a value into text, for readable failure messages and for comparing across types: an INI
// file gives back the string "40", which then equals the number 40.
std::string text(const QVariant& value)
{
    // name() gives an invalid colour the same text as black, "#000000", so invalid colours get a
    // text of their own.
    if (value.metaType().id() == QMetaType::QColor) {
        const QColor color = value.value<QColor>();
        return color.isValid() ? color.name().toStdString() : "invalid colour";
    }
    return value.toString().toStdString();
}

// A temporary configuration folder holding the settings files of one test and a user patch set "Drums".
class PreferencesFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes googletest skip the test body, which could do nothing useful
        // without the folder.
        ASSERT_TRUE(folder.isValid());
        // The patch folder sits beside the settings files, where load looks for user patch sets.
        QDir(folder.path()).mkpath(QStringLiteral("gpp"));
        QFile drums(folder.path() + QStringLiteral("/gpp/Drums.gpp"));
        ASSERT_TRUE(drums.open(QIODevice::WriteOnly));
        // Writes one name per line, "Drum 1" to "Drum 128". The file is flushed and closed when
        // drums goes out of scope, before the test body starts.
        for (int i = 1; i <= 128; ++i)
            drums.write("Drum " + QByteArray::number(i) + '\n');
    }

    // Only builds the path and creates nothing, so it also serves for files that are meant to be
    // missing.
    QString ini(const QString& name = QStringLiteral("TeskRivare.ini")) const { return folder.filePath(name); }

    // A settings file holding only the given keys.
    QString stored(const QString& name, const std::vector<std::pair<QString, QVariant>>& values) const
    {
        // An existing file would be added to rather than replaced, so callers that loop over cases
        // give each case its own file name.
        QSettings settings(ini(name), QSettings::IniFormat);
        for (const auto& [key, value] : values)
            settings.setValue(key, value);
        // Writes the values to disk now, so that the returned path can be loaded or read at once.
        settings.sync();
        return ini(name);
    }

    // Gives an invalid QVariant for an absent key, which tells it apart from a key with empty
    // text. Values from an INI file arrive as strings, not as numbers or bools.
    static QVariant raw(const QString& path, const QString& key)
    {
        return QSettings(path, QSettings::IniFormat).value(key);
    }

    // Googletest makes a new fixture for each test, so no test sees another's files; the folder is
    // deleted along with the fixture.
    QTemporaryDir folder;
};

TEST_F(PreferencesFile, MissingAndEmptyFilesGiveTheFactoryValues)
{
    // Opening for writing creates the file with no content, and the temporary QFile closes it at
    // the end of the statement.
    QFile(ini(QStringLiteral("empty.ini"))).open(QIODevice::WriteOnly);
    const Preferences constructed;
    const Preferences missing = Preferences::load(ini(QStringLiteral("missing.ini")));
    const Preferences empty = Preferences::load(ini(QStringLiteral("empty.ini")));
    for (const Field& f : fields()) {
        SCOPED_TRACE(f.key.toStdString());
        // The text comparison gives the clearer message; the QVariant comparison after it also
        // catches a difference that the text hides.
        EXPECT_EQ(text(f.get(constructed)), text(f.factory));
        EXPECT_EQ(f.get(constructed), f.factory);
        EXPECT_EQ(f.get(missing), f.factory);
        EXPECT_EQ(f.get(empty), f.factory);
    }
    EXPECT_FALSE(QFile::exists(ini(QStringLiteral("missing.ini")))) << "loading never writes the file";
}

TEST_F(PreferencesFile, EveryFieldRoundTripsUnderItsKey)
{
    // Sets all fields in one record and saves once, so a key used for two fields or a setter that
    // touches a neighbour shows up as a wrong value.
    Preferences changed;
    for (const Field& f : fields())
        f.set(changed, f.changed);
    ASSERT_TRUE(changed.save(ini()));

    const Preferences loaded = Preferences::load(ini());
    // Checks in passing that copying a record carries all the fields of the table.
    const Preferences copy = loaded;
    for (const Field& f : fields()) {
        SCOPED_TRACE(f.key.toStdString());
        const QVariant stored = raw(ini(), f.key);
        // This matters most for View/HideTab, whose changed value equals its factory value:
        // comparing values alone would not reveal that its key was never written.
        EXPECT_TRUE(stored.isValid()) << "saved under its key";
        EXPECT_EQ(text(f.get(loaded)), text(f.changed));
        EXPECT_EQ(f.get(copy), f.changed);
    }
    EXPECT_EQ(raw(ini(), QStringLiteral("View/StaffColor")).toString(), "#abcdef") << "lower-case hexadecimal";
    EXPECT_EQ(raw(ini(), QStringLiteral("View/ScoreTranspositionMode")).toString(), "Fixed");
}

// Numbers are clamped to their range, and text that is no number counts as 0 before that: "abc" as
// note spacing gives 50, the lower limit, not the factory 100. Zoom is also rounded to the nearest
// ten with halves going up, so 104 gives 100, 105 gives 110, and 44 becomes 40 and is then raised
// to 50. Words are matched with their case, so "dark" falls back to "System".
TEST_F(PreferencesFile, StoredValuesAreClampedAndCheckedOnLoad)
{
    const struct {
        const char* key;
        // Strings stand for text in the file. "5000000000" does not fit 32 bits yet is still
        // clamped to 2048, while the longer number does not fit 64 bits either, counts as
        // unreadable and gives 1.
        QVariant stored;
        // An unreadable colour falls back to the factory colour, which for a font is the invalid
        // colour. Named colours such as "red" are accepted.
        QVariant loaded;
    } cases[] = {
        {"Fonts/TitleSize", 100, 72},
        {"Fonts/TitleSize", -4, 0},
        {"Fonts/TitleSize", "big", 0},
        {"Fonts/TitleBold", 5, 1},
        {"Fonts/TitleBold", -3, -1},
        {"Fonts/CreditsItalic", 2, 1},
        {"Fonts/CreditsItalic", -9, -1},
        {"Fonts/TitleColor", "not a colour", QColor()},
        {"Fonts/LyricsColor", "#102030", QColor(0x10, 0x20, 0x30)},
        {"View/PlayheadThickness", 0, 1},
        {"View/PlayheadThickness", 9, 5},
        {"View/PlayheadThickness", "wide", 1},
        {"MIDIInput/Sensitivity", -1, 0},
        {"MIDIInput/Sensitivity", 301, 300},
        {"MIDIInput/Channels", -1, 0},
        {"MIDIInput/Channels", 3, 2},
        {"Playback/Delay1", -501, -500},
        {"Playback/Delay4", 900, 500},
        {"View/ScoreTranspositionSemitones", -7, -6},
        {"View/ScoreTranspositionSemitones", 7, 6},
        {"Metronome/Note0", -1, 0},
        {"Metronome/Note1", 128, 127},
        {"Metronome/Velocity0", 0, 1},
        {"Metronome/Velocity1", 200, 127},
        {"View/Zoom", 104, 100},
        {"View/Zoom", 105, 110},
        {"View/Zoom", 95, 100},
        {"View/Zoom", 44, 50},
        {"View/Zoom", 45, 50},
        {"View/Zoom", -44, 50},
        {"View/Zoom", 1000, 300},
        {"View/Zoom", "huge", 50},
        {"View/NoteSpacing", 49, 50},
        {"View/NoteSpacing", 201, 200},
        {"View/NoteSpacing", "abc", 50},
        {"View/ProgressiveScaling", -1, 0},
        {"View/ProgressiveScaling", 301, 300},
        {"View/IconSize", 18, 20},
        {"View/IconSize", 16, 16},
        {"View/IconSize", 25, 25},
        {"View/IconSize", 0, 20},
        {"View/TimelineSize", -1, 0},
        {"View/TimelineSize", 3, 2},
        {"Editor/UndoCacheMiB", 0, 1},
        {"Editor/UndoCacheMiB", 4096, 2048},
        {"Editor/UndoCacheMiB", "5000000000", 2048},
        {"Editor/UndoCacheMiB", "99999999999999999999999", 1},
        {"PianoRoll/HorizontalZoom", 24, 25},
        {"PianoRoll/HorizontalZoom", 401, 400},
        {"PianoRoll/VerticalZoom", 49, 50},
        {"PianoRoll/VerticalZoom", 251, 250},
        {"PianoRoll/AlternateTrackOpacity", -1, 0},
        {"PianoRoll/AlternateTrackOpacity", 101, 100},
        {"PianoRoll/KeyStripeOpacity", 101, 100},
        {"PianoRoll/ScaleStripeOpacity", -1, 0},
        {"PianoRoll/HorizontalWheel", 7, 3},
        {"PianoRoll/VerticalScroll", -2, 0},
        {"View/Layout", "page", "Page"},
        {"View/Layout", "Parchment", "Parchment"},
        {"View/Layout", "PianoRoll", "PianoRoll"},
        {"View/Layout", "", "Page"},
        {"View/Appearance", "dark", "System"},
        {"View/Appearance", "Light", "Light"},
        {"View/ScoreTranspositionMode", "fixed", false},
        {"View/ScoreTranspositionMode", "Fixed", true},
        {"View/PaperColor", "nonsense", QColor(0xff, 0xff, 0xff)},
        {"View/PaperColor", "", QColor(0xff, 0xff, 0xff)},
        {"View/PaperColor", "red", QColor(0xff, 0, 0)},
        {"View/TextColor", "zz", QColor(0, 0, 0)},
        {"View/StaffColor", "#12", QColor(0x80, 0x80, 0x80)},
        {"View/PlayheadColor", "bad", QColor(0, 0xb4, 0)},
        {"PianoRoll/KeyStripeColor", "bad", QColor(0, 0, 0)},
        {"PianoRoll/ScaleStripeColor", "bad", QColor(0, 0x55, 0xff)},
        {"Playback/Patch2", "Drums", "Drums"},
        {"Playback/Patch2", "drums", "General MIDI"},
        {"Playback/Patch3", "Removed Set", "General MIDI"},
    };
    int row = 0;
    for (const auto& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        SCOPED_TRACE(c.key + (" = " + c.stored.toString().toStdString()));
        // A new file per row keeps the keys of earlier rows out of this one.
        const QString path = stored(QStringLiteral("row%1.ini").arg(row++), {{key, c.stored}});
        const Preferences loaded = Preferences::load(path);
        EXPECT_EQ(text(field(key).get(loaded)), text(c.loaded));
    }
}

// Fields are settled in the order horizontal wheel, vertical wheel, horizontal scroll, vertical
// scroll. A value not yet taken is kept, and a repeated one is replaced by the lowest free number:
// in 3, 1, 3, 1 the second 3 becomes 0 and the second 1 becomes 2.
TEST_F(PreferencesFile, WheelBindingsAreMadeDistinct)
{
    const struct {
        int stored[4];  // horizontal wheel, vertical wheel, horizontal scroll, vertical scroll
        int loaded[4];
    } cases[] = {
        {{2, 2, 2, 2}, {2, 0, 1, 3}},
        {{0, 0, 0, 0}, {0, 1, 2, 3}},
        {{1, 3, 2, 0}, {1, 3, 2, 0}},
        {{3, 1, 3, 1}, {3, 1, 0, 2}},
    };
    // The keys follow the order of the numbers in the cases and of the fields gathered in loaded
    // below.
    const char* keys[] = {"PianoRoll/HorizontalWheel", "PianoRoll/VerticalWheel", "PianoRoll/HorizontalScroll",
                          "PianoRoll/VerticalScroll"};
    int row = 0;
    for (const auto& c : cases) {
        std::vector<std::pair<QString, QVariant>> values;
        for (int i = 0; i < 4; ++i)
            values.emplace_back(QString::fromLatin1(keys[i]), c.stored[i]);
        // row is raised here, so the failure message counts cases from 1 while the file names
        // count from 0.
        const Preferences p = Preferences::load(stored(QStringLiteral("wheel%1.ini").arg(row++), values));
        const int loaded[] = {p.horizontalWheel, p.verticalWheel, p.horizontalScroll, p.verticalScroll};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(loaded[i], c.loaded[i]) << keys[i] << " of case " << row;
    }
}

TEST_F(PreferencesFile, HiddenNotationNeverHidesTheTablatureToo)
{
    // When both are stored as hidden, the notation stays hidden and the tablature is shown again.
    const Preferences both = Preferences::load(stored(QStringLiteral("both.ini"),
        {{QStringLiteral("View/HideStandardNotation"), true}, {QStringLiteral("View/HideTab"), true}}));
    EXPECT_TRUE(both.hideStandardNotation);
    EXPECT_FALSE(both.hideTab);

    // Hiding the tablature alone is respected, so the rule acts only on the combination.
    const Preferences tabOnly = Preferences::load(stored(QStringLiteral("tab.ini"), {{QStringLiteral("View/HideTab"), true}}));
    EXPECT_TRUE(tabOnly.hideTab);
}

// An old key supplies the value when the current key is absent, and passes through the same
// limits: a contrast of 400 gives an opacity of 100. When both are stored, the current key wins.
// Saving writes the current key and drops the old one.
TEST_F(PreferencesFile, LegacyKeysAreReadAsDefaultsAndRemovedOnSave)
{
    const struct {
        const char* name;
        std::vector<std::pair<QString, QVariant>> stored;
        // The last three cases have no current key to take over the old value. They name an
        // unrelated field, which must keep its factory value while the old key disappears.
        const char* key;       // the current key
        QVariant loaded;       // what the field loads as
        // Kept apart from loaded because the two can differ in form: the transposition mode loads
        // as true but is saved as "Fixed".
        QVariant saved;        // what the current key holds after a save
        const char* legacy;    // gone after the save
    } cases[] = {
        {"concert pitch alone means fixed", {{"View/AlwaysConcertPitch", true}}, "View/ScoreTranspositionMode",
         true, "Fixed", "View/AlwaysConcertPitch"},
        {"the new mode wins over concert pitch",
         {{"View/AlwaysConcertPitch", true}, {"View/ScoreTranspositionMode", "Automatic"}},
         "View/ScoreTranspositionMode", false, "Automatic", "View/AlwaysConcertPitch"},
        {"key stripe contrast", {{"PianoRoll/KeyStripeContrast", 40}}, "PianoRoll/KeyStripeOpacity", 40, 40,
         "PianoRoll/KeyStripeContrast"},
        {"key stripe contrast is clamped too", {{"PianoRoll/KeyStripeContrast", 400}}, "PianoRoll/KeyStripeOpacity",
         100, 100, "PianoRoll/KeyStripeContrast"},
        {"the new opacity wins over contrast",
         {{"PianoRoll/KeyStripeContrast", 40}, {"PianoRoll/KeyStripeOpacity", 70}}, "PianoRoll/KeyStripeOpacity",
         70, 70, "PianoRoll/KeyStripeContrast"},
        {"scale stripe contrast", {{"PianoRoll/ScaleStripeContrast", 60}}, "PianoRoll/ScaleStripeOpacity", 60, 60,
         "PianoRoll/ScaleStripeContrast"},
        {"classic Windows MIDI", {{"MacAudio/ClassicWindowsMidi", true}}, "Playback/Follow", true, true,
         "MacAudio/ClassicWindowsMidi"},
        {"splash", {{"Startup/ShowSplash", false}}, "Startup/CheckUpdates", true, true, "Startup/ShowSplash"},
        {"chord finder", {{"Tools/EnableChordfinder", true}}, "View/Zoom", 100, 100, "Tools/EnableChordfinder"},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = stored(QStringLiteral("legacy%1.ini").arg(row++), c.stored);
        const Preferences loaded = Preferences::load(path);
        EXPECT_EQ(text(field(QLatin1String(c.key)).get(loaded)), text(c.loaded));
        // Saves over the file that was loaded, since removing an old key can be seen only where
        // that key was stored.
        ASSERT_TRUE(loaded.save(path));
        EXPECT_EQ(text(raw(path, QLatin1String(c.key))), text(c.saved));
        EXPECT_FALSE(raw(path, QLatin1String(c.legacy)).isValid());
    }
}

TEST_F(PreferencesFile, SavingKeepsOtherKeysAndWritesInvalidFontColoursAsEmptyText)
{
    // Neither key belongs to a field in the table; they stand for settings that other parts of the
    // program keep in the same file.
    const QString path = stored(QStringLiteral("others.ini"),
                                {{QStringLiteral("Keyboard/Mode"), 2}, {QStringLiteral("Shortcuts/File_Open"), "Ctrl+O"}});
    Preferences p = Preferences::load(path);
    p.fonts[tesk::fonts::Role::Lyrics].color = QColor();
    ASSERT_TRUE(p.save(path));

    EXPECT_EQ(raw(path, QStringLiteral("Keyboard/Mode")).toInt(), 2);
    EXPECT_EQ(raw(path, QStringLiteral("Shortcuts/File_Open")).toString(), "Ctrl+O");
    const QVariant lyricsColor = raw(path, QStringLiteral("Fonts/LyricsColor"));
    // Needed before the text check, because an absent key would also read as empty text.
    ASSERT_TRUE(lyricsColor.isValid());
    EXPECT_EQ(lyricsColor.toString(), QString());
    // Empty text must load as an invalid colour again, otherwise an unset colour would turn into a
    // real one after a save.
    EXPECT_FALSE(Preferences::load(path).fonts[tesk::fonts::Role::Lyrics].color.isValid());
}

TEST_F(PreferencesFile, LoadingLeavesTheFileAsItWas)
{
    // Both values invite a rewrite: the first is an old key, and the second is a zoom that loads
    // as 100. Neither may reach the file before a save.
    const QString path = stored(QStringLiteral("untouched.ini"),
                                {{QStringLiteral("View/AlwaysConcertPitch"), true}, {QStringLiteral("View/Zoom"), 104}});
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();
    Preferences::load(path);
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
}

TEST_F(PreferencesFile, SaveReportsAFileThatCannotBeWritten)
{
    // A folder with the name of the settings file cannot be opened for writing, whatever
    // permissions the user running the tests has.
    QDir(folder.path()).mkpath(QStringLiteral("a folder.ini"));
    EXPECT_FALSE(Preferences().save(ini(QStringLiteral("a folder.ini"))));
    // Shows that the failure above comes from the folder, since a normal name in the same place
    // works.
    EXPECT_TRUE(Preferences().save(ini(QStringLiteral("fine.ini"))));
}

TEST_F(PreferencesFile, LoadingNeedsTheGeneralMidiPatchFile)
{
    // The second argument of load replaces the place where the supplied patch files are sought;
    // this folder has none.
    QTemporaryDir emptyAssets;
    // Written as try and catch because the message is checked as well as the type. The settings
    // file does not exist either, but that alone is no error, as the test of missing files shows.
    try {
        Preferences::load(ini(), emptyAssets.path() + QStringLiteral("/"));
        ADD_FAILURE() << "loaded without a General MIDI patch file";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "General MIDI patch file is missing.");
    }
}

}
