#pragma once
// Lines that stretch over beats and bars: which beats carry a vibrato that continues through tied notes (built
// once per track and cached by the page), and the shapes of the vibrato and trill lines, the ottava, palm-mute
// and let-ring lines that painting fills and strokes.
#include "model/score.h"
#include "model/tie_chain.h"
#include "view/music_text.h"

#include <QLineF>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tesk::engraving {

// Low byte 1: a note vibrato sounds on the beat; high byte 1: a beat (wide) vibrato sounds.
using VibratoFlags = std::map<const Beat*, std::uint16_t>;

inline constexpr std::uint16_t noteVibratoFlag = 0x0001;
inline constexpr std::uint16_t beatVibratoFlag = 0x0100;

// The flags of one beat; none for a beat without an entry.
inline std::uint16_t flagsOf(const VibratoFlags& flags, const Beat& beat)
{
    const auto found = flags.find(&beat);
    return found == flags.end() ? 0 : found->second;
}

// The vibratos that tied notes carry into a bar, by (voice, string): bit 0 a note vibrato, bit 1 a beat vibrato.
// Strings carrying nothing have no entry, so two carries are equal exactly when they act alike.
using VibratoCarry = std::map<std::pair<int, int>, std::uint8_t>;

// The vibrato flags of every beat of the track, carried over the ties that hold their note on (all but the
// track's `struck` ties) on the same string and voice until a rest in that voice, an untied note or a struck tie on
// that string ends them: playback vibrates a held note to its tie's end but plays a struck tie with its own effects
// only. With `carries`, also what flows into each bar.
VibratoFlags vibratoContinuation(const Track& track, const StruckTies& struck,
                                 std::vector<VibratoCarry>* carries = nullptr);

// Brings flags and carries (from vibratoContinuation on this track) up to date for `replacement` taking the place
// of the bar's record, which the track still holds: the bar's beats anew, then the bars after it for as long as
// the carry into them changes. `struck`: the track's struck ties with the replacement's among them. Returns how
// many bars after `bar` changed; -1, touching nothing, when the carries do not fit the track. A bar whose ties
// turned struck or held by an edit elsewhere is redone by passing its own record as the replacement.
int replaceVibratoBar(const Track& track, int bar, const Measure& replacement, VibratoFlags& flags,
                      std::vector<VibratoCarry>& carries, const StruckTies& struck);

// Copies of the wavy glyph (size 40 for a wide beat vibrato, else 24) from x0 towards x1, each 0.9 of a glyph
// apart, vertically centred on y; at least one copy, none when the font has no such glyph.
std::vector<MusicText> wavyLineTexts(const QString& family, bool wide, double x0, double x1, double y);
// Their outlines joined.
QPainterPath wavyLinePath(const QString& family, bool wide, double x0, double x1, double y);

// The trill sign with its top-left at (x0, y) followed by a wavy extension up to x1, to be filled inside clip; the
// sign first among the glyphs. Resumed, the sign stands in parentheses, the opening one left of x0, as a system
// that takes a trill on from the one before shows "(tr)", and the extension follows only where a whole wave of it
// fits before x1.
enum class TrillStart { Sign, Resumed };
struct TrillShape {
    std::vector<MusicText> glyphs;
    QRectF clip;
};
TrillShape trillShape(const QString& family, double x0, double y, double x1, TrillStart start = TrillStart::Sign);

// The room a trill keeps from an effect line under it ("P.M.", "let ring", an ottava line).
inline constexpr double trillLineGap = 1.5;

// The height (the sign's top, as trillShape takes it) at which the trill from x0 to x1 stands `gap` clear above every
// mark its sign, parentheses or waves would meet at `y` or come nearer to than `gap`, lifted no further than that;
// `y` when it meets none.
double trillClearAbove(const QString& family, double x0, double y, double x1, TrillStart start,
                       const std::vector<QRectF>& marks, double gap);

// The ottava glyph of a kind: 1 8va, 2 15ma, 3 8vb, anything else 15mb.
int ottavaGlyph(int kind);

// An ottava run: its glyph left of the first column, a dashed line to the run's end, and a hook toward the
// staff (down for 8va and 15ma, up otherwise).
struct OctaveLineShape {
    MusicText glyph;
    QLineF dash;
    QLineF hook;
};
OctaveLineShape octaveLineShape(const QString& family, int kind, double firstX, double endX, double y);

// A "P.M." or "let ring" label at textOrigin, with its dashed extension and closing hook when the run has them.
struct RunLabelShape {
    QPointF textOrigin;
    std::optional<QLineF> dash;
    std::optional<QLineF> hook;
};

// Palm mute over columns firstX..lastX (columns: how many): above the tablature (40 when a beat of the run has
// a vibrato, else 10), or 8 above the row bottom without tablature. textWidth is the advance of "P.M.".
RunLabelShape palmMuteShape(double firstX, double lastX, int columns, bool anyVibrato, bool showTab, double tabTop,
                            double rowBottom, double textWidth);

// Let ring from x0 to x1 at the row's let-ring height; textWidth is the advance of "let ring". The hook at the
// end is always there, just past the label when the run is shorter than it.
RunLabelShape letRingShape(double x0, double x1, double y, double textWidth);

}
