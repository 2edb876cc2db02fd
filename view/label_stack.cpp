// The order and heights of the labels above a beat, and the tremolo-picking glyph.
#include "view/label_stack.h"

#include "view/trill_lines.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

namespace tesk::engraving {

QString harmonicLabels(const Beat& beat, const StruckTies* struck)
{
    static constexpr std::array<const char*, 5> names{"N.H.", "A.H.", "T.H.", "P.H.", "S.H."};
    QStringList labels;
    for (const Note& note : beat.notes) {
        // The range check must come first, since type - 1 indexes the five names directly.
        if (note.harmonicType < 1 || note.harmonicType > 5 || isHeldTie(note, struck))
            continue;
        const QString label = QString::fromLatin1(names[static_cast<std::size_t>(note.harmonicType - 1)]);
        if (!labels.contains(label))
            labels.push_back(label);
    }
    return labels.join(' ');
}

QString wahText(const Beat& beat)
{
    if (beat.wahValue == -2)
        return QStringLiteral("Wah-wah off");
    return beat.wahDisplay ? QStringLiteral("Wah-wah on") : QString();
}

// Here y is the next free height: a label that is present is placed at it and then takes its own
// room off y, which grows downwards. An absent label takes none, so a bare beat returns the given
// y as its top.
LabelStack labelStack(const Beat& beat, double y, const StruckTies* struck, const TieTrills* trills,
                      std::optional<double> trillY)
{
    LabelStack stack;
    const QString harmonics = harmonicLabels(beat, struck);
    if (!harmonics.isEmpty()) {
        stack.labels.push_back({StackLabel::Harmonics, y, harmonics});
        y -= 12;
    }
    if (const TrillMark mark = trillMark(beat, struck, trills); mark != TrillMark::None) {
        // A trill's line stands at one height over all its beats: this beat's label goes up to it.
        const double at = trillY ? std::min(y, *trillY) : y;
        stack.labels.push_back({mark == TrillMark::Continued ? StackLabel::TrillContinued : StackLabel::Trill, at, {}});
        // With y 100 and a trillY of 80 the label stands at 80 and the next one at 61; a trillY of
        // 110 would leave it at 100.
        y = at - 19;
    }
    const QString wah = wahText(beat);
    if (!wah.isEmpty()) {
        stack.labels.push_back({StackLabel::WahText, y, wah});
        y -= 14;
    }
    // Values of 0 to 50 show the pedal open and higher ones closed; -1 and -2 show no pedal.
    if (beat.wahValue >= 0) {
        stack.labels.push_back({beat.wahValue <= 50 ? StackLabel::WahPedalOpen : StackLabel::WahPedalClosed, y, {}});
        y -= 10;
    }
    if (beat.pickStroke != 0) {
        stack.labels.push_back({StackLabel::PickStroke, y, {}});
        y -= 12;
    }
    if (beat.fadeIn) {
        stack.labels.push_back({StackLabel::FadeIn, y, {}});
        y -= 13;
    }
    stack.top = y;
    return stack;
}

double labelStackStart(bool showTab, double tabTop, double staffTop, double highest,
                       std::optional<double> tupletTop, bool noteVibrato, bool beatVibrato)
{
    // A highest of -10 starts the stack 22 over the staff; from -6 downwards it stays at 18.
    double y = showTab ? tabTop - 16 : staffTop - std::max(18.0, 12 - highest);
    if (tupletTop)
        y = std::min(y, *tupletTop);
    // Taken off after the tuplet limit, so the vibrato gets its room over the bracket too.
    if (noteVibrato)
        y -= 12;
    if (beatVibrato)
        y -= 14;
    return y;
}

int tremoloPickingGlyph(int value)
{
    // Zero and negative values have no usable logarithm.
    if (value <= 0)
        return 0;
    const int m = static_cast<int>(std::lround(std::log2(value)));
    // 8 gives m = 3 and 'Y', 16 gives 0x58 'X' and 32 gives 0x57 'W'; the cap keeps larger values
    // on 'W'.
    return m <= 3 ? 'Y' : 0x5C - std::min(m, 5);
}

}
