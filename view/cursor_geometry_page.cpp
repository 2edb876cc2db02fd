// The page's edit-cursor boxes, in layout units, from the finished layout and the cursor state: the box on the
// cursor string, the box round the cursor note's head in the notation staff, and the grey companion box.
#include "view/score_page.h"

#include "view/beams.h"
#include "view/hit_test.h"
#include "view/stems.h"
#include "view/track_transposition.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace tesk::engraving;

// Null when there is no score or currentTrack is out of range; the lookups below pass that null
// on, so each caller has one pointer to test.
const tesk::Track* shownTrack(const ScorePage& page)
{
    if (!page.score || page.currentTrack < 0 ||
        static_cast<std::size_t>(page.currentTrack) >= page.score->tracks.size())
        return nullptr;
    return &page.score->tracks[static_cast<std::size_t>(page.currentTrack)];
}

const tesk::Measure* measureAtCursor(const ScorePage& page)
{
    const tesk::Track* track = shownTrack(page);
    if (track == nullptr || page.cursorBar < 0 || static_cast<std::size_t>(page.cursorBar) >= track->measures.size())
        return nullptr;
    return &track->measures[static_cast<std::size_t>(page.cursorBar)];
}

// cursorBeat counts within the beats of the cursor voice, not within the whole bar.
const tesk::Beat* beatAtCursor(const ScorePage& page)
{
    const tesk::Measure* bar = measureAtCursor(page);
    if (bar == nullptr)
        return nullptr;
    const auto beats = voiceBeats(*bar, page.cursorVoice);
    if (page.cursorBeat < 0 || static_cast<std::size_t>(page.cursorBeat) >= beats.size())
        return nullptr;
    return beats[static_cast<std::size_t>(page.cursorBeat)];
}

// The last note of the cursor beat on the cursor string.
const tesk::Note* noteAtCursor(const ScorePage& page)
{
    const tesk::Beat* beat = beatAtCursor(page);
    if (beat == nullptr)
        return nullptr;
    const tesk::Note* found = nullptr;
    for (const tesk::Note& note : beat->notes)
        if (note.string == page.cursorString)
            found = &note;
    return found;
}

// Finds the beat by address, so it must be the object stored in the bar. Groups of a single beat
// do not count, and the group is left untouched when the result is false.
bool inBeamGroup(const tesk::Measure& bar, const tesk::Beat& beat, std::vector<const tesk::Beat*>* group)
{
    for (const auto& candidate : beamGroups(bar))
        if (candidate.size() >= 2 && std::find(candidate.begin(), candidate.end(), &beat) != candidate.end()) {
            *group = candidate;
            return true;
        }
    return false;
}

}

// The key holds only the beat's address and the stem direction. A cached layout therefore matches
// only while the beat's notes, the staff space and the shown transposition stay as they were when
// it was computed.
const ClusterLayout& ScorePage::clusterLayout(const tesk::Track& track, const tesk::Measure& bar,
                                              const tesk::Beat& beat, bool stemUp)
{
    const auto key = std::make_pair(&beat, stemUp);
    auto found = clusterCache.find(key);
    if (found == clusterCache.end()) {
        const int transposition = tesk::engraving::shownTransposition(*this, track);
        found = clusterCache.emplace(key, noteClusters(track, bar, beat, stemUp, staffSpace, transposition)).first;
    }
    return found->second;
}

