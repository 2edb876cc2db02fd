#include "formats/midi/import_check.h"

#include "formats/midi/drum_hits.h"
#include "formats/midi/import_quantize.h"
#include "formats/midi/import_rows.h"
#include "formats/midi/note_placement.h"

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

FitCheck checkFit(const MidiTrack& track, const std::vector<int>& tuning, int octave, int positionGrid, int lengthGrid,
                  int fretCount)
{
    FitCheck check;
    try {
        std::vector<Note> notes = track.notes;
        quantizeNotes(notes, positionGrid, lengthGrid, octave);
        std::map<int, int> strings;
        if (track.channel == percussionSourceChannel) {
            const int dropped = placeHits(notes, tuning.size(), strings);
            if (dropped > 0)
                check.message = droppedHitsText(dropped, tuning.size());
            return check;
        }
        int shortened = 0;
        check.fits = placeNotes(notes, tuning, fretCount, strings, &shortened);
        if (!check.fits)
            check.message = placementProblem(notes, tuning, fretCount);
        else if (shortened > 0)
            check.message = QStringLiteral("All notes fit, %1 of them cut short where later notes need their strings.")
                                .arg(shortened);
    } catch (const std::exception& error) {
        check.fits = false;
        check.message = QString::fromUtf8(error.what());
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
