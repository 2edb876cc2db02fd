#include "formats/gp/gpif_tree.h"

#include "model/defaults.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace tesk::gp {

namespace {

constexpr int maxDepth = 63;
constexpr std::int64_t maxElements = 2000000;

// The names GPIF uses most, shared by every node that carries them instead of one copy per node.
const std::vector<QString>& commonNames()
{
    static const std::vector<QString> names = [] {
        std::vector<QString> list;
        const char* words[] = {
            "Accent", "AccidentalCount", "Accidental", "Articulation", "Articulations", "AugmentationDot", "Automation",
            "Automations", "Bar", "Bars", "Beat", "Beats", "Bended", "Chord", "Clef", "Color", "Dynamic", "Effect",
            "Element", "Elements", "Enable", "Float", "Fret", "GraceNotes", "HopoOrigin", "Int", "Instrument",
            "InstrumentArticulation", "Items", "Key", "Label", "LetRing", "Line", "Linear", "MIDI", "MasterBar",
            "Midi", "Mode", "Name", "Note", "NoteValue", "Notes", "Number", "Octave", "Offset", "Parameters",
            "Pitch", "Pitches", "Position", "PrimaryTuplet", "Properties", "Property", "Rhythm", "Rhythms", "Slide",
            "Sound", "Staff", "Step", "String", "Text", "Tie", "Time", "Tone", "Type", "Value", "Visible", "Voice",
            "Voices", "XProperties", "XProperty", "baseFret", "count", "den", "destination", "fret", "id", "name",
            "num", "origin", "ref", "string", "type", "value"};
        for (const char* word : words)
            list.push_back(QString::fromLatin1(word));
        std::sort(list.begin(), list.end());
        return list;
    }();
    return names;
}

QString sharedName(QStringView name)
{
    const std::vector<QString>& names = commonNames();
    const auto found = std::lower_bound(names.begin(), names.end(), name,
                                        [](const QString& a, QStringView b) { return QStringView(a) < b; });
    if (found != names.end() && QStringView(*found) == name)
        return *found;
    return name.toString();
}

const GpifNode& emptyChild()
{
    static const GpifNode node;
    return node;
}

const GpifNode& emptyProperty()
{
    static const GpifNode node;
    return node;
}

}

void GpifAttributes::insert(const QString& name, const QString& value)
{
    for (auto& item : items_) {
        if (item.first == name) {
            item.second = value;
            return;
        }
    }
    items_.emplace_back(name, value);
}

QString GpifAttributes::value(QStringView name) const
{
    for (const auto& item : items_) {
        if (QStringView(item.first) == name)
            return item.second;
    }
    return {};
}

void gpifFail(const char* message)
{
    throw std::runtime_error(message);
}

GpifNode readGpifElement(QXmlStreamReader& reader, int depth, std::int64_t& elementCount)
{
    if (depth > maxDepth)
        gpifFail("GPIF XML exceeds its structural limits");
    if (++elementCount > maxElements)
        gpifFail("GPIF XML exceeds its structural limits");
    GpifNode node;
    node.name = sharedName(reader.name());
    const QXmlStreamAttributes attributes = reader.attributes();
    for (const QXmlStreamAttribute& attribute : attributes)
        node.attributes.insert(sharedName(attribute.name()), attribute.value().toString());
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            node.children.push_back(readGpifElement(reader, depth + 1, elementCount));
            break;
        case QXmlStreamReader::Characters:
            node.text += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            return node;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            gpifFail("GPIF XML entities and document types are not supported");
        default:
            break;
        }
    }
    return node;
}

void buildGpifIndex(GpifContext& context)
{
    for (const GpifNode& collection : context.root.children) {
        for (const GpifNode& element : collection.children) {
            const QString id = element.attributes.value(QStringLiteral("id"));
            if (id.isEmpty())
                continue;
            auto& inner = context.ids[collection.name];
            if (!inner.emplace(id, &element).second)
                gpifFail("Duplicate GPIF identifier");
        }
    }
}

