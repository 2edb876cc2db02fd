/*
 * Tells whether a MIDI track can be imported with given settings, and whether a set of rows can be
 * imported together. checkFit runs the same quantizing and string placement as buildScore on a
 * copy of the notes and counts what they merge, shorten or leave out. Where placement fails,
 * libraryReach decides whether the message concerns the row's own tuning or goes on to
 * describeNoLibraryTuning. checkRows needs only the resulting fits flag and each row's output
 * choices. Problems come back as text in the result.
 */
#include "formats/midi/import_check.h"

#include "formats/midi/drum_hits.h"
#include "formats/midi/import_quantize.h"
#include "formats/midi/import_retuning.h"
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

// Tried in both directions, so 13 positions per tuning with the unshifted one.
constexpr int widestOctaveShift = 6;

// Whether the row's tuning or one of the others could hold notes from lowest to highest, struck that many at
// once, at some octave (every pitch within its strings and frets, strings enough for the notes struck together),
// and whether any of them has strings enough.
struct LibraryReach {
    bool holds = false;
    bool enoughStrings = false;
};

// Expects the pitches without the row's octave shift, as it tries the shifts itself. The test is a
// coarse one: it compares the range and the number of strings, not whether a hand can reach the
// notes struck together.
LibraryReach libraryReach(int lowest, int highest, int struck, const std::vector<int>& tuning,
                          const std::vector<std::vector<int>>& otherTunings, int fretCount)
{
    LibraryReach reach;
    const auto holds = [&](const std::vector<int>& strings) {
        // A tuning with too few strings is passed over before enoughStrings is set, so that flag
        // stays false only when no tuning tried could take the largest chord.
        if (strings.empty() || int(strings.size()) < struck)
            return false;
        reach.enoughStrings = true;
        const auto [low, high] = std::minmax_element(strings.begin(), strings.end());
        for (int octave = -widestOctaveShift; octave <= widestOctaveShift; ++octave) {
            const int from = lowest + 12 * octave;
            const int to = highest + 12 * octave;
            // With open strings from 40 to 64 and 24 frets the reach is 40 to 88. Notes from 30 to
            // 50 miss it as they are but fit one octave up, at 42 to 62.
            if (from >= 0 && to <= 127 && from >= *low && to <= *high + fretCount)
                return true;
        }
        return false;
    };
    // The search stops at the first tuning that holds; enoughStrings is then already true, so
    // stopping early loses nothing.
    reach.holds = holds(tuning) || std::any_of(otherTunings.begin(), otherTunings.end(), holds);
    return reach;
}

// Pitches lowest string first, as a guitarist names a tuning: "G1 C2 F2 A#2 D3 G3".
QString tuningFromLowest(std::vector<int> tuning)
{
    // Sorts its own copy, as the order of strings in the caller's tuning has meaning.
    std::sort(tuning.begin(), tuning.end());
    QStringList names;
    for (const int pitch : tuning)
        names << keyName(pitch);
    return names.join(QLatin1Char(' '));
}

