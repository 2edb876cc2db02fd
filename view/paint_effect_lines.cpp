// Effect lines over several beats: their runs come from the beat columns of a row or bar, their heights from the
// notes, stems, bends and tremolo-bar points they must clear, and their shapes from the effect-line shapes.
#include "view/paint_effect_lines.h"

#include "model/font_roles.h"
#include "view/bend_figure.h"
#include "view/dip_ink.h"
#include "view/effect_lines.h"
#include "view/effect_runs.h"
#include "view/glyph_shapes.h"
#include "view/label_stack.h"
#include "view/paint_beat_effects.h"
#include "view/layout_measure_room.h"
#include "view/score_text.h"
#include "view/stems.h"
#include "view/voice_placement.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <map>

namespace tesk::painting {

namespace {

using engraving::EffectColumn;
using engraving::EffectRun;

// The non-empty beats of one voice over the visited boxes, left to right, each reaching to 7 before its bar end.
struct VoiceColumns {
    std::vector<EffectColumn> columns;
    std::vector<const Measure*> bars;
    std::vector<const MeasureBox*> boxes;
};

VoiceColumns voiceColumns(const ScorePage& page, const RowContext& row, const std::vector<MeasureBox>& boxes,
                          std::size_t from, std::size_t to, int voice)
{
    VoiceColumns found;
    for (std::size_t i = from; i < to; ++i) {
        const MeasureBox& box = boxes[i];
        if (box.bar < 0 || static_cast<std::size_t>(box.bar) >= row.track->measures.size())
            continue;
        const Measure& bar = row.track->measures[static_cast<std::size_t>(box.bar)];
        const double x0 = page.systemLeft + box.x;
        for (const Beat& beat : bar.beats) {
            if (beat.voice != voice || beat.status == 0)
                continue;
            const auto at = box.positions.find(beat.start);
            const double x = x0 + (at != box.positions.end() ? at->second : box.contentStart);
            found.columns.push_back({&beat, x, x0 + box.width - 7});
            found.bars.push_back(&bar);
            found.boxes.push_back(&box);
        }
    }
    return found;
}

double noteY(const RowContext& row, const Measure& bar, const Note& note)
{
    return engraving::noteStaffY(*row.track, note, bar.keyAccidentals, row.s, row.transposition);
}

// The highest point of a beat as painted, relative to the staff top: its highest head or, for an up stem, the
// stem's end where the bar's beams set it; a rest's top where it stands in its voice.
double paintedTop(ScorePage& page, const RowContext& row, const VoiceColumns& voice, std::size_t i)
{
    const Beat& beat = *voice.columns[i].beat;
    const Measure& bar = *voice.bars[i];
    if (beat.notes.empty()) {
        const QRectF alone = engraving::restBox(page.musicFontFamily, beat.durationValue, row.s);
        return alone.top() +
               engraving::restShift(*row.track, bar, beat, alone.top(), alone.bottom(), row.s, row.transposition);
    }
    double top = noteY(row, bar, beat.notes.front());
    for (const Note& note : beat.notes)
        top = std::min(top, noteY(row, bar, note));
    const MeasureBox& box = *voice.boxes[i];
    const ScorePage::MeasureBeams& beams = beamLayout(page, *row.track, bar, box, page.systemLeft + box.x);
    const auto stem = beams.stems.find(&beat);
    if (stem != beams.stems.end() && stem->second.up && beat.durationValue >= 2)
        top = std::min(top, stem->second.tip);
    return top;
}

// Where the vibrato line of a run stands above the notation staff: clear of everything painted under it while it
// lasts, the run's own beats and those of the other voice sounding with them (their heads, stems, flags, beams and
// rests), and of the run's bends.
double notationVibratoY(ScorePage& page, const RowContext& row, const std::vector<VoiceColumns>& voices,
                        const VoiceColumns& voice, const EffectRun& run)
{
    const Beat& first = *voice.columns[run.first].beat;
    const Beat& last = *voice.columns[run.last].beat;
    const long long from = first.start;
    const long long to = static_cast<long long>(last.start) + std::max(last.ticks, 1);
    double y = row.staffTop - 15;
    for (const VoiceColumns& under : voices)
        for (std::size_t i = 0; i < under.columns.size(); ++i) {
            const Beat& beat = *under.columns[i].beat;
            const bool own = &under == &voice;
            if (own ? i < run.first || i > run.last
                    : beat.start >= to || static_cast<long long>(beat.start) + std::max(beat.ticks, 1) <= from)
                continue;
            const Measure& bar = *under.bars[i];
            const double highest = paintedTop(page, row, under, i);
            y = std::min(y, row.staffTop + highest - (beat.tupletEnters != beat.tupletTimes ? 28 : 13));
            // Without the tablature the bends stand over the staff, where the row laid them out: the line stands
            // over their highest points as drawn.
            const auto planned = !page.showTab && own ? row.bends.beats.find(&beat) : row.bends.beats.end();
            if (planned != row.bends.beats.end())
                for (const BendFigureGroup& group : planned->second.groups)
                    if (!group.tremolo)
                        for (const bendNotation::BendFigure& figure : group.figures)
                            y = std::min(y, figure.top - 20);
            for (const Note& note : beat.notes) {
                const double ny = noteY(row, bar, note);
                y = std::min(y, row.staffTop + ny - 15);
                if (planned == row.bends.beats.end())
                    for (const BendPoint& point : note.bend)
                        if (own && point.value > 0)
                            y = std::min(y, row.staffTop + ny - 6.0 * point.value - 20);
            }
            if (own)
                for (const BendPoint& point : beat.tremoloBar)
                    if (point.value > 0)
                        y = std::min(y, row.staffTop + highest - 3.0 * point.value - 18);
        }
    return y;
}

// Where the vibrato line of a run stands above the tablature: over its bends, and over its tremolo-bar points.
double tabVibratoY(const RowContext& row, const VoiceColumns& voice, const EffectRun& run)
{
    double y = row.tabTop - 16;
    for (std::size_t i = run.first; i <= run.last; ++i) {
        const Beat& beat = *voice.columns[i].beat;
        y = std::min(y, bendNotation::tabTopOverBends(row.tabTop, beat) - 16);
        int highestString = 0;
        for (const Note& note : beat.notes)
            highestString = highestString == 0 ? note.string : std::min(highestString, note.string);
        if (highestString > 0)
            for (const BendPoint& point : beat.tremoloBar)
                if (point.value > 0)
                    y = std::min(y, stringLine(row, highestString) - 3.0 * point.value - 18);
    }
    return y;
}

// A vibrato line of a voice: its run, whether it is the wide (beat) vibrato, and how far it stands over the note
// vibrato of the same beats.
struct VibratoLine {
    EffectRun run;
    bool wide = false;
    double lift = 0;
};

std::vector<VibratoLine> vibratoLines(const VoiceColumns& voice, const ScorePage::TrackDecorations& decorations)
{
    const auto flagsOf = [&](const Beat& beat) -> std::uint16_t {
        const auto found = decorations.vibratoFlags.find(&beat);
        return found != decorations.vibratoFlags.end() ? found->second : 0;
    };
    std::vector<VibratoLine> lines;
    for (const bool wide : {false, true}) {
        const std::uint16_t flag = wide ? engraving::beatVibratoFlag : engraving::noteVibratoFlag;
        for (const EffectRun& run : engraving::vibratoRuns(voice.columns, flagsOf, flag, decorations.struckTies)) {
            double lift = 0;
            if (wide)
                for (std::size_t i = run.first; i <= run.last; ++i)
                    if (flagsOf(*voice.columns[i].beat) & engraving::noteVibratoFlag)
                        lift = 13;
            lines.push_back({run, wide, lift});
        }
    }
    return lines;
}

std::vector<engraving::MusicText> notationVibratoLine(ScorePage& page, const RowContext& row,
                                                     const std::vector<VoiceColumns>& voices,
                                                     const VoiceColumns& voice, const VibratoLine& line)
{
    return engraving::wavyLineTexts(page.musicFontFamily, line.wide, line.run.startX, line.run.endX,
                                    notationVibratoY(page, row, voices, voice, line.run) - line.lift);
}

std::vector<engraving::MusicText> tabVibratoLine(const ScorePage& page, const RowContext& row,
                                               const VoiceColumns& voice, const VibratoLine& line)
{
    return engraving::wavyLineTexts(page.musicFontFamily, line.wide, line.run.startX, line.run.endX,
                                    tabVibratoY(row, voice, line.run) - line.lift);
}

void paintVibratoLines(ScorePage& page, QPainter& painter, const RowContext& row,
                       const std::vector<VoiceColumns>& voices, const VoiceColumns& voice,
                       const ScorePage::TrackDecorations& decorations, std::vector<QRectF>& overStaff)
{
    for (const VibratoLine& line : vibratoLines(voice, decorations)) {
        painter.save();
        painter.setPen(row.ink);
        if (page.showNotation) {
            const auto texts = notationVibratoLine(page, row, voices, voice, line);
            engraving::fillMusicTexts(painter, texts, row.ink);
            overStaff.push_back(engraving::musicTextsBounds(texts));
        }
        if (page.showTab)
            engraving::fillMusicTexts(painter, tabVibratoLine(page, row, voice, line), row.ink);
        painter.restore();
    }
}

std::vector<VoiceColumns> voicesOf(const ScorePage& page, const RowContext& row, const std::vector<MeasureBox>& boxes,
                                   std::size_t from, std::size_t to)
{
    std::vector<VoiceColumns> voices;
    for (int voice = 0; voice < 2; ++voice)
        voices.push_back(voiceColumns(page, row, boxes, from, to, voice));
    return voices;
}

// The band the ottava lines of a row stand on: 18 clear of the staff and of every head and stem end.
struct OctaveBand {
    double top = 0;
    double bottom = 0;
};

OctaveBand octaveBand(const RowContext& row, const std::vector<VoiceColumns>& voices)
{
    OctaveBand band{row.staffTop - 18, row.staffTop + 4 * row.s + 18};
    for (const VoiceColumns& voice : voices)
        for (std::size_t i = 0; i < voice.columns.size(); ++i) {
            const Beat& beat = *voice.columns[i].beat;
            if (beat.notes.empty())
                continue;
            const Measure& bar = *voice.bars[i];
            for (const Note& note : beat.notes) {
                const double y = noteY(row, bar, note);
                band.top = std::min(band.top, row.staffTop + y - 18);
                band.bottom = std::max(band.bottom, row.staffTop + y + 18);
            }
            if (beat.durationValue >= 2) {
                const engraving::Stem stem =
                    engraving::stemGeometry(*row.track, bar, beat, 0, row.s, row.transposition);
                band.top = std::min(band.top, row.staffTop + stem.tip - 18);
                band.bottom = std::max(band.bottom, row.staffTop + stem.tip + 18);
            }
        }
    return band;
}

// The ottava lines of the row's voices on their band, each run's beats taken left to right.
std::vector<engraving::OctaveLineShape> octaveLines(ScorePage& page, const std::vector<VoiceColumns>& voices,
                                                   const OctaveBand& band)
{
    std::vector<engraving::OctaveLineShape> lines;
    for (const VoiceColumns& voice : voices) {
        std::vector<engraving::EffectColumn> sorted = voice.columns;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const engraving::EffectColumn& a, const engraving::EffectColumn& b) { return a.x < b.x; });
        for (const EffectRun& run : engraving::keyedRuns(sorted, engraving::octaveKind)) {
            const int kind = engraving::octaveKind(*sorted[run.first].beat);
            const double y = kind == 1 || kind == 2 ? band.top : band.bottom;
            lines.push_back(engraving::octaveLineShape(page.musicFontFamily, kind, run.startX, run.endX, y));
        }
    }
    return lines;
}

