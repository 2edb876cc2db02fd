// GPIF master bars into measure headers: time and key signatures, repeats, endings, directions, triplet feel
// and section markers, with the running start tick of every bar.
#include "formats/gp/gpif_convert.h"
#include "model/directions.h"

#include <array>
#include <string_view>

namespace tesk::gp {

namespace {

constexpr qsizetype maxBars = 100000;

// The words a version 6-8 file writes for the direction signs, each with the sign of the score it names.
const std::map<QString, const directions::Sign*>& directionSigns()
{
    static const std::map<QString, const directions::Sign*> signs = [] {
        static constexpr std::array<std::pair<const char*, std::string_view>, 19> words = {{
            {"Coda", "Coda"},
            {"DoubleCoda", "Double Coda"},
            {"Segno", "Segno"},
            {"SegnoSegno", "Segno Segno"},
            {"Fine", "Fine"},
            {"DaCapo", "Da Capo"},
            {"DaCapoAlCoda", "Da Capo al Coda"},
            {"DaCapoAlDoubleCoda", "Da Capo al Double Coda"},
            {"DaCapoAlFine", "Da Capo al Fine"},
            {"DaSegno", "Da Segno"},
            {"DaSegnoAlCoda", "Da Segno al Coda"},
            {"DaSegnoAlDoubleCoda", "Da Segno al Double Coda"},
            {"DaSegnoAlFine", "Da Segno al Fine"},
            {"DaSegnoSegno", "Da Segno Segno"},
            {"DaSegnoSegnoAlCoda", "Da Segno Segno al Coda"},
            {"DaSegnoSegnoAlDoubleCoda", "Da Segno Segno al Double Coda"},
            {"DaSegnoSegnoAlFine", "Da Segno Segno al Fine"},
            {"DaCoda", "Da Coda"},
            {"DaDoubleCoda", "Da Double Coda"},
        }};
        std::map<QString, const directions::Sign*> table;
        for (const auto& [word, label] : words)
            for (const directions::Sign& sign : directions::signs())
                if (sign.label == label)
                    table.emplace(QLatin1String(word), &sign);
        return table;
    }();
    return signs;
}

QString signName(const directions::Sign& sign)
{
    return QString::fromUtf8(sign.label.data(), qsizetype(sign.label.size()));
}

// A bar holds one sign of each kind. Of several, the last in the file stays, as it always has; the others are
// named with the bar and the one kept, so the user knows what the file held there.
void keepLastSign(GpifContext& context, const std::vector<const directions::Sign*>& signs, int barIndex, Json& member,
                  const QString& reason)
{
    if (signs.empty())
        return;
    const directions::Sign* kept = signs.back();
    Json sign = gpifTemplate("DirectionSign");
    sign["name"] = std::string(kept->label);
    member = std::move(sign);
    QStringList left;
    for (const directions::Sign* each : signs)
        if (each != kept && !left.contains(signName(*each)))
            left.push_back(signName(*each));
    if (left.isEmpty())
        return;
    const QString last = left.takeLast();
    const QString names = left.isEmpty() ? last : left.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    gpifBarNotice(context,
                  QStringLiteral("%1 %2 left out beside %3, as a bar holds only one %4")
                      .arg(names, left.isEmpty() ? QStringLiteral("was") : QStringLiteral("were"), signName(*kept), reason),
                  barIndex);
}

// How the notice names a direction word the score has no sign for: as the file writes it, while the words are
// few and short enough to read; a damaged file's flood of them is named once.
QString unknownDirection(const GpifContext& context, const QString& word)
{
    static const QString prefix = QStringLiteral("Direction signs written \"");
    constexpr int namedWords = 8;
    constexpr qsizetype longestWord = 40;
    const QString named = prefix + (word.size() > longestWord ? word.left(longestWord) + QChar(0x2026) : word) + '"';
    int count = 0;
    for (auto it = context.leftOut.lower_bound(prefix); it != context.leftOut.end() && it->first.startsWith(prefix);
         ++it) {
        if (it->first == named)
            return named;
        if (++count == namedWords)
            return QStringLiteral("Other direction signs");
    }
    return named;
}

// The bar's direction signs into its header. A sign's kind comes from its name, which leaves no doubt about it,
// so a Da Capo that a file lists among the signs to jump to is still read as the jump it is; a word the score has
// no sign for is named with its bar.
void readDirections(GpifContext& context, const GpifNode& bar, int barIndex, Json& header)
{
    std::vector<const directions::Sign*> targets;
    std::vector<const directions::Sign*> jumps;
    for (const GpifNode& direction : gpifChild(bar, "Directions").children) {
        const QString word = gpifText(direction);
        if (word.isEmpty())
            continue;
        const auto found = directionSigns().find(word);
        if (found == directionSigns().end())
            gpifLeftOut(context, unknownDirection(context, word), barIndex);
        else
            (found->second->isTarget ? targets : jumps).push_back(found->second);
    }
    keepLastSign(context, targets, barIndex, header["direction"], QStringLiteral("Segno, Coda or Fine sign"));
    keepLastSign(context, jumps, barIndex, header["fromDirection"], QStringLiteral("Da Capo, Da Segno or Da Coda jump"));
}

bool isMeterDenominator(int value)
{
    return value >= 1 && value <= 128 && (value & (value - 1)) == 0;
}

}

void convertMasterBars(GpifContext& context, Json& song)
{
    const GpifNode& masterBars = gpifChild(context.root, "MasterBars");
    const qsizetype count = qsizetype(masterBars.children.size());
    if (count < 1 || count > maxBars)
        gpifFail("GPIF has an invalid bar count");
    int numerator = 4;
    int denominator = 4;
    int accidentals = 0;
    bool minor = false;
    long long start = 960;
    Json& headers = song["measureHeaders"];
    int index = 0;
    for (const GpifNode& bar : masterBars.children) {
        Json header = gpifTemplate("MeasureHeader");
        header["number"] = index + 1;
        header["start"] = start;

        const GpifNode& time = gpifChild(bar, "Time");
        if (gpifPresent(time)) {
            const QStringList parts = gpifText(time).split(QLatin1Char('/'));
            if (parts.size() != 2)
                gpifFail("Invalid GPIF time signature");
            numerator = gpifInt(parts[0], 0);
            denominator = gpifInt(parts[1], 0);
        }
        if (numerator < 1 || numerator > 128 || !isMeterDenominator(denominator))
            gpifFail("Invalid GPIF meter");
        Json& signature = header["timeSignature"];
        signature["numerator"] = numerator;
        signature["denominator"]["value"] = denominator;
        signature["beams"] = Json::array({2, 2, 2, 2});

        const GpifNode& key = gpifChild(bar, "Key");
        if (gpifPresent(key)) {
            accidentals = gpifInt(gpifText(gpifChild(key, "AccidentalCount")), 0);
            minor = gpifText(gpifChild(key, "Mode")) == QLatin1String("Minor");
        }
        if (accidentals < -7 || accidentals > 7)
            gpifFail("Invalid GPIF key signature");
        header["keySignature"]["value"] = Json::array({accidentals, minor ? 1 : 0});

        header["hasDoubleBar"] = gpifPresent(gpifChild(bar, "DoubleBar"));
        const GpifNode& repeat = gpifChild(bar, "Repeat");
        header["isRepeatOpen"] = repeat.attributes.value(QStringLiteral("start")) == QLatin1String("true");
        if (repeat.attributes.value(QStringLiteral("end")) == QLatin1String("true")) {
            int repeatCount = 0;
            header["repeatClose"] = gpifParseInt(repeat.attributes.value(QStringLiteral("count")).trimmed(), repeatCount)
                ? std::clamp(repeatCount, 1, 256) - 1
                : 1;
        }

        int endings = 0;
        for (const QString& part : splitWhitespace(gpifChild(bar, "AlternateEndings").text)) {
            int ending = 0;
            if (gpifParseInt(part, ending) && ending >= 1 && ending <= 8)
                endings |= 1 << (ending - 1);
        }
        header["repeatAlternative"] = endings;

        readDirections(context, bar, index, header);

        if (!gpifChild(bar, "Fermatas").children.empty())
            gpifLeftOut(context, QStringLiteral("Fermatas"), index);

        const QString feel = gpifText(gpifChild(bar, "TripletFeel"));
        header["tripletFeel"]["value"] = feel == QLatin1String("Triplet8th") ? 1 : feel == QLatin1String("Triplet16th") ? 2 : 0;
        if (feel.startsWith(QLatin1String("Dotted")) || feel.startsWith(QLatin1String("Scottish")))
            gpifLeftOut(context, QStringLiteral("Dotted and Scottish triplet feels (those bars play straight)"), index);

        const GpifNode& section = gpifChild(bar, "Section");
        if (gpifPresent(section)) {
            Json marker = gpifTemplate("Marker");
            QString title = gpifText(gpifChild(section, "Text"));
            if (title.isEmpty())
                title = gpifText(gpifChild(section, "Letter"));
            marker["title"] = title.toStdString();
            header["marker"] = std::move(marker);
        }
        headers.push_back(std::move(header));

        start += (long long)numerator * 3840 / denominator;
        if (start >= 2147483647LL)
            gpifFail("GPIF timeline exceeds limit");
        ++index;
    }
    song["key"] = headers[0]["keySignature"];
}

}