// Gives one of two boxes: round the head of the cursor note, or, for a cursor in the notation
// without cursorHasStep, a fixed 14 by 12 box at the height of cursorStep. It is empty during a
// selection, with the notation hidden, or when the bar has no box in the shown track's rows.
QRectF ScorePage::notationCursorRect()
{
    if (selectionActive || !showNotation || !score)
        return {};
    const tesk::Track* track = shownTrack(*this);
    const tesk::Measure* bar = measureAtCursor(*this);
    if (track == nullptr || bar == nullptr)
        return {};

    // The first box of the cursor bar in the rows of the shown track.
    const MeasureBox* box = nullptr;
    const LayoutRow* row = nullptr;
    for (std::size_t r = 0; r < measureRows.size() && r < rows.size() && box == nullptr; ++r) {
        // Rows beyond the end of rowTracks count as rows of the current track.
        const int rowTrack = r < rowTracks.size() ? rowTracks[r] : currentTrack;
        if (rowTrack != currentTrack)
            continue;
        box = boxOfBar(measureRows[r], cursorBar);
        // The row is also set for rows searched in vain, so it may be used only once box is known
        // not to be null.
        row = &rows[r];
    }

    if (!cursorInNotation || cursorHasStep) {
        const tesk::Note* note = noteAtCursor(*this);
        if (note == nullptr)
            return {};
        // A note was found, which needs a cursor beat, so this pointer cannot be null.
        const tesk::Beat& beat = *beatAtCursor(*this);
        const int key = bar->keyAccidentals;
        const int transposition = tesk::engraving::shownTransposition(*this, currentTrack);
        const StaffPosition position = noteStaffPosition(*track, *note, key, transposition);
        const int code = noteheadCode(position, beat.durationValue);
        // Two steps make one staff space. Without a clef transposition, step 38 lies at the staff
        // top and step 30 four spaces below it.
        const double noteY = (19.0 - (position.step + track->clefTranspose) / 2.0) * staffSpace;
        double offset = 0.0;
        QRectF head;
        if (track->isPercussionTrack) {
            // Beamed beats share one stem direction, so it is taken from the whole group; a beat
            // outside a group uses its own stem.
            std::vector<const tesk::Beat*> group;
            const bool up = inBeamGroup(*bar, beat, &group)
                                ? stemUp(*track, *bar, group, staffSpace, transposition)
                                : stemGeometry(*track, *bar, beat, 0, staffSpace, transposition).up;
            const ClusterLayout clusters = noteClusters(*track, *bar, beat, up, staffSpace, transposition);
            head = noteheadGlyph(code, note->harmonicType != 0, beat.durationValue).box;
            if (clusters.stemNote != nullptr) {
                const tesk::Note& stemNote = *clusters.stemNote;
                const int stemCode = noteheadCode(noteStaffPosition(*track, stemNote, key, transposition),
                                                   beat.durationValue);
                const QRectF reference = noteheadGlyph(stemCode, stemNote.harmonicType != 0, beat.durationValue).box;
                const auto side = clusters.displaced.find(note);
                const bool displaced = side != clusters.displaced.end() && side->second;
                // Places the head against the stem, whose x comes from the stem note's head. With
                // the stem up and both heads spanning 0 to 10, the stem is at 9.55: a head on the
                // normal side gets offset 0, a displaced one 9.1. The 0.45 makes head and stem
                // overlap.
                offset = (up ? reference.right() - 0.45 : reference.left() + 0.45) -
                         (up == displaced ? head.left() + 0.45 : head.right() - 0.45);
            }
        } else {
            head = noteheadGlyph(code, false, beat.durationValue).box;
            const bool up = stemGeometry(*track, *bar, beat, 0, staffSpace, transposition).up;
            int toggle = 0;
            double previous = 0.0;
            bool first = true;
            for (const auto& [y, entry] : noteHeights(*track, *bar, beat, staffSpace, transposition)) {
                // Going down from the top head, a gap within reach switches sides and a wider one
                // starts again at 0. With a staff space of 10, heads at 0, 5 and 10 get 0, 1 and
                // 0. The loop stops at the cursor note, keeping its own value.
                toggle = !first && y - previous <= 0.6 * staffSpace ? 1 - toggle : 0;
                first = false;
                previous = y;
                if (entry == note)
                    break;
            }
            offset = toggle * (up ? head.width() : -head.width());
        }
        if (box == nullptr)
            return {};
        const QSizeF size(head.width() + 6.0, head.height() + 6.0);
        const auto column = columnAt(*box, beat.start);
        // A beat without a column still yields the box's size, placed at the origin.
        if (!column)
            return QRectF(QPointF(0.0, 0.0), size);
        // The margin of 3 on each side matches the 6 added to the size above.
        return QRectF(systemLeft + box->x + *column + offset + head.left() - 3.0,
                      row->staffTop + noteY + head.top() - 3.0, size.width(), size.height());
    }

    if (box == nullptr)
        return {};
    const auto column = columnAt(*box, cursorTick());
    // A tick without a column puts the box at the end of the bar's content. Subtracting 7 here and
    // 6 below centres the 14 by 12 box on its point.
    const double x = systemLeft + box->x + (column ? *column : box->contentEnd) - 7.0;
    const double y = row->staffTop + (19.0 - (cursorStep + track->clefTranspose) / 2.0) * staffSpace - 6.0;
    return QRectF(x, y, 14.0, 12.0);
}

// Takes the row from barRows instead of searching, and checks it against both rows and
// measureRows, since both are indexed with it below.
QRectF ScorePage::cursorRect() const
{
    const tesk::Track* track = shownTrack(*this);
    if (track == nullptr || cursorBar < 0 || static_cast<std::size_t>(cursorBar) >= barRows.size())
        return {};
    const int row = barRows[static_cast<std::size_t>(cursorBar)];
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size() || static_cast<std::size_t>(row) >= measureRows.size())
        return {};
    const MeasureBox* box = boxOfBar(measureRows[static_cast<std::size_t>(row)], cursorBar);
    if (box == nullptr)
        return {};
    const std::int64_t tick = cursorTick();
    // The content start serves a box with no columns at all. With the last column at tick 480, a
    // cursor at 960 goes to the content end.
    double column = box->contentStart;
    if (const auto exact = columnAt(*box, tick))
        column = *exact;
    else if (!box->positions.empty())
        column = tick > box->positions.rbegin()->first ? box->contentEnd : box->positions.rbegin()->second;
    const double x = systemLeft + box->x + column - 8.0;

    const LayoutRow& layoutRow = rows[static_cast<std::size_t>(row)];
    double y = 0.0;
    if (showTab) {
        // Strings count from 1, so string 1 lies on the top line and string 3 two line spacings
        // below it.
        y = layoutRow.tabTop + (cursorString - 1) * tabLineSpacing;
    } else {
        // With the tablature hidden the box waits two spaces below the staff top, and moves to the
        // note's height when there is a note on the cursor string.
        y = layoutRow.staffTop + 2.0 * staffSpace;
        const tesk::Note* note = noteAtCursor(*this);
        const tesk::Measure* bar = measureAtCursor(*this);
        if (note != nullptr && bar != nullptr)
            y = layoutRow.staffTop + noteStaffY(*track, *note, bar->keyAccidentals, staffSpace,
                                                tesk::engraving::shownTransposition(*this, currentTrack));
    }
    return QRectF(x, y - 7.0, 16.0, 14.0);
}

// The companion stands in the staff where the cursor is not: the notation box for a cursor in the
// tablature, the tablature box for one in the notation. The second needs a note on the cursor
// string, and showTab makes cursorRect choose its tablature branch.
QRectF ScorePage::companionCursorRect()
{
    if (playbackTick >= 0)
        return {};
    if (!cursorInNotation)
        return notationCursorRect();
    if (!selectionActive && cursorHasStep && showTab && noteAtCursor(*this) != nullptr)
        return cursorRect();
    return {};
}