bool anyOctave(const std::vector<VoiceColumns>& voices)
{
    return std::any_of(voices.begin(), voices.end(), [](const VoiceColumns& voice) {
        return std::any_of(voice.columns.begin(), voice.columns.end(),
                           [](const EffectColumn& column) { return engraving::octaveKind(*column.beat) != 0; });
    });
}

void paintOctaveLine(QPainter& painter, const RowContext& row, const engraving::OctaveLineShape& shape)
{
    engraving::fillMusicText(painter, shape.glyph, row.ink);
    painter.save();
    painter.setPen(QPen(row.ink, 0.7, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLine(shape.dash);
    painter.setPen(QPen(row.ink, 0.7, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLine(shape.hook);
    painter.restore();
}

QFont runLabelFont()
{
    QFont font(fonts::defaultFamily);
    font.setPixelSize(10);
    font.setItalic(true);
    return font;
}

// A "P.M." or "let ring" label with its dashed extension and hook.
void paintRunLabel(QPainter& painter, const QColor& ink, const QString& text, const engraving::RunLabelShape& shape)
{
    painter.save();
    painter.setFont(runLabelFont());
    painter.setPen(ink);
    painter.drawText(shape.textOrigin, text);
    if (shape.dash) {
        painter.setPen(QPen(ink, 0.7, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawLine(*shape.dash);
    }
    if (shape.hook) {
        painter.setPen(QPen(ink, 0.7, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawLine(*shape.hook);
    }
    painter.restore();
}

double labelWidth(const QString& text) { return QFontMetricsF(runLabelFont()).horizontalAdvance(text); }

const QString& letRingText()
{
    static const QString text = QStringLiteral("let ring");
    return text;
}

const QString& palmMuteText()
{
    static const QString text = QStringLiteral("P.M.");
    return text;
}

// One "let ring" over each phrase of let-ring notes of the row, not one per note or per bar; a label that would run
// past the end of the staves, with the hook just after it, is set to the left so that the hook stands there.
std::vector<engraving::RunLabelShape> letRingLines(const RowContext& row, const VoiceColumns& voice)
{
    std::vector<int> barOf;
    for (const Measure* bar : voice.bars)
        barOf.push_back(static_cast<int>(bar - row.track->measures.data()));
    std::vector<engraving::RunLabelShape> lines;
    for (const EffectRun& run : engraving::letRingRuns(voice.columns, barOf)) {
        const double width = labelWidth(letRingText());
        lines.push_back(engraving::letRingShape(std::min(run.startX - 4, row.staffEnd - width - 2), run.endX,
                                                row.row->letRingLine, width));
    }
    return lines;
}

std::vector<engraving::RunLabelShape> palmMuteLines(ScorePage& page, const RowContext& row, const VoiceColumns& voice,
                                                    const ScorePage::TrackDecorations& decorations)
{
    std::vector<engraving::RunLabelShape> lines;
    for (const EffectRun& run : engraving::keyedRuns(voice.columns, engraving::palmMuteKey)) {
        bool vibrato = false;
        for (std::size_t i = run.first; i <= run.last; ++i) {
            const auto found = decorations.vibratoFlags.find(voice.columns[i].beat);
            vibrato = vibrato || (found != decorations.vibratoFlags.end() && found->second != 0);
        }
        const auto columns = static_cast<int>(run.last - run.first + 1);
        // The label starts 3 left of its first column, or as far left as it must to end where the staves end.
        const double width = labelWidth(palmMuteText());
        lines.push_back(engraving::palmMuteShape(std::min(voice.columns[run.first].x, row.staffEnd - width + 3),
                                                 voice.columns[run.last].x, columns, vibrato, page.showTab,
                                                 row.tabTop, std::min(row.row->bottom, row.row->bandBottom), width));
    }
    return lines;
}

// The box of a line as a pen 0.7 wide strokes it.
QRectF strokedLine(const QLineF& line)
{
    return QRectF(line.p1(), line.p2()).normalized().adjusted(-0.35, -0.35, 0.35, 0.35);
}

// What a run label draws: its text's ink, then its dashed line and its hook.
std::vector<QRectF> runLabelBoxes(const QString& text, const engraving::RunLabelShape& shape)
{
    std::vector<QRectF> boxes{QFontMetricsF(runLabelFont()).tightBoundingRect(text).translated(shape.textOrigin)};
    for (const std::optional<QLineF>& line : {shape.dash, shape.hook})
        if (line)
            boxes.push_back(strokedLine(*line));
    return boxes;
}

// The room between a label under the staff and the ink over it that moved it down.
constexpr double labelGap = 3.0;

// Under the notation alone a label stands on its line unless ink over its own width reaches that low: a tremolo
// bar's dip with its amount, or a label moved under it already (`moved`). Then it goes down to stand the gap clear
// under that ink; the box it then takes joins `moved`. A dip elsewhere in the row moves no label.
void standUnderDips(const RowContext& row, const QString& text, engraving::RunLabelShape& shape,
                    std::vector<QRectF>& moved)
{
    const std::vector<QRectF> parts = runLabelBoxes(text, shape);
    QRectF box = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i)
        box = box.united(parts[i]);
    double ink = dipInkOver(row.bends, box.left(), box.right());
    for (const QRectF& label : moved)
        if (label.right() > box.left() && label.left() < box.right())
            ink = std::max(ink, label.bottom());
    const double drop = ink + labelGap - box.top();
    if (drop <= 0)
        return;
    shape.textOrigin.ry() += drop;
    for (std::optional<QLineF>* line : {&shape.dash, &shape.hook})
        if (*line)
            (*line)->translate(0, drop);
    moved.push_back(box.translated(0, drop));
}

}

double beatHighestPoint(const Track& track, const Measure& bar, const Beat& beat, double s, int transposition)
{
    if (beat.notes.empty())
        return 0;
    double top = engraving::noteStaffY(track, beat.notes.front(), bar.keyAccidentals, s, transposition);
    for (const Note& note : beat.notes)
        top = std::min(top, engraving::noteStaffY(track, note, bar.keyAccidentals, s, transposition));
    if (beat.durationValue < 2)
        return top;
    // The stem a beat takes on its own (not the beam's), as the lines are placed before the bars are drawn.
    const engraving::Stem stem = engraving::stemGeometry(track, bar, beat, 0, s, transposition);
    return stem.up ? std::min(top, stem.tip) : top;
}

std::vector<QRectF> paintRowEffectLines(ScorePage& page, QPainter& painter, const RowContext& row,
                                        const std::vector<MeasureBox>& boxes, std::size_t from, std::size_t to)
{
    std::vector<QRectF> overStaff;
    const ScorePage::TrackDecorations& decorations = layout::trackDecorations(page, row.trackIndex);
    const std::vector<VoiceColumns> voices = voicesOf(page, row, boxes, from, to);
    for (const VoiceColumns& voice : voices)
        paintVibratoLines(page, painter, row, voices, voice, decorations, overStaff);
    if (page.showNotation && anyOctave(voices))
        // The band over the whole row, however little of it is painted: the trills over it keep clear of it.
        for (const engraving::OctaveLineShape& line :
             octaveLines(page, voices, octaveBand(row, voicesOf(page, row, boxes, 0, boxes.size()))))
            paintOctaveLine(painter, row, line);
    // Under the notation alone "P.M." stands under "let ring", each lower only for a dip under its own width.
    std::vector<engraving::RunLabelShape> letRings;
    std::vector<engraving::RunLabelShape> palmMutes;
    std::vector<QRectF> moved;
    for (const VoiceColumns& voice : voices)
        for (engraving::RunLabelShape& line : letRingLines(row, voice)) {
            if (page.showNotation && !page.showTab)
                standUnderDips(row, letRingText(), line, moved);
            letRings.push_back(line);
        }
    for (const VoiceColumns& voice : voices)
        for (engraving::RunLabelShape& line : palmMuteLines(page, row, voice, decorations)) {
            if (page.showNotation && !page.showTab)
                standUnderDips(row, palmMuteText(), line, moved);
            palmMutes.push_back(line);
        }
    for (const engraving::RunLabelShape& line : palmMutes)
        paintRunLabel(painter, row.ink, palmMuteText(), line);
    for (const engraving::RunLabelShape& line : letRings)
        paintRunLabel(painter, row.ink, letRingText(), line);
    return overStaff;
}

std::vector<QRectF> tabVibratoBoxes(ScorePage& page, const RowContext& row, const std::vector<MeasureBox>& boxes)
{
    std::vector<QRectF> waves;
    if (!page.showTab)
        return waves;
    const ScorePage::TrackDecorations& decorations = layout::trackDecorations(page, row.trackIndex);
    for (const VoiceColumns& voice : voicesOf(page, row, boxes, 0, boxes.size()))
        for (const VibratoLine& line : vibratoLines(voice, decorations))
            waves.push_back(engraving::musicTextsBounds(tabVibratoLine(page, row, voice, line)));
    return waves;
}

std::vector<QRectF> linesUnderTrills(ScorePage& page, const RowContext& row, const std::vector<MeasureBox>& boxes)
{
    std::vector<QRectF> marks;
    const ScorePage::TrackDecorations& decorations = layout::trackDecorations(page, row.trackIndex);
    const std::vector<VoiceColumns> voices = voicesOf(page, row, boxes, 0, boxes.size());
    const auto addRunLabel = [&](const QString& text, const engraving::RunLabelShape& shape) {
        const std::vector<QRectF> parts = runLabelBoxes(text, shape);
        marks.insert(marks.end(), parts.begin(), parts.end());
    };
    // "P.M." stands over the tablature; without it, under the staves, far from any trill.
    if (page.showTab)
        for (const VoiceColumns& voice : voices)
            for (const engraving::RunLabelShape& line : palmMuteLines(page, row, voice, decorations))
                addRunLabel(palmMuteText(), line);
    // "let ring" stands over the tablature alone; under the notation staff where that is shown.
    if (!page.showNotation)
        for (const VoiceColumns& voice : voices)
            for (const engraving::RunLabelShape& line : letRingLines(row, voice))
                addRunLabel(letRingText(), line);
    // Over the tablature alone the accents and tremolo-picking strokes stand just over it too.
    if (!page.showNotation)
        for (const VoiceColumns& voice : voices)
            for (const EffectColumn& column : voice.columns) {
                bool accented = false;
                bool heavy = false;
                int picking = 0;
                for (const Note& note : column.beat->notes) {
                    accented = accented || note.accentuatedNote || note.heavyAccentuatedNote;
                    heavy = heavy || note.heavyAccentuatedNote;
                    picking = std::max(picking, note.tremoloPicking);
                }
                if (accented)
                    marks.push_back(engraving::accentText(page.musicFontFamily, heavy, column.x,
                                                          row.tabTop - engraving::accentOverTablature)
                                          .bounds());
                if (const int code = engraving::tremoloPickingGlyph(picking); code != 0)
                    marks.push_back(
                        engraving::tremoloPickingText(page.musicFontFamily, code, column.x,
                                                      row.tabTop - engraving::tremoloPickingOverTablature)
                            .bounds());
            }
    // The slap letters stand over the tablature, or over the heads without it, where the labels start.
    std::map<std::size_t, BoxContext> contexts;
    for (const VoiceColumns& voice : voices)
        for (std::size_t i = 0; i < voice.columns.size(); ++i) {
            const Beat& beat = *voice.columns[i].beat;
            if (!showsSlapLetter(page, beat))
                continue;
            const auto index = static_cast<std::size_t>(voice.boxes[i] - boxes.data());
            auto context = contexts.find(index);
            if (context == contexts.end())
                context = contexts.emplace(index, boxContext(page, row, boxes, index)).first;
            marks.push_back(slapLetter(page, row, context->second, beat).box);
        }
    // The ottava lines over the staff share its top with the trills only where the labels stack over the staff.
    if (page.showNotation && !page.showTab && anyOctave(voices))
        for (const engraving::OctaveLineShape& line : octaveLines(page, voices, octaveBand(row, voices)))
            if (line.hook.y2() > line.hook.y1()) {
                marks.push_back(line.glyph.bounds());
                marks.push_back(strokedLine(line.dash));
                marks.push_back(strokedLine(line.hook));
            }
    return marks;
}


}
