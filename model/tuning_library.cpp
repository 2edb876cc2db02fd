/*
 * Supplies named tunings from a text file in the assets and from a JSON array kept as a string in
 * an INI file. The stock list is read on first use and kept until the program ends, while the
 * user's entries are read again on each call, so a library just written is seen by the next
 * lookup. Lookups compare pitches string by string and take the first match. Entries that fail
 * their checks are dropped without a report.
 */
#include "model/tuning_library.h"

#include "model/assets_directory.h"
#include "model/settings_path.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

namespace tesk::tuningLibrary {

namespace {

constexpr int maxStrings = 16;
const QString libraryKey = QStringLiteral("Tunings/Library");

bool toIntIn(const QString& text, int low, int high, int& out)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok || value < low || value > high)
        return false;
    // Written only on success, so a failed parse leaves the caller's value as it was.
    out = value;
    return true;
}

std::optional<StockEntry> parseLine(const QString& line)
{
    // Whatever stands before the first equals sign is ignored.
    const qsizetype equals = line.indexOf(u'=');
    if (line.isEmpty() || equals < 0)
        return std::nullopt;
    // The text x=40,45,50|24|Low|Three gives values 50, 45, 40, instrument 24, label Low and name
    // Three. Trimming also removes the carriage return of a CRLF line.
    const QStringList fields = line.mid(equals + 1).trimmed().split(u'|');
    // A name containing the separator makes a fifth field, and the line is dropped.
    if (fields.size() != 4)
        return std::nullopt;

    const QStringList pitches = fields[0].split(u',');
    if (pitches.isEmpty() || pitches.size() > maxStrings)
        return std::nullopt;
    StockEntry entry;
    // The file lists string 1 last.
    for (qsizetype i = pitches.size() - 1; i >= 0; --i) {
        int pitch = 0;
        // An empty pitch field still splits into one empty string, so it is turned away here and
        // not by the size test.
        if (!toIntIn(pitches[i], 0, 127, pitch))
            return std::nullopt;
        entry.values.push_back(pitch);
    }
    if (!toIntIn(fields[1], 0, 127, entry.instrument))
        return std::nullopt;
    entry.scoreLabel = fields[2].trimmed();
    entry.name = fields[3].trimmed();
    if (entry.name.isEmpty())
        return std::nullopt;
    return entry;
}

bool matches(const Json& values, const std::vector<int>& pitches)
{
    if (!values.is_array() || values.size() != pitches.size())
        return false;
    // The type is tested before get, and order counts: the same pitches on other strings do not
    // match.
    for (std::size_t i = 0; i < pitches.size(); ++i)
        if (!values[i].is_number_integer() || values[i].get<int>() != pitches[i])
            return false;
    return true;
}

}

std::vector<StockEntry> parseStockText(const QByteArray& latin1Text)
{
    std::vector<StockEntry> entries;
    for (const QString& line : QString::fromLatin1(latin1Text).split(u'\n'))
        if (auto entry = parseLine(line))
            entries.push_back(std::move(*entry));
    return entries;
}

std::vector<StockEntry> readStockFile()
{
    QFile file(assetsDirectoryFor(QCoreApplication::applicationDirPath(), true) + QStringLiteral("Tunings.dat"));
    // An unreadable file gives an empty list, which stockEntries then keeps for the rest of the
    // run.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseStockText(file.readAll());
}

const std::vector<StockEntry>& stockEntries()
{
    // Initialised once, by the first call, which has to come after the QCoreApplication exists
    // because the path is built from its directory.
    static const std::vector<StockEntry> entries = readStockFile();
    return entries;
}

Json makeStockList()
{
    Json list = Json::array();
    for (const StockEntry& entry : stockEntries()) {
        if (entry.name.isEmpty())
            continue;
        Json item{{"name", entry.name.toStdString()}, {"values", entry.values}, {"instrument", entry.instrument}};
        // The key is added only for names with this exact prefix, so readers must take its absence
        // as false.
        if (entry.name.startsWith(QStringLiteral("Banjo - ")))
            item["banjo"] = true;
        list.push_back(std::move(item));
    }
    return list;
}

const Json& stock()
{
    static const Json list = makeStockList();
    return list;
}

QString stockName(const std::vector<int>& pitches)
{
    for (const StockEntry& entry : stockEntries())
        if (entry.values == pitches)
            return entry.scoreLabel;
    return {};
}

bool validPitches(const Json& values)
{
    for (const Json& value : values) {
        if (!value.is_number_integer())
            return false;
        // Unsigned and signed numbers are each read in their own type, so a huge value is not
        // converted before its range is tested. An empty array passes, which is why userEntries
        // tests for that itself.
        if (value.is_number_unsigned() ? value.get<std::uint64_t>() > 127
                                       : (value.get<std::int64_t>() < 0 || value.get<std::int64_t>() > 127))
            return false;
    }
    return true;
}

Json userEntries(const QString& iniPath)
{
    Json entries = Json::array();
    if (iniPath.isEmpty())
        return entries;
    const QSettings settings(iniPath, QSettings::IniFormat);
    const QByteArray text = settings.value(libraryKey, QStringLiteral("[]")).toString().toUtf8();
    // With exceptions turned off, malformed text parses to a discarded value, which fails the
    // array test below and leaves the list empty.
    const Json stored = Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    if (!stored.is_array())
        return entries;
    for (const Json& element : stored) {
        if (!element.is_object())
            continue;
        const auto name = element.find("name");
        const auto values = element.find("values");
        if (name == element.end() || !name->is_string() || values == element.end() || !values->is_array())
            continue;
        if (values->empty() || values->size() > maxStrings || !validPitches(*values))
            continue;
        // The whole element is kept, with fields that were not checked, so a reader must test the
        // type of anything but the name and values.
        entries.push_back(element);
    }
    return entries;
}

QString userLabelIn(const QString& iniPath, const std::vector<int>& pitches)
{
    for (const Json& entry : userEntries(iniPath)) {
        if (!matches(entry["values"], pitches))
            continue;
        // A label that is present wins over the name even when it is empty or not a string; in
        // both cases the result is empty.
        const Json& text = entry.contains("scoreLabel") ? entry["scoreLabel"] : entry["name"];
        return text.is_string() ? QString::fromStdString(text.get<std::string>()) : QString();
    }
    return {};
}

QString userLabel(const std::vector<int>& pitches)
{
    return userLabelIn(settingsFilePath(), pitches);
}

bool writeUserLibrary(const QString& iniPath, const Json& library)
{
    if (iniPath.isEmpty())
        return false;
    QSettings settings(iniPath, QSettings::IniFormat);
    // Replaces the whole stored library without checking it; userEntries does the filtering when
    // it is read back.
    settings.setValue(libraryKey, QString::fromStdString(library.dump()));
    // Writes to disk now, so that the status below reports on this write.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

}