// What the row says of notes (as imported) that no tuning of the library holds at any octave: a tuning of the
// row's own strings that holds them, when one is found; that no tuning of its strings and frets can, when none
// can; else that none was found.
void describeNoLibraryTuning(FitCheck& check, const std::vector<Note>& notes, const std::vector<int>& tuning,
                             int fretCount, bool enoughStrings)
{
    // The cases below run from the plainest obstacle to the most specific, and each return relies
    // on the earlier ones being ruled out.
    check.noTuningHolds = true;
    const int struck = mostStruckAtOnce(notes);
    // Here no choice of tuning or octave can help, so the advice is to leave the track out.
    if (!enoughStrings) {
        check.message = QStringLiteral("No tuning holds this track: it strikes %1 notes at once, more than any tuning "
                                       "has strings. Leave it out to import the other tracks.")
                            .arg(struck);
        check.summary = QStringLiteral("Fits no tuning");
        return;
    }
    // Stands for the next three outcomes; the last one, where no tuning of these strings can hold
    // the notes, replaces it.
    check.summary = QStringLiteral("Fits no library tuning");
    // Notes the octave moves beyond MIDI fit no strings at all: the octave is what to change.
    if (std::any_of(notes.begin(), notes.end(), [](const Note& note) { return note.pitch < 0 || note.pitch > 127; })) {
        check.message = placementProblem(notes, tuning, fretCount);
        return;
    }
    // These are the notes with the octave applied, so the range named in the message is that of
    // the import, not of the file.
    const auto [lowest, highest] = std::minmax_element(
        notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.pitch < b.pitch; });
    const QString range = QStringLiteral("No tuning of the library holds this track at any octave: its notes reach "
                                         "from %1 to %2.")
                              .arg(keyName(lowest->pitch), keyName(highest->pitch));
    // Kept in the result as well as described, so the caller has the tuning itself and not just
    // its text.
    check.retuning = retuningThatHolds(notes, tuning, fretCount);
    if (!check.retuning.empty()) {
        check.message = range + QStringLiteral(" With its lowest string at %1, tuned %2, its %3 strings hold every "
                                               "note within %4 frets. Set this tuning, or leave the track out to "
                                               "import the other tracks.")
                                    .arg(keyName(*std::min_element(check.retuning.begin(), check.retuning.end())),
                                         tuningFromLowest(check.retuning))
                                    .arg(tuning.size())
                                    .arg(fretCount);
        return;
    }
    // A failed search is no proof. Unless it is shown that no tuning of this many strings can hold
    // the notes, the message says just that none was found.
    if (!noTuningOfStringsHolds(notes, tuning.size(), fretCount)) {
        check.message = range + QStringLiteral(" No tuning of its %1 strings was found that holds it either. Set its "
                                               "strings and frets with its Tuning button, or leave it out to import the "
                                               "other tracks.")
                                    .arg(tuning.size());
        return;
    }
    check.summary = QStringLiteral("Fits no tuning of %1 strings").arg(tuning.size());
    // Two causes remain: more notes struck at once than strings, which more frets cannot cure, or
    // notes too far apart, where either more strings or more frets may help.
    check.message = struck > int(tuning.size())
                        ? QStringLiteral("No tuning of %1 strings holds this track: it strikes %2 notes at once. Choose "
                                         "more strings with its Tuning button, or leave it out to import the other "
                                         "tracks.")
                              .arg(tuning.size())
                              .arg(struck)
                        : QStringLiteral("No tuning of %1 strings with %2 frets holds this track: its notes from %3 to "
                                         "%4 lie too far apart for them. Choose more strings or frets with its Tuning "
                                         "button, or leave it out to import the other tracks.")
                              .arg(tuning.size())
                              .arg(fretCount)
                              .arg(keyName(lowest->pitch), keyName(highest->pitch));
}

// What the grid and the strings change of a track that fits, in sentences and in a few words.
void describeChanges(FitCheck& check, bool drums, std::size_t inFile, std::size_t stringCount)
{
    // Both lists grow in step, one entry per kind of change. When nothing changed they stay empty,
    // and so do message and summary.
    QStringList sentences;
    QStringList words;
    if (check.merged > 0) {
        const QString what = drums ? QStringLiteral("hit") : QStringLiteral("note");
        // A single note needs its own sentence for the verb forms, and its count is written out,
        // so the placeholders start at the file's total there.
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
        // Shares its wording with other callers through droppedHitsText; only drum tracks get
        // here, since checkFit sets dropped for them alone.
        sentences << droppedHitsText(check.dropped, stringCount);
        words << QStringLiteral("%1 left out").arg(check.dropped);
    }
    check.message = sentences.join(QLatin1Char(' '));
    check.summary = words.join(QStringLiteral(", "));
}

}

