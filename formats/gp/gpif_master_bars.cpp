// GPIF master bars into measure headers: time and key signatures, repeats, endings, directions, triplet feel
// and section markers, with the running start tick of every bar.
#include "formats/gp/gpif_convert.h"

namespace tesk::gp {

namespace {

constexpr qsizetype maxBars = 100000;

const std::map<QString, QString>& directionNames()
{
    static const std::map<QString, QString> names = {
        {QStringLiteral("Coda"), QStringLiteral("Coda")},
        {QStringLiteral("DoubleCoda"), QStringLiteral("Double Coda")},
        {QStringLiteral("Segno"), QStringLiteral("Segno")},
        {QStringLiteral("SegnoSegno"), QStringLiteral("Segno Segno")},
        {QStringLiteral("Fine"), QStringLiteral("Fine")},
        {QStringLiteral("DaCapo"), QStringLiteral("Da Capo")},
        {QStringLiteral("DaCapoAlFine"), QStringLiteral("Da Capo al Fine")},
        {QStringLiteral("DaCapoAlCoda"), QStringLiteral("Da Capo al Coda")},
        {QStringLiteral("DaSegno"), QStringLiteral("Da Segno")},
        {QStringLiteral("DaSegnoAlFine"), QStringLiteral("Da Segno al Fine")},
        {QStringLiteral("DaSegnoAlCoda"), QStringLiteral("Da Segno al Coda")},
        {QStringLiteral("DaCoda"), QStringLiteral("Da Coda")}};
    return names;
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

        for (const GpifNode& direction : gpifChild(bar, "Directions").children) {
            const auto found = directionNames().find(gpifText(direction));
            if (found == directionNames().end())
                continue;
            Json sign = gpifTemplate("DirectionSign");
            sign["name"] = found->second.toStdString();
            header[direction.name == QLatin1String("Target") ? "direction" : "fromDirection"] = std::move(sign);
        }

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
