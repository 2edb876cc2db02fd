#include "export/ascii_tab.h"

#include <QStringList>

#include "export/output_file.h"
#include "view/document_lookup.h"

#include <optional>
#include <stdexcept>
#include <vector>

namespace tesk::asciiTab {

namespace {

using lookup::member;

std::optional<long long> asciiInteger(const Json* value)
{
    if (value == nullptr || !value->is_number_integer())
        return std::nullopt;
    return value->get<long long>();
}

QString asciiText(const Json* value)
{
    return value != nullptr && value->is_string() ? QString::fromStdString(value->get<std::string>()) : QString();
}

const Json* asciiArray(const Json* object, const char* key)
{
    const Json* found = member(object, key);
    return found != nullptr && found->is_array() ? found : nullptr;
}

// The pending block: one line per string and the rhythm line above them.
struct Block {
    std::vector<QString> strings;
    QString rhythmLine;

    explicit Block(std::size_t count)
        : strings(count)
    {
        reset();
    }

    void reset()
    {
        for (std::size_t i = 0; i < strings.size(); ++i)
            strings[i] = QString::number(i + 1) + QLatin1Char('|');
        rhythmLine = QStringLiteral("  ");
    }

    bool holdsBars() const { return strings.front().size() > 2; }

    void flush(QString& out, bool rhythm)
    {
        if (rhythm)
            out += rhythmLine + QLatin1Char('\n');
        for (const QString& line : strings)
            out += line + QLatin1Char('\n');
        out += QLatin1Char('\n');
        reset();
    }
};

// The marker title of the header a measure points at, empty when there is none.
QString markerTitle(const Json* headers, const Json& measure)
{
    const long long index = asciiInteger(member(&measure, "headerIndex")).value_or(0);
    if (headers == nullptr || index < 0 || index >= static_cast<long long>(headers->size()))
        return {};
    const Json* marker = member(&(*headers)[static_cast<std::size_t>(index)], "marker");
    if (marker == nullptr || !marker->is_object())
        return {};
    return asciiText(member(marker, "title"));
}

QString noteText(const Json& note)
{
    const long long type = asciiInteger(member(member(&note, "type"), "value")).value_or(1);
    if (type == 3)
        return QStringLiteral("x");
    if (type == 2)
        return QStringLiteral("~");
    const std::optional<long long> fret = asciiInteger(member(&note, "value"));
    return fret ? QString::number(*fret) : QString();
}

QString rhythmText(const Json& beat)
{
    const Json* duration = member(&beat, "duration");
    const std::optional<long long> value = asciiInteger(member(duration, "value"));
    if (!value)
        return {};
    const Json* dotted = member(duration, "isDotted");
    const bool isDotted = dotted != nullptr && dotted->is_boolean() && dotted->get<bool>();
    return QString::number(*value) + (isDotted ? QStringLiteral(".") : QString());
}

// The cells of one measure: one per string and the rhythm cell.
void measureCells(const Json& measure, std::size_t stringCount, std::vector<QString>& cells, QString& rhythmCell)
{
    cells.assign(stringCount, QString());
    rhythmCell.clear();
    const Json* voices = asciiArray(&measure, "voices");
    const Json* beats = voices != nullptr && !voices->empty() ? asciiArray(&voices->front(), "beats") : nullptr;
    if (beats == nullptr || beats->empty()) {
        for (QString& cell : cells)
            cell = QStringLiteral("----");
        rhythmCell = QStringLiteral("    ");
        return;
    }
    std::vector<QString> column(stringCount);
    for (const Json& beat : *beats) {
        for (QString& text : column)
            text = QStringLiteral("-");
        qsizetype width = 3;
        if (const Json* notes = asciiArray(&beat, "notes"))
            for (const Json& note : *notes) {
                const std::optional<long long> string = asciiInteger(member(&note, "string"));
                if (!string || *string < 1 || *string > static_cast<long long>(stringCount))
                    continue;
                const QString text = noteText(note);
                if (text.isEmpty())
                    continue;
                column[static_cast<std::size_t>(*string - 1)] = text;
                width = std::max(width, text.size() + 1);
            }
        for (std::size_t i = 0; i < stringCount; ++i)
            cells[i] += column[i] + QString(width - column[i].size(), QLatin1Char('-'));
        const QString value = rhythmText(beat);
        rhythmCell += value + QString(std::max<qsizetype>(0, width - value.size()), QLatin1Char(' '));
    }
}

}

QString render(const Json& song, int trackIndex, int columns, bool rhythm)
{
    const Json* tracks = asciiArray(&song, "tracks");
    if (tracks == nullptr || trackIndex < 0 || trackIndex >= static_cast<int>(tracks->size()))
        throw std::runtime_error("The score has no such track.");
    const Json& track = (*tracks)[static_cast<std::size_t>(trackIndex)];
    QString out = asciiText(member(&song, "title")) + QLatin1Char('\n') + asciiText(member(&track, "name"))
                  + QStringLiteral("\n\n");
    const Json* strings = asciiArray(&track, "strings");
    const std::size_t stringCount = strings != nullptr ? strings->size() : 0;
    if (stringCount == 0)
        return out;
    const Json* headers = asciiArray(&song, "measureHeaders");
    Block block(stringCount);
    std::vector<QString> cells;
    QString rhythmCell;
    if (const Json* measures = asciiArray(&track, "measures"))
        for (const Json& measure : *measures) {
            const QString title = markerTitle(headers, measure);
            if (!title.isEmpty()) {
                if (block.holdsBars())
                    block.flush(out, rhythm);
                out += QLatin1Char('[') + title + QStringLiteral("]\n");
            }
            measureCells(measure, stringCount, cells, rhythmCell);
            if (block.strings.front().size() + cells.front().size() >= columns && block.holdsBars())
                block.flush(out, rhythm);
            for (std::size_t i = 0; i < stringCount; ++i)
                block.strings[i] += cells[i] + QLatin1Char('|');
            block.rhythmLine += rhythmCell + QLatin1Char(' ');
        }
    block.flush(out, rhythm);
    return out;
}

void save(const QString& path, const QString& text)
{
    outputFile::replace(path, text.toUtf8(), QStringLiteral("Could not write the tablature"));
}

}
