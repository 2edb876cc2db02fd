/*
 * Picks out and replaces the chords for one string count inside a JSON array kept as text under a
 * single settings key. Loading and merging use the same entry test, so what a caller was given is
 * what its working list later replaces. Storing reads the text afresh and merges into that, and
 * must be given the same string count as the load.
 */
#include "chords/chord_library.h"

#include "instruments/chord_reading.h"

#include <QSettings>

namespace tesk::chords {

namespace {

const char* const libraryKey = "Chords/Library";

Json parsedArray(const QString& text)
{
    // Parsing with exceptions off turns malformed text into a discarded value, which is no array
    // and so becomes an empty one.
    Json value = Json::parse(text.toStdString(), nullptr, false);
    return value.is_array() ? value : Json::array();
}

}

bool isLibraryEntry(const Json& element, int strings)
{
    if (!element.is_object())
        return false;
    const auto found = element.find("strings");
    if (found == element.end() || !found->is_array() || found->size() != std::size_t(std::max(strings, 0)))
        return false;
    for (const Json& fret : *found) {
        // The fallback lies outside -1..99, so a fret that is no integer fails the range test.
        const int value = intOr(fret, -1000);
        if (value < -1 || value > 99)
            return false;
    }
    return true;
}

Json libraryEntries(const QString& storedText, int strings)
{
    Json entries = Json::array();
    for (const Json& element : parsedArray(storedText)) {
        if (isLibraryEntry(element, strings))
            entries.push_back(element);
    }
    return entries;
}

// With stored A6, x4, B6, y4 and working P, Q, R for six strings, P and Q replace A6 and B6, and R
// follows Q: P, x4, Q, R, y4. With P alone, B6 is dropped.
Json mergedLibrary(const QString& storedText, int strings, const Json& working)
{
    const Json stored = parsedArray(storedText);
    Json merged = Json::array();
    std::size_t next = 0;
    std::size_t lastEntry = 0;
    bool anyEntry = false;
    for (const Json& element : stored) {
        if (isLibraryEntry(element, strings)) {
            if (working.is_array() && next < working.size())
                merged.push_back(working[next++]);
            anyEntry = true;
            // Taken after the push, so it is the index just past the last replaced entry.
            lastEntry = merged.size();
        } else {
            merged.push_back(element);
        }
    }
    if (!working.is_array() || next >= working.size())
        return merged;
    Json result = Json::array();
    const std::size_t insertAt = anyEntry ? lastEntry : merged.size();
    for (std::size_t i = 0; i < merged.size(); ++i) {
        if (i == insertAt)
            for (std::size_t w = next; w < working.size(); ++w)
                result.push_back(working[w]);
        result.push_back(merged[i]);
    }
    // The loop inserts only in front of an element, so an insertion point at the end is handled
    // here.
    if (insertAt >= merged.size())
        for (std::size_t w = next; w < working.size(); ++w)
            result.push_back(working[w]);
    return result;
}

Json loadLibrary(const QString& settingsPath, int strings)
{
    QSettings settings(settingsPath, QSettings::IniFormat);
    return libraryEntries(settings.value(QLatin1String(libraryKey), QStringLiteral("[]")).toString(), strings);
}

bool storeLibrary(const QString& settingsPath, int strings, const Json& working)
{
    QSettings settings(settingsPath, QSettings::IniFormat);
    const QString stored = settings.value(QLatin1String(libraryKey), QStringLiteral("[]")).toString();
    const Json merged = mergedLibrary(stored, strings, working);
    settings.setValue(QLatin1String(libraryKey), QString::fromStdString(merged.dump()));
    // Writes the change out now, so that the status below covers the writing too.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

}
