#pragma once
// How the marks over a staff come down onto the ground a row draws under them, kind by kind: each as low as the
// ink under and beside its own width lets it, a small gap clear and no closer to the staff's top line than a fixed
// clearance, further from a text beside it so that the two do not read as one, and then level with the marks of
// its kind close beside it, stepping between marks further apart only where the lower would stand too high over
// its ink; of two marks of a line that would read as one, the later stands over the line.
#include "view/row_skyline.h"

#include <cstddef>
#include <map>
#include <vector>

namespace tesk::painting {

// The room between a mark and the ink under it, and beside it: a note head or a stem closer beside a mark reads
// as part of it.
constexpr double markGap = 3.0;
constexpr double markSideGap = 3.0;
// The least height of a mark's bottom over its staff's top line.
constexpr double staffClearance = 12.0;
// How close two marks of one kind on one line stand before they read as one line.
constexpr double rowReach = 12.0;
// How far beside a mark's text a text of another kind reads as one with it: closer than that, the mark stands over
// it. Texts of one kind stand as close as the words of a sentence, a space apart; a mark without words keeps this.
constexpr double textSideGap = 8.0;
// Marks of one kind closer than this along a row read as one line, whatever the ink under them: they stand level.
constexpr double runReach = 60.0;
// How far over the ink under it the lower of two lines of marks further apart may be raised to stand level with
// the other: the line steps only where it would stand higher, which a reader takes for floating.
constexpr double levelReach = 16.0;
// Marks of one kind further apart than a page's width are not read side by side: they never have to stand level.
constexpr double neighbourReach = 700.0;

// The kinds of marks over a staff, in the order they are set.
enum class MarkKind { Icon, Direction, Ending, TripletFeel, Tempo, Chord, Text, Marker, OpeningTempo };

// One mark as the layout set it: the line it is drawn from, the ink it draws from there, and the group of marks
// that move with it; its `level`, the line of its kind it stands on over the row's own (0), where the layout set the
// marks of its kind on more lines, its row too short for all of them side by side.
struct BandMark {
    MarkKind kind = MarkKind::Text;
    double line = 0;
    std::vector<layout::InkBox> ink;
    std::size_t group = 0;
    int level = 0;
};

// A group of marks of one kind along a row, given left to right: where its line would stand if it stood alone
// (larger is lower), how far its glyphs would then stand over the ink under them (minus infinity over none), and
// the x span of its boxes.
struct LevelMark {
    double lowest = 0;
    double standing = 0;
    double left = 0;
    double right = 0;
};

// The line each mark stands on (larger is lower). Marks less than runReach apart, neighbour to neighbour, form a
// run, level at the highest of its marks' own lines. Two neighbouring runs then stand level too, less than
// neighbourReach apart, where the lower, raised to the other's line, would stand no more than levelReach over its
// ink (measured at its mark nearest its ink); so a line steps only between marks far apart, where one side would
// float.
std::vector<double> levelLines(const std::vector<LevelMark>& marks);

// Where the marks of one kind end along a stretch of a row: the right edge of the last, and the line it stands
// level by. A stretch placed after another starts a run the other left open at the height it left it.
struct LineEnd {
    double right = 0;
    double line = 0;
};
using LineEnds = std::map<MarkKind, LineEnd>;

// How far each mark moves down from its line (up where negative), dropping the marks onto the ground kind by kind; the
// ground takes up each mark where it comes to stand. A mark could come down as far as the ink under it lets it, its
// bottom no lower than `lowest` (the clearance over the staff); it goes up only where its glyphs stood on ink or closer
// over it than the gap, until they stand the gap clear: the clearance never lifts a mark. Where its texts (a tempo
// mark's note among them) come to stand on one line with another text closer than textSideGap, it stands the gap clear
// over that text as over one under it. A group moves as one, and so do the groups of one kind (but texts and markers,
// which stand alone) whose marks share a line within rowReach of each other, unless they would read as one. Then the
// groups of each kind stand level along the row (levelLines): tempo marks by the baselines of their texts, other kinds
// by the lines the layout drew them from; a text of another kind that a mark at its run's line would stand beside holds
// the whole run over it, while a mark of its own kind never does. A mark that would stand on its run's line closer than
// the gaps to one before it there, or whose text would stand less than a word space (a space in its words' font) after
// that one's, stands over the line alone, as close over it as its ink lets it. The marks the layout set on lines over
// the row's own, their row too short for them side by side, stand there a line at a time from the lowest, the marks
// of a line level with each other, as close over those under them as the one that needs it most may stand. The
// song's opening tempo mark stands level with the tempo marks beside it where nothing set after them stands under it,
// and over what does. `before` tells where the stretch placed before these marks left each kind's line, and `after`,
// when given, takes where these leave it.
std::vector<double> dropMarks(layout::Ground& ground, const std::vector<BandMark>& marks, double lowest,
                              const LineEnds& before = {}, LineEnds* after = nullptr);

}
