/*
 * Holds the fixed table of direction signs and derives from a jump's label the label of the sign
 * it leads to. jumpTarget works on the text alone and does not consult the table, so a label
 * changed in one must be changed in the other.
 */
#include "model/directions.h"

namespace tesk::directions {

const std::array<Sign, 19>& signs()
{
    static constexpr std::array<Sign, 19> table{{
        {"BarNotation_Coda", "Coda", true},
        {"BarNotation_DoubleCoda", "Double Coda", true},
        {"BarNotation_Segno", "Segno", true},
        {"BarNotation_SegnoSegno", "Segno Segno", true},
        {"BarNotation_Fine", "Fine", true},
        {"BarNotation_DaCapo", "Da Capo", false},
        {"BarNotation_DaCapoAlCoda", "Da Capo al Coda", false},
        {"BarNotation_DaCapoAlDoubleCoda", "Da Capo al Double Coda", false},
        {"BarNotation_DaCapoAlFine", "Da Capo al Fine", false},
        {"BarNotation_DaSegno", "Da Segno", false},
        {"BarNotation_DaSegnoSegno", "Da Segno Segno", false},
        {"BarNotation_DaSegnoAlCoda", "Da Segno al Coda", false},
        {"BarNotation_DaSegnoAlDoubleCoda", "Da Segno al Double Coda", false},
        {"BarNotation_DaSegnoSegnoAlCoda", "Da Segno Segno al Coda", false},
        {"BarNotation_DaSegnoSegnoAlDoubleCoda", "Da Segno Segno al Double Coda", false},
        {"BarNotation_DaSegnoAlFine", "Da Segno al Fine", false},
        {"BarNotation_DaSegnoSegnoAlFine", "Da Segno Segno al Fine", false},
        {"BarNotation_DaCoda", "Da Coda", false},
        {"BarNotation_DaDoubleCoda", "Da Double Coda", false},
    }};
    return table;
}

std::string_view jumpTarget(std::string_view jump)
{
    // Dropping the three characters of "Da " leaves the target's label. The result points into the
    // caller's text and is valid only as long as that text.
    if (jump == "Da Coda" || jump == "Da Double Coda")
        return jump.substr(3);
    // Must come before the "Da Segno" test, which these labels also pass: "Da Segno Segno al Coda"
    // would otherwise lead to "Segno".
    if (jump.starts_with("Da Segno Segno"))
        return "Segno Segno";
    if (jump.starts_with("Da Segno"))
        return "Segno";
    return {};
}

}
