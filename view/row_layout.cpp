#include "view/row_layout.h"

#include <algorithm>

namespace tesk::layout {

void addBar(RowFacts& facts, const Measure& bar, const Measure* previous, const MeasureExtents& extents,
            int endingMask, bool opensSystem)
{
    const int previousFeel = previous ? previous->tripletFeel : 0;
    if (bar.tripletFeel != previousFeel)
        facts.tripletGap = 24.0;
    if (opensSystem && !bar.markerTitle.empty())
        facts.markerRow = true;
    if (!bar.direction.empty() || !bar.fromDirection.empty()) {
        const double gap = (bar.direction == "Fine" && !bar.fromDirection.empty()) ? 40.0 : 24.0;
        facts.directionGap = std::max(facts.directionGap, gap);
    }
    if (bar.repeatClose > 1)
        facts.repeatGap = 32.0;
    else if (endingMask != 0)
        facts.repeatGap = std::max(facts.repeatGap, 18.0);

    MeasureExtents& row = facts.extents;
    row.beatText = std::max(row.beatText, extents.beatText);
    row.chord = std::max(row.chord, extents.chord);
    row.fingering = std::max(row.fingering, extents.fingering);
    row.tappedHarmonic = std::max(row.tappedHarmonic, extents.tappedHarmonic);
    row.effectRowHeight = std::max(row.effectRowHeight, extents.effectRowHeight);
    row.vibratoRow = std::max(row.vibratoRow, extents.vibratoRow);
    row.tremoloDip = std::max(row.tremoloDip, extents.tremoloDip);
    row.tremoloRise = std::max(row.tremoloRise, extents.tremoloRise);
    row.dipUnderStaff = std::max(row.dipUnderStaff, extents.dipUnderStaff);
    row.vibratoOverBend = std::max(row.vibratoOverBend, extents.vibratoOverBend);
    row.top = std::min(row.top, extents.top);
    row.bottom = std::max(row.bottom, extents.bottom);
    row.accent = row.accent || extents.accent;
    row.effectRow = row.effectRow || extents.effectRow;
    row.letRing = row.letRing || extents.letRing;
    row.octaveUp = row.octaveUp || extents.octaveUp;
    row.octaveDown = row.octaveDown || extents.octaveDown;
    facts.letRing = facts.letRing || extents.letRing;
    if (extents.effectRow && !facts.palmMute)
        for (const Beat& beat : bar.beats)
            for (const Note& note : beat.notes)
                facts.palmMute = facts.palmMute || note.palmMute;
}

namespace {

// Where the row's marks start and end, for rows set closer than the stack's own spacing: the labels over the
// staves, else the highest head, stem or effect line; below, what hangs under the last staff, trimmed to the
// room a note with its accidental or a fret number really takes when nothing else hangs there.
void inkReach(RowStack& s, const RowFacts& facts, const RowStyle& style, double contentBottom)
{
    const MeasureExtents& e = facts.extents;
    // Chord names set between the staves take room there only in a row that has chords.
    const bool chordsBelow = style.diagramsBelowStaff && e.chord > 0;
    if (!style.showNotation || s.stack > 0) {
        s.inkTop = s.gap;
    } else {
        // A bar number is raised over the lines drawn above the staff.
        const bool linesOver = e.effectRow || e.accent || e.octaveUp || e.vibratoOverBend > 0;
        s.inkTop = std::min(s.staffTop - s.aboveNotation + inkPadAbove - (linesOver ? barNumberHeight + 1.0 : 0.0),
                            s.staffTop + e.top - accidentalOver);
    }
    s.inkBottom = s.height;
    const bool lyricsBelow = facts.lyricLines > 0 && !style.showTab;
    if (style.showTab) {
        const bool hangs = style.showRhythm || e.tremoloDip > 0 || e.fingering > 0 || e.tappedHarmonic > 0;
        s.inkBottom = hangs ? contentBottom
                            : s.tabTop + (style.strings - 1) * rowTabLineSpacing + fretNumberReach;
    } else if (style.showNotation && !lyricsBelow && !facts.letRing && !facts.icon && !e.octaveDown &&
               !facts.palmMute && !chordsBelow) {
        s.inkBottom = s.staffTop + staffHeight + s.belowNotation - 10.0 + accidentalUnder;
    }
    // Between the notation and the tablature, with no effect line, label, chord, icon or lyric there, only the
    // lowest notes and the highest fret numbers need the room.
    if (style.showNotation && style.showTab && !e.effectRow && !facts.letRing && !facts.icon && !e.octaveDown &&
        !chordsBelow && facts.lyricLines == 0) {
        const double notes = s.staffTop + staffHeight + s.belowNotation - 10.0 + accidentalUnder;
        s.tabRoom = std::max(s.tabTop - fretNumberReach - notes - staffClearance, 0.0);
    }
}

}

RowStack stackRow(const RowFacts& facts, const RowStyle& style, double gap)
{
    const MeasureExtents& e = facts.extents;
    const bool chordAbove = !style.diagramsBelowStaff;
    RowStack s;
    s.gap = gap;
    s.tempoBand = std::max(facts.tempoRow + (facts.tempoRow > 0 ? style.scoreTextExtra : 0.0), 0.0) + facts.tempoOver;
    s.markerHeight = facts.markerRow ? style.markerSize * 1.1 + 2.0 : 0.0;
    s.stack = facts.directionGap + facts.repeatGap + facts.tripletGap + s.tempoBand + e.beatText + s.markerHeight +
              (chordAbove ? e.chord : 0.0);
    double pad = 5.0;
    if (e.beatText > 0 || facts.markerRow || (e.chord > 0 && chordAbove))
        pad = 3.0;
    s.aboveNotation = e.vibratoOverBend + (e.effectRow ? std::max(e.vibratoRow, 4.0) : 0.0) + (e.accent ? 12.0 : 0.0) +
                      (e.octaveUp ? 20.0 : 0.0) + pad - e.top;
    // Without the tablature the effect labels, bends and tremolo-bar amounts stack over the notation staff from
    // clear of its highest head or stem, so the room above the staff covers that stack too.
    if (style.showNotation && !style.showTab && e.effectRow)
        s.aboveNotation = std::max(s.aboveNotation, std::max(18.0, 12.0 - e.top) + e.effectRowHeight - 18.0 + pad);
    // The labels above stand clear of the bar numbers, which a line's clef or the first notes may raise.
    if (style.showNotation && s.stack > 0)
        s.aboveNotation = std::max(s.aboveNotation, facts.numberRoom);

    double above = s.aboveNotation;
    if (!style.showNotation)
        above = std::max(e.effectRow ? e.effectRowHeight : (e.accent ? 22.0 : 12.0), e.tremoloRise);
    const double icons = facts.icon ? iconBand + facts.iconOver : 0.0;
    s.staffTop = s.stack + gap + above + (style.showNotation ? 0.0 : icons) +
                 (facts.letRing && !style.showNotation ? 18.0 : 0.0);
    // The icons keep a band of their own, which no label, line or fret number enters: over the tablature alone,
    // above the marks stacked over it; under the notation, below its chords and "let ring", over the effect row.
    s.iconLine = s.staffTop - above - iconBand + iconInset;

    s.belowNotation = (e.accent ? 16.0 : 0.0) + e.bottom + (e.octaveDown ? 30.0 : 10.0) - staffHeight;
    const double chordsBelow = style.diagramsBelowStaff ? e.chord : 0.0;
    const double letRingGap = facts.letRing ? 18.0 : 0.0;
    // Under the notation alone a palm-mute label hangs just under the band: the icons keep to its top.
    if (style.showNotation)
        s.iconLine =
            s.staffTop + staffHeight + s.belowNotation + chordsBelow + letRingGap + (style.showTab ? iconInset : 0.0);
    double tabTop0 = s.staffTop;
    // Between the staves a tremolo bar's rise over the tablature keeps clear of the notation's lowest notes.
    if (style.showNotation)
        tabTop0 = s.staffTop + staffHeight + s.belowNotation +
                  std::max(e.effectRow ? e.effectRowHeight : 12.0, e.tremoloRise + 3.0) + chordsBelow + letRingGap +
                  icons;
    const double lyrics = facts.lyricLines * style.lyricLine;
    s.tabTop = style.showNotation ? tabTop0 + lyrics : tabTop0;

    double contentBottom = 0.0;
    if (style.showTab) {
        contentBottom = s.tabTop + (style.strings - 1) * rowTabLineSpacing + (style.showRhythm ? 46.0 : 12.0) +
                        e.tremoloDip + e.fingering + e.tappedHarmonic;
    } else {
        contentBottom = s.staffTop + staffHeight + s.belowNotation + chordsBelow + letRingGap;
        s.tabTop = tabTop0;
    }

    if (style.showNotation) {
        s.height = contentBottom + 12.0 + (style.showTab ? 0.0 : icons);
        if (style.showTab) {
            s.baseline = s.tabTop - lyrics - 6.0;
        } else {
            s.baseline = s.height - 8.0;
            s.height += lyrics;
        }
    } else {
        s.height = contentBottom + chordsBelow + 12.0;
        s.baseline = s.height - 8.0;
        s.height += lyrics;
    }
    s.leastHeight = s.height;
    inkReach(s, facts, style, contentBottom);
    // Under the notation alone a tremolo bar's dip hangs from under the staff with its amount and labels, and the
    // row keeps room under it as under a note (10 under it, then 12), where that reaches further than its band.
    if (style.showNotation && !style.showTab && e.dipUnderStaff > 0) {
        s.dipInk = s.staffTop + e.dipUnderStaff;
        s.height = std::max(s.height, s.dipInk + 10.0 + 12.0);
        s.inkBottom = std::max(s.inkBottom, s.dipInk);
    }
    return s;
}

void dropGap(RowStack& stack)
{
    stack.staffTop -= stack.gap;
    stack.tabTop -= stack.gap;
    stack.baseline -= stack.gap;
    stack.height -= stack.gap;
    stack.inkTop -= stack.gap;
    stack.inkBottom -= stack.gap;
    stack.iconLine -= stack.gap;
    stack.leastHeight -= stack.gap;
    if (stack.dipInk > 0)
        stack.dipInk -= stack.gap;
    stack.gap = 0.0;
}

LayoutRow placeRow(const RowStack& s, const RowFacts& facts, const RowStyle& style, double top, std::uint64_t page)
{
    const MeasureExtents& e = facts.extents;
    LayoutRow row;
    row.top = top;
    row.staffTop = s.staffTop + top;
    row.tabTop = s.tabTop + top;
    row.bottom = top + s.height;
    // The label band stands right under the gap, over all the room the staves keep above them: over the notation
    // that is the room above it; over the tablature alone, the effect labels, mix-table icons and "let ring" as
    // well, so that a marker, text or tempo mark never comes down onto what the bars stack over the tablature.
    const double bandBottom = top + s.gap + s.stack;
    const double stackTop0 = bandBottom - s.stack;
    row.stackTop = stackTop0 - 2.0;
    row.textLine = stackTop0 + s.markerHeight;
    row.chordLine = row.textLine + e.beatText;
    const double tabBottom = row.tabTop + (style.strings - 1) * rowTabLineSpacing;
    double after = row.chordLine + e.chord;
    if (style.diagramsBelowStaff) {
        after = row.chordLine;
        row.chordLine = style.showNotation ? row.staffTop + staffHeight + s.belowNotation : tabBottom + 12.0;
    }
    row.tempoLine = after + 3.0;
    row.tripletFeelLine = after + s.tempoBand;
    row.endingLine = row.tripletFeelLine + facts.tripletGap;
    row.directionLine = row.endingLine + facts.repeatGap;
    row.fingeringHeight = e.fingering;
    row.letRingLine = row.tabTop - 10.0;
    if (style.showNotation)
        row.letRingLine = row.staffTop + staffHeight + s.belowNotation + 10.0 +
                          (style.diagramsBelowStaff ? e.chord : 0.0);
    row.iconLine = top + s.iconLine;
    row.lyricsBaseline = top + s.baseline;
    row.bandBottom = top + s.leastHeight;
    row.inkTop = top + s.inkTop;
    row.inkBottom = top + s.inkBottom;
    row.tabRoom = s.tabRoom;
    row.page = page;
    return row;
}

void shiftRow(LayoutRow& row, double dy)
{
    for (double* y : {&row.top, &row.staffTop, &row.tabTop, &row.bottom, &row.stackTop, &row.textLine,
                      &row.chordLine, &row.tempoLine, &row.endingLine, &row.directionLine, &row.letRingLine,
                      &row.tripletFeelLine, &row.iconLine, &row.lyricsBaseline, &row.bandBottom, &row.inkTop,
                      &row.inkBottom})
        *y += dy;
}

void raiseTablature(LayoutRow& row, double dy)
{
    for (double* y : {&row.tabTop, &row.iconLine, &row.lyricsBaseline, &row.bandBottom, &row.bottom, &row.inkBottom})
        *y -= dy;
    row.tabRoom -= dy;
}

}
