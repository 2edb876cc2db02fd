#include "export/ascii_tab.h"

#include <QStringList>

#include "export/drum_legend.h"
#include "export/output_file.h"
#include "model/ticks.h"
#include "scales/note_spelling.h"
#include "tools/struck_tie_places.h"
#include "view/document_lookup.h"

#include <algorithm>
#include <map>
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

bool asciiFlag(const Json* value)
{
    return value != nullptr && value->is_boolean() && value->get<bool>();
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

// One column laid out: its text on every line and in the rhythm line, all as wide as the column.
struct ColumnCells {
    std::vector<QString> lines;
    QString rhythm;
};

// The repeat signs of a bar as tab writers write them: "|:" where a repeat starts, ":|" where it closes with the
// number of plays over it when there are more than the two a plain sign means ("x3"), and the passes an
// alternate ending is played on over its first bar ("1.", "2.", "1.2." for an ending taken twice).
struct BarSigns {
    bool opens = false;
    bool closes = false;
    QString count;
    QString ending;
};

// The labels of a tuning's strings, highest string first: the open strings' note names in the sharps or flats
// the tuning is named with (E flat tuning in flats), written as wide as the widest. The highest string is in lower
// case when a lower string has its name (e B G D A E), as guitarists write it, so that drop D (E B G D A D), seven
// strings and a bass read apart at a glance.
std::vector<QString> tuningLabels(const Json& strings)
{
    std::vector<int> pitches;
    for (const Json& string : strings)
        if (const std::optional<long long> pitch = asciiInteger(member(&string, "value")))
            pitches.push_back(static_cast<int>(*pitch % 12));
    const QStringList names = spelling::tuningNames(pitches);
    std::vector<QString> labels;
    qsizetype named = 0;
    for (const Json& string : strings)
        labels.push_back(asciiInteger(member(&string, "value")) ? names[named++] : QStringLiteral("?"));
    if (labels.size() > 1 && std::find(labels.begin() + 1, labels.end(), labels.front()) != labels.end())
        labels.front() = labels.front().toLower();
    qsizetype width = 0;
    for (const QString& label : labels)
        width = std::max(width, label.size());
    for (QString& label : labels)
        label = label.leftJustified(width);
    return labels;
}

// The header a measure points at, null when its index is not one.
const Json* headerOf(const Json* headers, const Json& measure)
{
    const long long index = asciiInteger(member(&measure, "headerIndex")).value_or(0);
    if (headers == nullptr || index < 0 || index >= static_cast<long long>(headers->size()))
        return nullptr;
    return &(*headers)[static_cast<std::size_t>(index)];
}

// The marker title of the header a measure points at, empty when there is none.
QString markerTitle(const Json* headers, const Json& measure)
{
    const Json* marker = member(headerOf(headers, measure), "marker");
    if (marker == nullptr || !marker->is_object())
        return {};
    return asciiText(member(marker, "title"));
}

// The passes of an alternate-ending mask: bit k stands for pass k + 1.
QString endingText(long long mask)
{
    QString text;
    for (int pass = 1; pass <= 8; ++pass)
        if (mask & (1LL << (pass - 1)))
            text += QString::number(pass) + QLatin1Char('.');
    return text;
}

// The signs of every bar. An ending is named over the bar it begins on, where the mask changes: files mark either
// the first bar of an ending or every bar of it.
std::vector<BarSigns> barSigns(const Json* headers, const Json* measures, std::size_t measureCount)
{
    std::vector<BarSigns> signs(measureCount);
    long long previousMask = 0;
    for (std::size_t m = 0; m < measureCount; ++m) {
        const Json* header = headerOf(headers, (*measures)[m]);
        const long long repeats = asciiInteger(member(header, "repeatClose")).value_or(-1);
        const long long mask = asciiInteger(member(header, "repeatAlternative")).value_or(0);
        BarSigns& bar = signs[m];
        bar.opens = asciiFlag(member(header, "isRepeatOpen"));
        bar.closes = repeats >= 0;
        // A plain repeat sign means two plays; more are counted.
        if (repeats >= 2)
            bar.count = QLatin1Char('x') + QString::number(repeats + 1);
        if (mask > 0 && mask != previousMask)
            bar.ending = endingText(mask);
        previousMask = mask;
    }
    return signs;
}

QString rhythmText(const Json& beat)
{
    const Json* duration = member(&beat, "duration");
    const std::optional<long long> value = asciiInteger(member(duration, "value"));
    if (!value)
        return {};
    return QString::number(*value) + (asciiFlag(member(duration, "isDotted")) ? QStringLiteral(".") : QString());
}

std::int64_t beatTicks(const Json& beat)
{
    const Json* duration = member(&beat, "duration");
    const Json* tuplet = member(duration, "tuplet");
    const long long value = asciiInteger(member(duration, "value")).value_or(4);
    const long long enters = asciiInteger(member(tuplet, "enters")).value_or(1);
    const long long times = asciiInteger(member(tuplet, "times")).value_or(1);
    if (value <= 0 || enters <= 0 || times <= 0)
        return 0;
    return durationTicks(value, asciiFlag(member(duration, "isDotted")), enters, times);
}

// One note as the text reads it: where it is, and the note itself.
struct PlacedNote {
    std::size_t measure;
    std::int64_t tick;
    int voice;
    std::size_t line;
    const Json* note;
    const Json* beat;
    bool struckTie = false; // a tie that holds nothing before it: it is attacked, so it is written, as a note
};

// A beat of a voice that adds a column: every beat of the first voice, and the beats of the other voices that
// hold notes.
struct PlacedBeat {
    std::size_t measure;
    std::int64_t tick;
    int voice;
    QString rhythm;
};

long long noteType(const Json& note)
{
    return asciiInteger(member(member(&note, "type"), "value")).value_or(1);
}

std::optional<long long> noteFret(const Json& note)
{
    return asciiInteger(member(&note, "value"));
}

// The bend written on the fret it reaches: b and the fret of the highest point, r and the fret it comes back to.
// Amounts count quarter tones; less than a semitone is a b without a fret.
QString bendText(const Json& effect, long long fret)
{
    const Json* points = asciiArray(member(&effect, "bend"), "points");
    if (points == nullptr || points->empty())
        return {};
    std::vector<std::pair<long long, long long>> sorted;
    for (const Json& point : *points)
        sorted.emplace_back(asciiInteger(member(&point, "position")).value_or(0),
                            asciiInteger(member(&point, "value")).value_or(0));
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    long long highest = 0;
    for (const auto& point : sorted)
        highest = std::max(highest, point.second);
    if (highest <= 0)
        return {};
    const auto reached = [fret](long long quarterTones) { return fret + quarterTones / 2; };
    QString text = QStringLiteral("b");
    if (highest >= 2)
        text += QString::number(reached(highest));
    const long long last = sorted.back().second;
    if (last < highest && highest >= 2)
        text += QLatin1Char('r') + QString::number(reached(std::max(0LL, last)));
    return text;
}

// A note as the text writes it; a mark that leads on to the next note on the string (h, p, or a slide between the
// two) is written against that note's fret, as in 14h15.
struct NoteText {
    QString text;
    bool leadsOn = false;
};

// The text of a fretted note: the fret (x for a dead note, - for a note tied over from before, which is still
// sounding), its bend and vibrato, and the way it goes to the next note on its string: h or p for a hammer-on or
// pull-off, / or \ for a slide up or down. A slide in from below or above stands before the fret, a slide out of
// the note after it.
NoteText fretText(const Json& note, const Json& beat, std::optional<long long> nextFret)
{
    const long long type = noteType(note);
    if (type == 2)
        return {QStringLiteral("-")};
    const std::optional<long long> fret = noteFret(note);
    if (type != 3 && !fret)
        return {};
    const Json* effect = member(&note, "effect");
    QString before;
    QString after;
    bool leadsOn = false;
    if (const Json* slides = asciiArray(effect, "slides"))
        for (const Json& slide : *slides) {
            const long long kind =
                slide.is_object() ? asciiInteger(member(&slide, "value")).value_or(0) : asciiInteger(&slide).value_or(0);
            if (kind == -1)
                before = QStringLiteral("/");
            else if (kind == -2)
                before = QStringLiteral("\\");
            else if (kind == 3)
                after = QStringLiteral("\\");
            else if (kind == 4)
                after = QStringLiteral("/");
            else if ((kind == 1 || kind == 2) && fret && nextFret && *nextFret != *fret) {
                after = *nextFret > *fret ? QStringLiteral("/") : QStringLiteral("\\");
                leadsOn = true;
            }
        }
    if (after.isEmpty() && asciiFlag(member(effect, "hammer")) && fret && nextFret) {
        after = *nextFret >= *fret ? QStringLiteral("h") : QStringLiteral("p");
        leadsOn = true;
    }
    QString text = before + (type == 3 ? QStringLiteral("x") : QString::number(*fret));
    if (type != 3 && effect != nullptr)
        text += bendText(*effect, *fret);
    if (asciiFlag(member(effect, "vibrato")) || asciiFlag(member(member(&beat, "effect"), "vibrato")))
        text += QLatin1Char('~');
    return {text + after, leadsOn};
}

// The columns of one bar, by tick: a text per line and the rhythm entry, and the least width of the column.
struct Column {
    std::vector<NoteText> texts;
    QString rhythm;
    int rhythmVoice = -1;
    qsizetype minimumWidth = 3;
};

// A column is one wider than its widest text, so that a dash parts it from the next, and at least its minimum
// wide; a mark that leads on needs no dash, and the dashes of a narrower text go before its mark.
ColumnCells layOut(const Column& column)
{
    qsizetype width = column.minimumWidth;
    for (const NoteText& note : column.texts)
        width = std::max(width, note.text.size() + (note.leadsOn ? 0 : 1));
    ColumnCells cells;
    for (const NoteText& note : column.texts) {
        const QString dashes(width - note.text.size(), QLatin1Char('-'));
        cells.lines.push_back(note.leadsOn ? note.text.chopped(1) + dashes + note.text.back() : note.text + dashes);
    }
    cells.rhythm = column.rhythm + QString(std::max<qsizetype>(0, width - column.rhythm.size()), QLatin1Char(' '));
    return cells;
}

// The pending block: one line per string (or drum), the rhythm line above them, and above that the line of
// repeat counts and endings, written only when the block holds one.
struct Block {
    std::vector<QString> labels;
    std::vector<QString> lines;
    QString rhythmLine;
    QString marksLine;

    explicit Block(std::vector<QString> lineLabels)
        : labels(std::move(lineLabels))
        , lines(labels.size())
    {
        reset();
    }

    void reset()
    {
        for (std::size_t i = 0; i < lines.size(); ++i)
            lines[i] = labels[i] + QLatin1Char('|');
        rhythmLine = QString(labels.front().size() + 1, QLatin1Char(' '));
        marksLine.clear();
    }

    bool holdsBars() const { return lines.front().size() > labels.front().size() + 1; }

    void flush(QString& out, bool rhythm)
    {
        if (!marksLine.isEmpty())
            out += marksLine + QLatin1Char('\n');
        if (rhythm)
            out += rhythmLine + QLatin1Char('\n');
        for (const QString& line : lines)
            out += line + QLatin1Char('\n');
        out += QLatin1Char('\n');
        reset();
    }

    void append(const std::vector<QString>& cells, const QString& rhythmCell)
    {
        for (std::size_t i = 0; i < lines.size(); ++i)
            lines[i] += cells[i];
        rhythmLine += rhythmCell;
    }

    // A mark written from the column `at`, or one blank after the mark before it where that reaches so far.
    void mark(const QString& text, qsizetype at)
    {
        if (!marksLine.isEmpty())
            at = std::max(at, marksLine.size() + 1);
        marksLine = marksLine.leftJustified(at) + text;
    }

    // How much wider the music of a bar starting at column `start` must be for its labels to stand over it and
    // apart from their neighbours: the ending from the bar's first column, or one blank after the label before it
    // where that reaches so far (a count over the previous bar line); the count after one blank, ending over the
    // closing bar line it counts; an ending without a count leaves that bar line's column blank, so that the next
    // bar's ending begins over the next bar.
    qsizetype labelWidening(const BarSigns& signs, qsizetype start, qsizetype barWidth) const
    {
        if (signs.ending.isEmpty() && signs.count.isEmpty())
            return 0;
        const qsizetype from = marksLine.isEmpty() ? start : std::max(start, marksLine.size() + 1);
        const qsizetype labels = signs.count.isEmpty()  ? signs.ending.size() + 1
                                 : signs.ending.isEmpty() ? signs.count.size()
                                                          : signs.ending.size() + 1 + signs.count.size();
        return std::max<qsizetype>(0, from - start + labels - barWidth);
    }

    // A bar that fits the line goes on it, else on the next block; a bar wider than a whole line is broken between
    // its columns, its lines left open where it goes on in the next block, so that no line passes the width
    // unless one column alone is wider. The dots of its repeat signs stand inside its bar lines; its last column
    // is widened where its ending and count need more room than its music, as a column is for a wide fret.
    void addBar(std::vector<Column> columns, const BarSigns& signs, int width, QString& out, bool rhythm)
    {
        const qsizetype opening = signs.opens ? 1 : 0;
        const QString barLine = signs.closes ? QStringLiteral(":|") : QStringLiteral("|");
        std::vector<ColumnCells> columnCells;
        qsizetype barWidth = barLine.size();
        for (const Column& column : columns) {
            columnCells.push_back(layOut(column));
            barWidth += columnCells.back().lines.front().size();
        }
        const auto widening = [&] { return labelWidening(signs, lines.front().size() + opening, barWidth); };
        if (lines.front().size() + opening + barWidth + widening() > width && holdsBars())
            flush(out, rhythm);
        if (const qsizetype extra = widening(); extra > 0) {
            columns.back().minimumWidth = columnCells.back().lines.front().size() + extra;
            columnCells.back() = layOut(columns.back());
        }
        if (signs.opens) {
            for (QString& line : lines)
                line += QLatin1Char(':');
            rhythmLine += QLatin1Char(' ');
        }
        if (!signs.ending.isEmpty())
            mark(signs.ending, lines.front().size());
        for (std::size_t c = 0; c < columnCells.size(); ++c) {
            // The last column is followed by the bar line.
            const qsizetype needed =
                columnCells[c].lines.front().size() + (c + 1 == columnCells.size() ? barLine.size() : 0);
            if (lines.front().size() + needed > width && holdsBars())
                flush(out, rhythm);
            append(columnCells[c].lines, columnCells[c].rhythm);
        }
        for (QString& line : lines)
            line += barLine;
        rhythmLine += QString(barLine.size(), QLatin1Char(' '));
        // The count ends over the closing bar line.
        if (!signs.count.isEmpty())
            mark(signs.count, lines.front().size() - signs.count.size());
    }
};

}

