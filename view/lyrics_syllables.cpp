/*
 * Hands the syllables of each lyric line, in order, to the beats that strike a new note on one
 * chosen track. assignSyllables reads the lyrics from the score's JSON document, splits each
 * line's text and walks the bars with a cursor into the result. Absent or mistyped data gives an
 * empty map or skips the line.
 */
#include "view/lyrics_syllables.h"

#include "model/score.h"

#include <algorithm>
#include <cmath>

namespace tesk::lyrics {

namespace {

constexpr int tiedNote = 2;

// A number member, or the fallback when it is absent or not a number; clamped before it becomes an int.
int integerOr(const Json& object, const char* key, int fallback)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        return fallback;
    const double value = it->get<double>();
    // NaN would pass through the clamp unchanged, and converting it to int is undefined.
    if (std::isnan(value))
        return fallback;
    return int(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

QString textOf(const Json& line)
{
    const auto it = line.find("lyrics");
    if (it == line.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

bool carriesSyllable(const Beat& beat)
{
    // A chord that mixes tied and new notes still counts; a beat without notes does not.
    return beat.voice == 0 && beat.status == 1
        && std::any_of(beat.notes.begin(), beat.notes.end(), [](const Note& note) { return note.type != tiedNote; });
}

}

QStringList splitSyllables(const QString& text)
{
    QStringList result;
    QString current;
    int depth = 0;
    const auto finishSyllable = [&] {
        if (!current.isEmpty()) {
            result.append(current);
            current.clear();
        }
    };
    for (const QChar c : text) {
        if (c == u'[') {
            finishSyllable();
            // Brackets nest, and one left open drops the rest of the line. The bracket also
            // splits: "a[x]b" gives "a" and "b".
            ++depth;
        } else if (depth > 0) {
            if (c == u']')
                --depth;
        } else if (c == u'+') {
            // The space makes the syllable non-empty, so even a lone "+" takes up a beat.
            current.append(u' ');
        } else if (c == u'-') {
            current.append(c);
            finishSyllable();
        } else if (c.isSpace()) {
            finishSyllable();
        } else {
            current.append(c);
        }
    }
    finishSyllable();
    return result;
}

SyllableMap assignSyllables(const Score& score)
{
    SyllableMap map;
    const auto song = score.document.find("song");
    if (song == score.document.end() || !song->is_object())
        return map;
    const auto lyrics = song->find("lyrics");
    if (lyrics == song->end() || !lyrics->is_object())
        return map;
    const int choice = integerOr(*lyrics, "trackChoice", 0);
    // The choice counts from 1, so the fallback 0 means no track.
    if (choice < 1 || choice > int(score.tracks.size()))
        return map;
    const int trackIndex = choice - 1;
    const auto lines = lyrics->find("lines");
    if (lines == lyrics->end() || !lines->is_array())
        return map;

    const std::vector<Measure>& bars = score.tracks[trackIndex].measures;
    for (std::size_t lineIndex = 0; lineIndex < lines->size(); ++lineIndex) {
        const Json& line = (*lines)[lineIndex];
        if (!line.is_object())
            continue;
        const QStringList syllables = splitSyllables(textOf(line));
        const int firstBar = std::max(1, integerOr(line, "startingMeasure", 1));
        if (int(bars.size()) < firstBar || syllables.isEmpty())
            continue;
        qsizetype next = 0;
        for (std::size_t bar = std::size_t(firstBar - 1); bar < bars.size() && next < syllables.size(); ++bar) {
            for (const Beat& beat : bars[bar].beats) {
                // The outer loop tests the cursor only between bars; the syllables may run out in
                // the middle of one.
                if (next == syllables.size())
                    break;
                if (!carriesSyllable(beat))
                    continue;
                QStringList& atBeat = map[trackIndex][beat.start];
                // Pads for earlier lines without a syllable here: line index 2 on a fresh beat
                // gets two empty strings before its own.
                while (atBeat.size() <= qsizetype(lineIndex))
                    atBeat.append(QString());
                atBeat[qsizetype(lineIndex)] = syllables[next++];
            }
        }
    }
    return map;
}

}
