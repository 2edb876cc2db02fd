// The display settings the keyboard and fretboard share: modes read back as the menus offer them, roots clamped,
// scale indexes checked against the library, the older fixed scale list converted, and a save writing all four
// keys.
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "panels/keyboard_display.h"

namespace {

using tesk::panels::KeyboardDisplay;

// A library of 90 entries in which only some legacy names are found.
int lookUp(const QString& name)
{
    // The index 48 differs from the legacy position 7, so a result of 48 shows that the conversion
    // went through the name.
    if (name == QLatin1String("Dorian Mode"))
        return 48;
    if (name == QLatin1String("Major Scale"))
        return 0;
    if (name == QLatin1String("Chromatic Scale"))
        return 10;
    // An unknown name gives 0, the same index as the major scale.
    return 0;
}

TEST(KeyboardDisplay, StoredValuesReadAsTheMenusAndTheLibraryAllow)
{
    // Without a stored ScaleLibraryVersion the scale type is a position in the old fixed list and
    // is converted by name: 7 is the Dorian Mode, which the lookup places at 48. With version 1 it
    // is already a library index and is only brought into range, so 200 of 90 becomes 89 and -7
    // becomes -1, meaning no scale. An empty library gives -1 on both paths. The expected values
    // are mode, root and scale index.
    const struct {
        const char* name;
        QVariantMap stored;
        int scaleCount;
        KeyboardDisplay expected;
    } cases[] = {
        {"nothing stored, legacy index 0 is the major scale", {}, 90, {4, 0, 0}},
        {"mode 3 is not used: it starts in 4", {{"Keyboard/Mode", 3}, {"Keyboard/ScaleLibraryVersion", 1}}, 90, {4, 0, 0}},
        {"mode 0 starts in 4", {{"Keyboard/Mode", 0}, {"Keyboard/ScaleLibraryVersion", 1}}, 90, {4, 0, 0}},
        {"mode 5 stays", {{"Keyboard/Mode", 5}, {"Keyboard/ScaleLibraryVersion", 1}}, 90, {5, 0, 0}},
        {"mode text that is no number", {{"Keyboard/Mode", "many"}, {"Keyboard/ScaleLibraryVersion", 1}}, 90, {4, 0, 0}},
        {"roots clamp to 0..11", {{"Keyboard/ScaleRoot", 14}, {"Keyboard/ScaleLibraryVersion", 1}}, 90, {4, 11, 0}},
        {"negative roots clamp to 0", {{"Keyboard/ScaleRoot", -3}, {"Keyboard/ScaleLibraryVersion", 1}}, 90, {4, 0, 0}},
        {"legacy 7 is the Dorian mode", {{"Keyboard/ScaleType", 7}}, 90, {4, 0, 48}},
        {"legacy -1 is the major scale", {{"Keyboard/ScaleType", -1}}, 90, {4, 0, 0}},
        {"legacy 12 is the chromatic scale", {{"Keyboard/ScaleType", 12}}, 90, {4, 0, 10}},
        {"legacy 13 is past the list: the major scale", {{"Keyboard/ScaleType", 13}}, 90, {4, 0, 0}},
        {"legacy conversion into an empty library is no scale", {{"Keyboard/ScaleType", 7}}, 0, {4, 0, -1}},
        {"a library index stays", {{"Keyboard/ScaleType", 52}, {"Keyboard/ScaleLibraryVersion", 1}}, 90, {4, 0, 52}},
        {"a library index past the end clamps", {{"Keyboard/ScaleType", 200}, {"Keyboard/ScaleLibraryVersion", 1}},
         90, {4, 0, 89}},
        {"-1 stays none", {{"Keyboard/ScaleType", -1}, {"Keyboard/ScaleLibraryVersion", 1}}, 90, {4, 0, -1}},
        {"below -1 is none", {{"Keyboard/ScaleType", -7}, {"Keyboard/ScaleLibraryVersion", 1}}, 90, {4, 0, -1}},
        {"any index into an empty library is none", {{"Keyboard/ScaleType", 0}, {"Keyboard/ScaleLibraryVersion", 1}},
         0, {4, 0, -1}},
    };
    for (const auto& c : cases) {
        // Each case gets its own folder, so a key stored by one case cannot reach the next.
        QTemporaryDir folder;
        QSettings settings(folder.filePath(QStringLiteral("TeskRivare.ini")), QSettings::IniFormat);
        for (auto it = c.stored.cbegin(); it != c.stored.cend(); ++it)
            settings.setValue(it.key(), it.value());
        // The scale count is passed separately from the lookup, so a lookup that finds 48 still
        // has to yield -1 when the count is 0.
        const KeyboardDisplay read = tesk::panels::readKeyboardDisplay(settings, c.scaleCount, lookUp);
        EXPECT_EQ(read.mode, c.expected.mode) << c.name;
        EXPECT_EQ(read.scaleRoot, c.expected.scaleRoot) << c.name;
        EXPECT_EQ(read.scaleIndex, c.expected.scaleIndex) << c.name;
    }
}

TEST(KeyboardDisplay, ASaveWritesTheFourKeysAndReadsBackAsALibraryIndex)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("TeskRivare.ini"));
    {
        QSettings settings(path, QSettings::IniFormat);
        // The file starts in the old form, without a version, where 7 would be read as the Dorian
        // Mode. The save has to add the version along with the index, or its own 7 would be
        // converted on the next read.
        settings.setValue(QStringLiteral("Keyboard/ScaleType"), 7);
        tesk::panels::writeKeyboardDisplay(settings, {2, 9, 7});
    }
    // The writing object is gone by now and has stored its changes, so these values come through
    // the file.
    const QSettings settings(path, QSettings::IniFormat);
    EXPECT_EQ(settings.value(QStringLiteral("Keyboard/Mode")).toInt(), 2);
    EXPECT_EQ(settings.value(QStringLiteral("Keyboard/ScaleRoot")).toInt(), 9);
    EXPECT_EQ(settings.value(QStringLiteral("Keyboard/ScaleType")).toInt(), 7);
    EXPECT_EQ(settings.value(QStringLiteral("Keyboard/ScaleLibraryVersion")).toInt(), 1);
    // Read again, 7 is the library's index 7, no longer the legacy Dorian mode.
    const KeyboardDisplay read = tesk::panels::readKeyboardDisplay(settings, 90, lookUp);
    // Still read as a legacy value, this would be 48.
    EXPECT_EQ(read.scaleIndex, 7);
}

TEST(KeyboardDisplay, MenuTextsKeepTheirAmpersands)
{
    EXPECT_EQ(tesk::panels::modeText(5), QStringLiteral("Beat & Scale"));
    // Qt takes a single ampersand in a menu text as the mark of a shortcut letter, and a doubled
    // one is shown as a plain ampersand.
    EXPECT_EQ(tesk::panels::menuText(tesk::panels::modeText(2)), QStringLiteral("Beat && Bar"));
    // Stored legacy numbers are positions in this list, so its order and length have to stay
    // fixed: 12 is the last valid number, and 13 falls back to the major scale.
    EXPECT_EQ(tesk::panels::legacyScaleNames().size(), 13);
    EXPECT_EQ(tesk::panels::legacyScaleNames().at(7), QStringLiteral("Dorian Mode"));
}

}
