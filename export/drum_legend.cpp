/*
 * Labels and orders drum notes by looking them up in two constant tables that both cover notes 35
 * to 81.
 */
#include "export/drum_legend.h"

#include <algorithm>
#include <array>

#include "instruments/percussion_name.h"

namespace tesk::drumLegend {

namespace {

constexpr int firstKey = 35;

// Labels of notes 35 to 81, each unique within the kit.
constexpr std::array<const char*, 47> labels{
    "BD2", "BD",  "SS",  "SD",  "HC",  "SD2", "FT2", "HH",  "FT",  "PH",  "T4",  "OH",  "T3",  "T2",  "CC",  "T1",
    "RC",  "CH",  "RB",  "TB",  "SC",  "CB",  "CC2", "VS",  "RC2", "BO",  "BO2", "CO",  "CO2", "CO3", "TI",  "TI2",
    "AG",  "AG2", "CA",  "MA",  "WH",  "WH2", "GU",  "GU2", "CL",  "WB",  "WB2", "CU",  "CU2", "TR",  "TR2"};

// Top to bottom: cymbals, hi-hats, toms from high to low, snares, bass drums; hand percussion above them all.
constexpr std::array<int, 47> order{
    54, 56, 58, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81,
    49, 57, 55, 52, 51, 59, 53, 46, 42, 44, 50, 48, 47, 45, 43, 41, 38, 40, 37, 39, 36, 35};

bool inKit(int key)
{
    return key >= firstKey && key < firstKey + static_cast<int>(labels.size());
}

int rank(int key)
{
    // A note outside the table ranks 47, below every listed drum, instead of failing.
    const auto found = std::find(order.begin(), order.end(), key);
    return found == order.end() ? static_cast<int>(order.size()) : static_cast<int>(found - order.begin());
}

}

QString abbreviation(int key)
{
    // Note 38 reads index 3, "SD"; note 90 becomes the text "90", since its index would run past
    // the table.
    return inKit(key) ? QLatin1String(labels[static_cast<std::size_t>(key - firstKey)]) : QString::number(key);
}

QString name(int key)
{
    return percussionName(key);
}

QString hitMark(int key)
{
    const bool cymbal = key == 42 || key == 44 || key == 46 || key == 49 || key == 51 || key == 52 || key == 53
                        || key == 55 || key == 57 || key == 59;
    return cymbal ? QStringLiteral("x") : QStringLiteral("o");
}

std::vector<int> lines(std::vector<int> keys)
{
    std::sort(keys.begin(), keys.end());
    // unique() drops only neighbouring duplicates, so the sort has to come first.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    // Unlisted notes share one rank, so the stable sort keeps them ascending. For {36, 42, 38, 42,
    // 90}, the ranks of 42, 38, 36 and 90 are 33, 41, 45 and 47, giving {42, 38, 36, 90}.
    std::stable_sort(keys.begin(), keys.end(), [](int a, int b) { return rank(a) < rank(b); });
    return keys;
}

}