// Drums and pitched tracks differ in what can fail. Drum hits without a string are counted as left
// out and the track still fits, while one pitched note that cannot be placed makes the whole track
// unfit.
FitCheck checkFit(const MidiTrack& track, const std::vector<int>& tuning, int octave, int positionGrid, int lengthGrid,
                  int fretCount, const std::vector<std::vector<int>>& otherTunings)
{
    FitCheck check;
    const bool drums = track.channel == percussionSourceChannel;
    try {
        // A copy, because quantizing and placing change the notes and the file's own are still
        // needed for the counts and the range.
        std::vector<Note> notes = track.notes;
        quantizeNotes(notes, positionGrid, lengthGrid, octave);
        // Quantizing joins notes that fall on one key and step, so the loss in size is the number
        // merged: 100 notes in the file and 96 afterwards give 4.
        check.merged = int(track.notes.size() - notes.size());
        check.imported = int(notes.size());
        std::map<int, int> strings;
        if (drums) {
            check.dropped = placeHits(notes, tuning.size(), strings);
            // Imported ends up as the hits that are really written: 96 after merging with 6 left
            // out makes 90.
            check.imported -= check.dropped;
        } else if (!placeNotes(notes, tuning, fretCount, strings, &check.shortened)) {
            check.fits = false;
            // Taken from the file's notes, since libraryReach adds the octaves itself; the shifted
            // notes would move its range of octaves. The count struck at once comes from the
            // quantized notes, because the grid can bring strikes together.
            const auto [lowest, highest] = std::minmax_element(
                track.notes.begin(), track.notes.end(), [](const Note& a, const Note& b) { return a.pitch < b.pitch; });
            // Without a library to try, only the row's own tuning is known, which is no ground to say none holds.
            const LibraryReach reach =
                otherTunings.empty() ? LibraryReach{true, true}
                                     : libraryReach(lowest->pitch, highest->pitch, mostStruckAtOnce(notes), tuning,
                                                    otherTunings, fretCount);
            // Some tuning could hold the track, so the message explains what is wrong with the
            // present one.
            if (reach.holds)
                check.message = placementProblem(notes, tuning, fretCount);
            else
                describeNoLibraryTuning(check, notes, tuning, fretCount, reach.enoughStrings);
        }
    } catch (const std::exception& error) {
        // An error from quantizing or placing becomes the row's message. Counts set before it was
        // thrown remain, so a merged count can still be added below.
        check.fits = false;
        check.message = QString::fromUtf8(error.what());
    }
    if (check.fits) {
        describeChanges(check, drums, track.notes.size(), tuning.size());
    } else {
        // The reason stands below the table; the row keeps the count of what the grid merges.
        if (check.summary.isEmpty())
            check.summary = QStringLiteral("Does not fit");
        // Appended to the summary, giving for example "Does not fit, 4 merged".
        if (check.merged > 0)
            check.summary += QStringLiteral(", %1 merged").arg(check.merged);
    }
    return check;
}

// Goes through the rows in order and keeps one message: a later problem replaces an earlier one. A
// row that does not fit blocks the import without adding a message here.
RowsVerdict checkRows(const std::vector<RowChoice>& rows)
{
    RowsVerdict verdict;
    bool anySelected = false;
    bool allGood = true;
    struct Use {
        bool percussion;
        int instrument;
    };
    // Keyed by port and channel, so the same channel on two ports is no conflict.
    std::map<std::pair<int, int>, std::vector<Use>> used;
    for (const RowChoice& row : rows) {
        // Unticked rows neither claim a channel nor count as a selection.
        if (!row.ticked)
            continue;
        anySelected = true;
        allGood = allGood && row.fits;
        const bool channel10 = row.channel1 == 10 || row.channel2 == 10;
        // Channels count from 1 here. A percussion row needs both of its channels on 10, and
        // another row may have neither there: 9 and 10 is refused for both kinds.
        if (row.percussion ? !(row.channel1 == 10 && row.channel2 == 10) : channel10) {
            verdict.message = QStringLiteral("Channel 10 is reserved for percussion.");
            allGood = false;
        }
        // The set folds a row's two channels into one when they are equal; otherwise the row would
        // clash with itself.
        for (const int channel : std::set<int>{row.channel1, row.channel2}) {
            std::vector<Use>& earlier = used[{row.port, channel}];
            for (const Use& use : earlier) {
                // Sharing is allowed just between percussion rows with the same instrument. Two
                // pitched rows on one channel clash even when their instruments are equal.
                if (!(use.percussion && row.percussion && use.instrument == row.instrument)) {
                    verdict.message =
                        QStringLiteral("Selected tracks share an output channel. Choose separate channels or ports.");
                    allGood = false;
                    break;
                }
            }
            // Recorded even after a clash, so later rows are compared with this one too.
            earlier.push_back({row.percussion, row.instrument});
        }
    }
    if (!anySelected)
        verdict.message = QStringLiteral("No tracks selected.");
    // Without the anySelected test an empty selection would pass, as allGood starts out true.
    verdict.importable = anySelected && allGood;
    return verdict;
}

}