QString render(const Json& song, int trackIndex, int columns, bool rhythm)
{
    const Json* tracks = asciiArray(&song, "tracks");
    if (tracks == nullptr || trackIndex < 0 || trackIndex >= static_cast<int>(tracks->size()))
        throw std::runtime_error("The score has no such track.");
    const Json& track = (*tracks)[static_cast<std::size_t>(trackIndex)];
    QString out = asciiText(member(&song, "title")) + QLatin1Char('\n') + asciiText(member(&track, "name"))
                  + QLatin1Char('\n');
    const Json* strings = asciiArray(&track, "strings");
    const std::size_t stringCount = strings != nullptr ? strings->size() : 0;
    const Json* measures = asciiArray(&track, "measures");
    const std::size_t measureCount = measures != nullptr ? measures->size() : 0;
    const bool drums = asciiFlag(member(&track, "isPercussionTrack"));

    // Ties that hold nothing are struck again by playback and drawn as their note on the page, and a tie held on
    // from its own grace note is attacked by that grace (heldFromItsGrace): the text, which writes no grace notes,
    // writes the fret of both where they are attacked, by the same rule.
    const Json* headers = asciiArray(&song, "measureHeaders");
    const editing::NotePlaces struck =
        drums || headers == nullptr ? editing::NotePlaces{} : editing::struckTiePlaces(track, *headers);

    // Every beat and note in playing order, voice by voice within a bar.
    std::vector<PlacedBeat> beats;
    std::vector<PlacedNote> notes;
    std::vector<bool> emptyBars(measureCount, true);
    std::vector<int> drumNotes;
    for (std::size_t m = 0; m < measureCount; ++m) {
        const Json* voices = asciiArray(&(*measures)[m], "voices");
        for (std::size_t v = 0; voices != nullptr && v < voices->size(); ++v) {
            const Json* voiceBeats = asciiArray(&(*voices)[v], "beats");
            std::int64_t tick = 0;
            for (std::size_t b = 0; voiceBeats != nullptr && b < voiceBeats->size(); ++b) {
                const Json& beat = (*voiceBeats)[b];
                const Json* beatNotes = asciiArray(&beat, "notes");
                const bool holdsNotes = beatNotes != nullptr && !beatNotes->empty();
                if (v == 0 || holdsNotes) {
                    beats.push_back({m, tick, static_cast<int>(v), rhythmText(beat)});
                    emptyBars[m] = false;
                }
                for (std::size_t n = 0; holdsNotes && n < beatNotes->size(); ++n) {
                    const Json& note = (*beatNotes)[n];
                    std::size_t line = 0;
                    if (drums) {
                        const std::optional<long long> key = noteFret(note);
                        if (!key || *key < 0 || *key > 127)
                            continue;
                        drumNotes.push_back(static_cast<int>(*key));
                    } else {
                        const std::optional<long long> string = asciiInteger(member(&note, "string"));
                        if (!string || *string < 1 || *string > static_cast<long long>(stringCount))
                            continue;
                        line = static_cast<std::size_t>(*string - 1);
                    }
                    notes.push_back({m, tick, static_cast<int>(v), line, &note, &beat, struck.count({m, v, b, n}) != 0});
                }
                tick += beatTicks(beat);
            }
        }
    }

    std::vector<QString> labels;
    std::vector<int> drumLines;
    if (drums) {
        drumLines = drumLegend::lines(drumNotes);
        for (const int key : drumLines)
            out += drumLegend::abbreviation(key) + QStringLiteral(" = ") + drumLegend::name(key) + QLatin1Char('\n');
        if (drumLines.empty())
            drumLines.push_back(drumLegend::defaultLine);
        qsizetype width = 0;
        for (const int key : drumLines)
            width = std::max(width, drumLegend::abbreviation(key).size());
        for (const int key : drumLines)
            labels.push_back(drumLegend::abbreviation(key).leftJustified(width));
    } else if (stringCount > 0) {
        labels = tuningLabels(*strings);
    }
    out += QLatin1Char('\n');
    if (labels.empty())
        return out;
    const std::size_t lineCount = labels.size();

    // Each note's text; a hammer-on or a slide needs the next note on its string in its voice.
    std::vector<NoteText> noteTexts(notes.size());
    std::map<std::pair<int, std::size_t>, std::size_t> nextOnString; // (voice, line) -> index of the later note
    for (std::size_t i = notes.size(); i-- > 0;) {
        PlacedNote& placed = notes[i];
        if (drums) {
            const int key = static_cast<int>(*noteFret(*placed.note));
            placed.line = static_cast<std::size_t>(std::find(drumLines.begin(), drumLines.end(), key) - drumLines.begin());
            noteTexts[i] = {noteType(*placed.note) == 2 ? QStringLiteral("-") : drumLegend::hitMark(key)};
            continue;
        }
        const auto key = std::make_pair(placed.voice, placed.line);
        std::optional<long long> nextFret;
        if (const auto found = nextOnString.find(key); found != nextOnString.end())
            nextFret = noteFret(*notes[found->second].note);
        if (placed.struckTie) {
            Json struckNote = *placed.note;
            struckNote["type"] = {{"$enum", "NoteType"}, {"value", 1}};
            noteTexts[i] = fretText(struckNote, *placed.beat, nextFret);
        } else {
            noteTexts[i] = fretText(*placed.note, *placed.beat, nextFret);
        }
        nextOnString[key] = i;
    }

    const std::vector<BarSigns> signs = barSigns(headers, measures, measureCount);
    Block block(labels);
    std::size_t nextBeat = 0;
    std::size_t nextNote = 0;
    for (std::size_t m = 0; m < measureCount; ++m) {
        const QString title = markerTitle(headers, (*measures)[m]);
        if (!title.isEmpty()) {
            if (block.holdsBars())
                block.flush(out, rhythm);
            out += QLatin1Char('[') + title + QStringLiteral("]\n");
        }
        std::vector<Column> barColumns;
        if (emptyBars[m]) {
            barColumns.push_back({std::vector<NoteText>(lineCount, NoteText{QStringLiteral("-")}), {}, -1, 4});
        } else {
            std::map<std::int64_t, Column> bar;
            const auto columnAt = [&bar, lineCount](std::int64_t tick) -> Column& {
                Column& column = bar[tick];
                if (column.texts.empty())
                    column.texts.assign(lineCount, NoteText{QStringLiteral("-")});
                return column;
            };
            for (; nextBeat < beats.size() && beats[nextBeat].measure == m; ++nextBeat) {
                const PlacedBeat& placed = beats[nextBeat];
                Column& column = columnAt(placed.tick);
                // The first voice's value stands in the rhythm line wherever it has a beat.
                if (column.rhythmVoice < 0 || placed.voice < column.rhythmVoice) {
                    column.rhythm = placed.rhythm;
                    column.rhythmVoice = placed.voice;
                }
            }
            std::vector<std::size_t> barNotes;
            for (; nextNote < notes.size() && notes[nextNote].measure == m; ++nextNote)
                barNotes.push_back(nextNote);
            // The first voice last, so that its note stands where two voices meet on one string.
            std::stable_sort(barNotes.begin(), barNotes.end(),
                             [&](std::size_t a, std::size_t b) { return notes[a].voice > notes[b].voice; });
            for (const std::size_t i : barNotes)
                if (!noteTexts[i].text.isEmpty())
                    columnAt(notes[i].tick).texts[notes[i].line] = noteTexts[i];
            for (auto& [tick, column] : bar)
                barColumns.push_back(std::move(column));
        }
        block.addBar(std::move(barColumns), signs[m], columns, out, rhythm);
    }
    block.flush(out, rhythm);
    return out;
}

void save(const QString& path, const QString& text)
{
    outputFile::replace(path, text.toUtf8(), QStringLiteral("Could not write the tablature"));
}

}