const GpifNode& gpifChild(const GpifNode& node, std::string_view name)
{
    const QLatin1String wanted(name.data(), qsizetype(name.size()));
    for (const GpifNode& child : node.children) {
        if (child.name == wanted)
            return child;
    }
    return emptyChild();
}

const GpifNode& gpifProperty(const GpifNode& node, const QString& name)
{
    const GpifNode& properties = gpifChild(node, "Properties");
    for (const GpifNode& property : properties.children) {
        if (property.attributes.value(QStringLiteral("name")) == name)
            return property;
    }
    return emptyProperty();
}

const GpifNode& gpifProperty(const GpifNode& node, std::string_view name)
{
    const QLatin1String wanted(name.data(), qsizetype(name.size()));
    const GpifNode& properties = gpifChild(node, "Properties");
    for (const GpifNode& property : properties.children) {
        if (property.attributes.value(u"name") == wanted)
            return property;
    }
    return emptyProperty();
}

double gpifFloatProperty(const GpifNode& node, const QString& prefix, const QString& suffix, double fallback)
{
    const GpifNode& value = gpifChild(gpifProperty(node, prefix + suffix), "Float");
    return gpifDouble(value.text.trimmed(), fallback);
}

const GpifNode& gpifReference(const GpifContext& context, const QString& kind, const QString& identifier)
{
    const auto collection = context.ids.find(kind);
    if (collection == context.ids.end())
        throw std::runtime_error(("Missing GPIF " + kind).toStdString());
    const auto element = collection->second.find(identifier);
    if (element == collection->second.end())
        throw std::runtime_error(("Broken GPIF " + kind + " reference: " + identifier).toStdString());
    return *element->second;
}

namespace {

// The characters the pattern \s matches in a Qt regular expression: ASCII white space only.
bool isListSpace(QChar c)
{
    const char16_t code = c.unicode();
    return code == u' ' || (code >= u'\t' && code <= u'\r');
}

}

QStringList splitWhitespace(const QString& text)
{
    // Splits at runs of white space as the pattern \s+ does, without a regular expression per list: scores hold
    // one such list per bar, voice and beat.
    QStringList words;
    const qsizetype length = text.size();
    qsizetype position = 0;
    while (position < length) {
        while (position < length && isListSpace(text[position]))
            ++position;
        const qsizetype start = position;
        while (position < length && !isListSpace(text[position]))
            ++position;
        if (position > start)
            words.push_back(text.sliced(start, position - start));
    }
    return words;
}

Json gpifTemplate(const char* kind)
{
    static const Json templates = json::everlasting(Json::parse(modelDefaults));
    return templates.at(kind);
}

void ensure(bool condition, const QString& message)
{
    if (!condition)
        throw std::runtime_error(message.toStdString());
}

QString gpifText(const GpifNode& node)
{
    return node.text.trimmed();
}

bool gpifParseInt(const QString& text, int& value)
{
    bool ok = false;
    const int parsed = text.toInt(&ok, 10);
    if (ok)
        value = parsed;
    return ok;
}

int gpifInt(const QString& text, int fallback)
{
    int value = fallback;
    gpifParseInt(text, value);
    return value;
}

bool gpifParseDouble(const QString& text, double& value)
{
    bool ok = false;
    const double parsed = text.toDouble(&ok);
    if (!ok || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

double gpifDouble(const QString& text, double fallback)
{
    double value = fallback;
    gpifParseDouble(text, value);
    return value;
}

bool gpifPresent(const GpifNode& node)
{
    return !node.name.isEmpty();
}

int roundHalfAway(double value)
{
    const double rounded = value >= 0 ? value + 0.5 : value - 0.5;
    if (!(rounded < double(INT_MAX)))
        return INT_MAX;
    if (!(rounded > double(INT_MIN)))
        return INT_MIN;
    return int(rounded);
}

}
