#include "formats/midi/import_check.h"

#include "formats/midi/drum_hits.h"
#include "formats/midi/import_quantize.h"
#include "formats/midi/import_rows.h"
#include "formats/midi/note_placement.h"

#include <QStringList>

#include <algorithm>
#include <exception>
#include <map>
#include <set>

namespace tesk::midiImport {

QString droppedHitsText(int dropped, std::size_t stringCount)
{
    return QStringLiteral("%1 of the hits find no free string among the %2 and are left out.")
        .arg(dropped)
        .arg(stringCount);
}

namespace {

constexpr int widestOctaveShift = 6;

// The sentence for notes that neither the row's tuning nor any other holds at any octave (every pitch within
// the strings and frets, no more notes struck at once than strings); empty when one could.
QString noTuningText(int lowest, int highest, int struck, const std::vector<int>& tuning,
                     const std::vector<std::vector<int>>& otherTunings, int fretCount)
{
    bool enoughStrings = false;
    const auto holds = [&](const std::vector<int>& strings) {
        if (strings.empty() || int(strings.size()) < struck)
            return false;
        enoughStrings = true;
        const auto [low, high] = std::minmax_element(strings.begin(), strings.end());
        for (int octave = -widestOctaveShift; octave <= widestOctaveShift; ++octave) {
            const int from = lowest + 12 * octave;
            const int to = highest + 12 * octave;
            if (from >= 0 && to <= 127 && from >= *low && to <= *high + fretCount)
                return true;
        }
        return false;
    };
    if (holds(tuning) || std::any_of(otherTunings.begin(), otherTunings.end(), holds))
        return {};
    if (!enoughStrings)
        return QStringLiteral("No tuning holds this track: it strikes %1 notes at once, more than any tuning has "
                              "strings. Leave it out to import the other tracks.")
            .arg(struck);
    return QStringLiteral("No tuning holds this track at any octave: its notes reach from %1 to %2, wider than the "
                          "strings and frets of any tuning. Leave it out to import the other tracks.")
        .arg(keyName(lowest), keyName(highest));
}

// What the grid and the strings change of a track that fits, in sentences and in a few words.
void describeChanges(FitCheck& check, bool drums, std::size_t inFile, std::size_t stringCount)
{
    QStringList sentences;
    QStringList words;
    if (check.merged > 0) {
        const QString what = drums ? QStringLiteral("hit") : QStringLiteral("note");
        sentences << (check.merged == 1 ? QStringLiteral("1 of the %1 %2s in the file falls on a grid step where its "
                                                         "key is already struck and joins that %2.")
                                              .arg(inFile)
                                              .arg(what)
                                        : QStringLiteral("%1 of the %2 %3s in the file fall on a grid step where their "
                                                         "key is already struck and join that %3.")
                                              .arg(check.merged)
                                              .arg(inFile)
                                              .arg(what));
        words << QStringLiteral("%1 merged").arg(check.merged);
    }
    if (check.shortened > 0) {
        sentences << (check.shortened == 1
                          ? QStringLiteral("1 held note ends where a later note is struck, so that what sounds "
                                           "together lies within one hand span.")
                          : QStringLiteral("%1 held notes end where a later note is struck, so that what sounds "
                                           "together lies within one hand span.")
                                .arg(check.shortened));
        words << QStringLiteral("%1 shortened").arg(check.shortened);
    }
    if (check.dropped > 0) {
        sentences << droppedHitsText(check.dropped, stringCount);
        words << QStringLiteral("%1 left out").arg(check.dropped);
    }
    check.message = sentences.join(QLatin1Char(' '));
    check.summary = words.join(QStringLiteral(", "));
}

}

FitCheck checkFit(const MidiTrack& track, const std::vector<int>& tuning, int octave, int positionGrid, int lengthGrid,
                  int fretCount, const std::vector<std::vector<int>>& otherTunings)
{
    FitCheck check;
    const bool drums = track.channel == percussionSourceChannel;
    try {
        std::vector<Note> notes = track.notes;
        quantizeNotes(notes, positionGrid, lengthGrid, octave);
        check.merged = int(track.notes.size() - notes.size());
        check.imported = int(notes.size());
        std::map<int, int> strings;
        if (drums) {
            check.dropped = placeHits(notes, tuning.size(), strings);
            check.imported -= check.dropped;
        } else if (!placeNotes(notes, tuning, fretCount, strings, &check.shortened)) {
            check.fits = false;
            const auto [lowest, highest] = std::minmax_element(
                track.notes.begin(), track.notes.end(), [](const Note& a, const Note& b) { return a.pitch < b.pitch; });
            // Without a library to try, only the row's own tuning is known, which is no ground to say none holds.
            if (!otherTunings.empty())
                check.message = noTuningText(lowest->pitch, highest->pitch, mostStruckAtOnce(notes), tuning,
                                             otherTunings, fretCount);
            check.noTuningHolds = !check.message.isEmpty();
            if (!check.noTuningHolds)
                check.message = placementProblem(notes, tuning, fretCount);
        }
    } catch (const std::exception& error) {
        check.fits = false;
        check.message = QString::fromUtf8(error.what());
    }
    if (check.fits) {
        describeChanges(check, drums, track.notes.size(), tuning.size());
    } else {
        // The reason stands below the table; the row keeps the count of what the grid merges.
        check.summary = check.noTuningHolds ? QStringLiteral("Fits no tuning") : QStringLiteral("Does not fit");
        if (check.merged > 0)
            check.summary += QStringLiteral(", %1 merged").arg(check.merged);
    }
    return check;
}

RowsVerdict checkRows(const std::vector<RowChoice>& rows)
{
    RowsVerdict verdict;
    bool anySelected = false;
    bool allGood = true;
    struct Use {
        bool percussion;
        int instrument;
    };
    std::map<std::pair<int, int>, std::vector<Use>> used;
    for (const RowChoice& row : rows) {
        if (!row.ticked)
            continue;
        anySelected = true;
        allGood = allGood && row.fits;
        const bool channel10 = row.channel1 == 10 || row.channel2 == 10;
        if (row.percussion ? !(row.channel1 == 10 && row.channel2 == 10) : channel10) {
            verdict.message = QStringLiteral("Channel 10 is reserved for percussion.");
            allGood = false;
        }
        for (const int channel : std::set<int>{row.channel1, row.channel2}) {
            std::vector<Use>& earlier = used[{row.port, channel}];
            for (const Use& use : earlier) {
                if (!(use.percussion && row.percussion && use.instrument == row.instrument)) {
                    verdict.message =
                        QStringLiteral("Selected tracks share an output channel. Choose separate channels or ports.");
                    allGood = false;
                    break;
                }
            }
            earlier.push_back({row.percussion, row.instrument});
        }
    }
    if (!anySelected)
        verdict.message = QStringLiteral("No tracks selected.");
    verdict.importable = anySelected && allGood;
    return verdict;
}

}
