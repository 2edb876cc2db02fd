/*
 * Answers from the page's caches how ties and vibrato run through a track and how much room a bar
 * takes, computing either only when no fitting entry exists. The two caches are linked by a build
 * number: track decorations get a fresh one at each build, and a bar's extents remember the one
 * they were last checked against. After a rebuild, extents are thus kept if the bar's vibrato came
 * out the same and measured again if not.
 */
#include "view/layout_measure_room.h"

#include "model/alternate_endings.h"
#include "view/effect_lines.h"
#include "view/measure_room.h"
#include "view/track_transposition.h"

namespace tesk::layout {

// An index outside the score, or a page without one, gets empty decorations, which are numbered
// and cached like others.
const ScorePage::TrackDecorations& trackDecorations(ScorePage& page, int track)
{
    const auto found = page.decorationCache.find(track);
    if (found != page.decorationCache.end())
        return found->second;
    ScorePage::TrackDecorations decorations;
    if (page.score && track >= 0 && static_cast<std::size_t>(track) < page.score->tracks.size()) {
        const Track& shown = page.score->tracks[static_cast<std::size_t>(track)];
        decorations.struckTies = struckTies(shown, &decorations.tieCarries, &decorations.tieTrills);
        // Needs the struck ties worked out just above, so the order of these calls matters.
        decorations.vibratoFlags =
            engraving::vibratoContinuation(shown, decorations.struckTies, &decorations.vibratoCarries);
        decorations.endingMasks = endingMasks(repeatMarks(shown.measures));
    }
    decorations.buildNumber = ++page.decorationBuildCounter;
    return page.decorationCache.emplace(track, std::move(decorations)).first->second;
}

// Finds the track by address, not by content: a copy of a track gets the empty set, which is
// static so that the returned reference stays valid.
const StruckTies& struckTiesOf(ScorePage& page, const Track& track)
{
    static const StruckTies none;
    if (page.score)
        for (std::size_t t = 0; t < page.score->tracks.size(); ++t)
            if (&page.score->tracks[t] == &track)
                return trackDecorations(page, static_cast<int>(t)).struckTies;
    return none;
}

const MeasureExtents& measureExtents(ScorePage& page, const Track& track, const Measure& bar, const MeasureBox& box,
                                     bool lastInRow, const ScorePage::TrackDecorations& decorations)
{
    const auto found = page.extentsCache.find(&bar);
    // The display settings copied further down are not compared here, so changing one requires the
    // cached extents to be dropped.
    if (found != page.extentsCache.end() && found->second.lastInRow == lastInRow &&
        found->second.positions == box.positions) {
        ScorePage::MeasureExtentsEntry& entry = found->second;
        if (entry.buildNumber == decorations.buildNumber)
            return entry.extents;
        // The decorations were rebuilt, but this bar is measured again only if its own vibrato
        // differs.
        std::vector<std::uint8_t> signature = engraving::vibratoSignature(bar, decorations.vibratoFlags);
        if (signature == entry.vibratoSignature) {
            // Taking over the new number lets the next call return without building the signature.
            entry.buildNumber = decorations.buildNumber;
            return entry.extents;
        }
    }
    engraving::MeasureRoomSettings settings = engraving::MeasureRoomSettings::withActiveFonts();
    settings.showNotation = page.showNotation;
    settings.showTab = page.showTab;
    settings.diagramsInScore = page.diagramsInScore;
    settings.diagramsAreBelow = page.diagramsAreBelow;
    settings.forceHorizontal = page.forceHorizontal;
    settings.musicFont = page.musicFontFamily;
    settings.staffSpace = page.staffSpace;
    settings.tabLineSpacing = page.tabLineSpacing;
    settings.transposition = engraving::shownTransposition(page, track);
    settings.headBox = [&page](int code, bool diamond, int value) {
        return page.noteheadGlyph(code, diamond, value).box;
    };

    ScorePage::MeasureExtentsEntry entry;
    entry.extents = engraving::measureExtents(track, bar, box, lastInRow, decorations.vibratoFlags,
                                              decorations.struckTies, settings, &decorations.tieTrills);
    entry.positions = box.positions;
    entry.vibratoSignature = engraving::vibratoSignature(bar, decorations.vibratoFlags);
    entry.buildNumber = decorations.buildNumber;
    entry.lastInRow = lastInRow;
    // There is one entry per bar record, so this replaces an outdated one; the reference returned
    // points into the cache.
    return page.extentsCache.insert_or_assign(&bar, std::move(entry)).first->second.extents;
}

}
