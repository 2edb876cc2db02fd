// Hammer arcs, grace-note transitions and the legato that enters a bar from the previous one.
#include "view/ties.h"

#include <algorithm>

namespace tesk::engraving {

QPainterPath hammerArcPath(QPointF p0, QPointF p1, double offset)
{
    // Both control points sit a quarter of the way in and are shifted by the full offset, so
    // between level ends the arc bulges by three quarters of it: 5.25 for an offset of 7. A
    // positive offset bends it downwards.
    const double quarter = (p1.x() - p0.x()) / 4;
    QPainterPath path(p0);
    path.cubicTo(QPointF(p0.x() + quarter, p0.y() + offset), QPointF(p1.x() - quarter, p1.y() + offset), p1);
    return path;
}

QPainterPath graceTransitionPath(int transition, double graceX, double mainX, double graceY, double mainY)
{
    QPainterPath path;
    switch (transition) {
    case 1:
        path.moveTo(graceX + 5, graceY);
        path.lineTo(mainX - 5, mainY);
        break;
    case 2: {
        const QPointF tip(mainX - 4, mainY - 5);
        path.moveTo(graceX + 4, graceY - 3);
        // The bend peaks towards a point 12 above the higher note: heights 50 and 40 give 28.
        path.quadTo(QPointF(mainX - 9, std::min(graceY, mainY) - 12), tip);
        path.moveTo(tip);
        path.lineTo(mainX - 8, mainY - 8);
        path.moveTo(tip);
        path.lineTo(mainX - 3, mainY - 10);
        break;
    }
    case 3:
        path = hammerArcPath(QPointF(graceX + 3, graceY + 4), QPointF(mainX - 4, mainY + 4), 7);
        break;
    // Other transitions give an empty path.
    default:
        break;
    }
    return path;
}

std::optional<IncomingLegato> incomingLegato(const Measure& previousBar, int voice, int string)
{
    const Note* last = nullptr;
    for (const Beat& beat : previousBar.beats) {
        if (beat.voice != voice)
            continue;
        // Such a beat forgets the notes before it, while a beat that merely lacks this string
        // keeps the last one found.
        if (beat.status == 2) {
            last = nullptr;
            continue;
        }
        for (const Note& note : beat.notes)
            if (note.string == string)
                last = &note;
    }
    if (last == nullptr)
        return std::nullopt;
    IncomingLegato legato;
    // Points into previousBar, which must outlive the result.
    legato.previous = last;
    legato.hammer = last->hammer;
    legato.slide = std::any_of(last->slides.begin(), last->slides.end(), [](int s) { return s == 1 || s == 2; });
    if (!legato.hammer && !legato.slide)
        return std::nullopt;
    return legato;
}

QLineF incomingHammerEnds(double barLeftX, double noteX, double y, bool up)
{
    const double arcY = y + (up ? 5 : -5);
    return QLineF(barLeftX + 2, arcY, noteX - 3, arcY);
}

QLineF incomingSlideLine(double barLeftX, double noteX, double y, int previousFret, int fret, double rise)
{
    // From fret 5 to 7 at y 100 with a rise of 3 the line climbs from 103 to 100; equal frets
    // start above, like a falling slide.
    return QLineF(barLeftX + 2, y + (previousFret < fret ? rise : -rise), noteX - 7, y);
}

}
