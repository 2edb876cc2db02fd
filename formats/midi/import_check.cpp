#include "formats/midi/import_check.h"

#include "formats/midi/import_quantize.h"
#include "formats/midi/import_rows.h"
#include "formats/midi/note_placement.h"

#include <exception>
#include <map>
#include <set>

namespace tesk::midiImport {

FitCheck checkFit(const MidiTrack& track, const std::vector<int>& tuning, int octave, int positionGrid, int lengthGrid)
{
    FitCheck check;
    try {
        std::vector<Note> notes = track.notes;
        quantizeNotes(notes, positionGrid, lengthGrid, octave);
        std::map<int, int> strings;
        check.fits = placeNotes(notes, tuning, track.channel == percussionSourceChannel, strings);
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
