/*
 * Turns GPIF XML into a tree of nodes and gives the conversion its ways to search that tree and
 * read values from it. readGpifElement builds the tree from the leaves up, sorting attributes and
 * indexing children as each element closes. After that, buildGpifIndex maps identifiers to
 * pointers into the finished tree, which therefore has to stay in place. Searches by name answer a
 * miss with a shared empty node, so calls can be chained and end in a fallback, while a broken
 * reference throws.
 */
#include "formats/gp/gpif_tree.h"

#include "formats/gp/gpif_limits.h"
#include "model/defaults.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <limits>
#include <stdexcept>

namespace tesk::gp {

namespace {

// Below this many children a scan is as quick as a table and costs no memory.
constexpr std::size_t lookupTableThreshold = 16;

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
        // sharedName finds words by binary search, so the list has to be sorted. Doing it here
        // lets new words be added anywhere above.
        std::sort(list.begin(), list.end());
        return list;
    }();
    return names;
}

// QString shares its data between copies, so a common name costs one small handle per node. Names
// not in the list get their own text and work just the same.
QString sharedName(QStringView name)
{
    const std::vector<QString>& names = commonNames();
    const auto found = std::lower_bound(names.begin(), names.end(), name,
                                        [](const QString& a, QStringView b) { return QStringView(a) < b; });
    if (found != names.end() && QStringView(*found) == name)
        return *found;
    return name.toString();
}

// One node without name, text or children serves every failed search. It lives as long as the
// program, so references to it stay valid, and searching inside it just gives an empty node again.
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

// Keeps the attributes sorted by name with no name twice, which the binary search in value depends
// on. Fewer than two need no work.
GpifAttributes::GpifAttributes(std::vector<std::pair<QString, QString>> items)
    : items_(std::move(items))
{
    if (items_.size() < 2)
        return;
    // The sort must be stable, since the loop below relies on equal names still being in document
    // order: of id 1 followed by id 2, the 2 remains.
    std::stable_sort(items_.begin(), items_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Of a run of equal names, the last in document order is kept.
    auto kept = items_.begin();
    for (auto item = items_.begin(); item != items_.end(); ++item) {
        if (std::next(item) != items_.end() && std::next(item)->first == item->first)
            continue;
        // Until the first duplicate is dropped, both iterators point at the same item, and moving
        // a string pair onto itself could lose its contents.
        if (kept != item)
            *kept = std::move(*item);
        ++kept;
    }
    items_.erase(kept, items_.end());
}

// An absent attribute and an empty one look the same to the caller: both give an empty string.
QString GpifAttributes::value(QStringView name) const
{
    const auto found = std::lower_bound(items_.begin(), items_.end(), name,
                                        [](const auto& item, QStringView key) { return QStringView(item.first) < key; });
    if (found != items_.end() && QStringView(found->first) == name)
        return found->second;
    return {};
}

// Copies get a table of their own. It holds positions and not pointers, so it fits the copied
// children as well as the original ones.
GpifChildLookup::GpifChildLookup(const GpifChildLookup& other)
    : table_(other.table_ ? std::make_unique<Table>(*other.table_) : nullptr)
{
}

GpifChildLookup& GpifChildLookup::operator=(const GpifChildLookup& other)
{
    if (this != &other)
        table_ = other.table_ ? std::make_unique<Table>(*other.table_) : nullptr;
    return *this;
}

// The table is used only while the number of children is the one it was built for; otherwise
// callers fall back to a scan. A change that keeps the number, such as renaming a child, is not
// noticed, so indexGpifChildren must run again after it.
const GpifChildLookup::Table* GpifChildLookup::tableFor(const GpifNode& node) const
{
    return table_ && table_->childCount == node.children.size() ? table_.get() : nullptr;
}

// Call this once a node's children are complete. It sorts positions and leaves the children
// themselves in document order, which loops over them rely on.
void indexGpifChildren(GpifNode& node)
{
    const std::size_t count = node.children.size();
    // Positions are stored in 32 bits, so a list too long for that stays without a table, as a
    // short one does. Dropping the old table here keeps a node that has shrunk from holding on to
    // it.
    if (count <= lookupTableThreshold || count > std::numeric_limits<std::uint32_t>::max()) {
        node.lookup.reset(nullptr);
        return;
    }
    auto table = std::make_unique<GpifChildLookup::Table>();
    table->childCount = count;
    table->byName.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        table->byName[i] = std::uint32_t(i);
    const std::vector<GpifNode>& children = node.children;
    // Being stable, the sort puts the first child of a name at the front of its run, so a search
    // in the table finds the same child as a scan from the start.
    std::stable_sort(table->byName.begin(), table->byName.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return children[a].name < children[b].name; });
    // Properties are told apart by their name attribute and not by their element name, so they
    // need a second order. The keys are fetched once up front, because each comparison would
    // otherwise have to search the attributes again.
    if (node.name == QLatin1String("Properties")) {
        std::vector<std::pair<QString, std::uint32_t>> keyed;
        keyed.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            keyed.emplace_back(children[i].attributes.value(u"name"), std::uint32_t(i));
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        table->byPropertyName.reserve(count);
        for (const auto& [key, position] : keyed)
            table->byPropertyName.push_back(position);
    }
    node.lookup.reset(std::move(table));
}

void gpifFail(const char* message)
{
    throw std::runtime_error(message);
}

// Expects the reader to stand on a start element and leaves it on the matching end. One
// elementCount is shared by the whole recursion, so it limits the document and not a single
// branch.
GpifNode readGpifElement(QXmlStreamReader& reader, int depth, std::int64_t& elementCount)
{
    // Checked on entry, before anything of the element is stored, so deep nesting ends in an error
    // and not in an exhausted stack.
    if (depth > maxGpifDepth)
        gpifFail(gpifStructureTooLarge);
    if (++elementCount > maxGpifElements)
        gpifFail(gpifStructureTooLarge);
    GpifNode node;
    node.name = sharedName(reader.name());
    const QXmlStreamAttributes attributes = reader.attributes();
    if (attributes.size() > maxGpifAttributesPerElement)
        gpifFail(tooManyGpifAttributesPerElement);
    std::vector<std::pair<QString, QString>> items;
    items.reserve(std::size_t(attributes.size()));
    for (const QXmlStreamAttribute& attribute : attributes)
        items.emplace_back(sharedName(attribute.name()), attribute.value().toString());
    node.attributes = GpifAttributes(std::move(items));
    // The collections directly under the root hold the score's bars, beats and notes, up to the document's own
    // limit; every other element is small in any real score. An automation list is refused as soon as it grows
    // past its own limit, before the rest of a flood of changes is read.
    const bool automations = node.name == QLatin1String("Automations");
    // The automation limit comes first and so holds at every depth. Directly under the root
    // element, at depth 1, only the total element count limits the collections' parent.
    const std::size_t childLimit = automations ? maxGpifAutomations
        : depth == 1                           ? std::numeric_limits<std::size_t>::max()
                                               : maxGpifChildren;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // Tested before the next child is read, so the child over the limit, with all it
            // contains, is not parsed.
            if (node.children.size() >= childLimit) {
                gpifFail(automations ? tooManyGpifAutomations : tooManyGpifChildren);
            }
            node.children.push_back(readGpifElement(reader, depth + 1, elementCount));
            break;
        case QXmlStreamReader::Characters:
            // Text can arrive in several pieces, with child elements between them, so it is added
            // up. Line breaks and indentation come along, which is why gpifText trims.
            node.text += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            indexGpifChildren(node);
            return node;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            gpifFail("GPIF XML entities and document types are not supported");
        // Comments and processing instructions are passed over. An invalid token also lands here,
        // after which atEnd ends the loop.
        default:
            break;
        }
    }
    // Reached when the input stops before the end tag. The node holds what was read so far, and
    // the error stays on the reader, where the caller can test for it.
    indexGpifChildren(node);
    return node;
}

// Stores pointers to nodes inside context.root, so it runs after the tree is complete, and the
// child lists must not grow or be replaced afterwards. Identifiers are kept per collection: a bar
// and a beat may both be 0.
void buildGpifIndex(GpifContext& context)
{
    for (const GpifNode& collection : context.root.children) {
        for (const GpifNode& element : collection.children) {
            const QString id = element.attributes.value(QStringLiteral("id"));
            if (id.isEmpty())
                continue;
            auto& inner = context.ids[collection.name];
            // emplace does not overwrite, so a second use of an id within one collection is caught
            // here instead of changing what references mean.
            if (!inner.emplace(id, &element).second)
                gpifFail("Duplicate GPIF identifier");
        }
    }
}

namespace {

// The first position of the table's sorted range whose key equals the wanted one, or none.
template <typename Key, typename Wanted>
const GpifNode* gpifFirstByKey(const std::vector<GpifNode>& children, const std::vector<std::uint32_t>& sorted,
                           const Key& keyOf, const Wanted& wanted)
{
    // The table was sorted with QString's own order, and compare follows that same order. A
    // comparison that ignored case would break the binary search.
    const auto found = std::lower_bound(sorted.begin(), sorted.end(), wanted, [&](std::uint32_t position, const Wanted& key) {
        return keyOf(children[position]).compare(key) < 0;
    });
    if (found == sorted.end() || keyOf(children[*found]).compare(wanted) != 0)
        return nullptr;
    return &children[*found];
}

// Works for both QString and QLatin1String, so a literal name can be compared directly without
// first being turned into a QString.
template <typename Wanted>
const GpifNode& gpifPropertyNamed(const GpifNode& node, const Wanted& wanted)
{
    const GpifNode& properties = gpifChild(node, "Properties");
    const GpifChildLookup::Table* table = properties.lookup.tableFor(properties);
    // Nodes with few properties have no table and take the scan below. Both ways give the first
    // property of that name in the document.
    if (table && !table->byPropertyName.empty()) {
        const auto nameOf = [](const GpifNode& property) { return property.attributes.value(u"name"); };
        const GpifNode* found = gpifFirstByKey(properties.children, table->byPropertyName, nameOf, wanted);
        return found ? *found : emptyProperty();
    }
    for (const GpifNode& property : properties.children) {
        if (property.attributes.value(u"name") == wanted)
            return property;
    }
    return emptyProperty();
}

}

const GpifNode& gpifChild(const GpifNode& node, std::string_view name)
{
    const QLatin1String wanted(name.data(), qsizetype(name.size()));
    if (const GpifChildLookup::Table* table = node.lookup.tableFor(node)) {
        // Returns a reference, so no string is copied during the search. The matching lambda for
        // properties returns a value because GpifAttributes::value does.
        const auto nameOf = [](const GpifNode& child) -> const QString& { return child.name; };
        const GpifNode* found = gpifFirstByKey(node.children, table->byName, nameOf, wanted);
        return found ? *found : emptyChild();
    }
    for (const GpifNode& child : node.children) {
        if (child.name == wanted)
            return child;
    }
    return emptyChild();
}

const GpifNode& gpifProperty(const GpifNode& node, const QString& name)
{
    return gpifPropertyNamed(node, name);
}

const GpifNode& gpifProperty(const GpifNode& node, std::string_view name)
{
    return gpifPropertyNamed(node, QLatin1String(name.data(), qsizetype(name.size())));
}

// A missing property, a missing Float and unreadable text all lead to the fallback, because an
// empty node's text fails to parse.
double gpifFloatProperty(const GpifNode& node, const QString& prefix, const QString& suffix, double fallback)
{
    const GpifNode& value = gpifChild(gpifProperty(node, prefix + suffix), "Float");
    return gpifDouble(value.text.trimmed(), fallback);
}

// Unlike gpifChild, a miss here throws: the file itself promised the element, and an empty node
// would silently drop music. The two messages tell a missing collection from a missing element.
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
        // White space at the end leaves start equal to position, and this test keeps it from
        // adding an empty word. " 1  -1 " gives just "1" and "-1".
        if (position > start)
            words.push_back(text.sliced(start, position - start));
    }
    return words;
}

Json gpifTemplate(const char* kind)
{
    // The defaults are parsed on the first call and kept for all later ones, as a template is
    // asked for with every track and string.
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

// The whole text must be a decimal number that fits an int: "7.5", "" and a number that is too
// large all fail. On failure value stays untouched, and gpifInt depends on this to return its
// fallback.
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

// Each element read from XML has a name, and only the empty nodes have none, so this tells an
// empty element in the file from a missing one.
bool gpifPresent(const GpifNode& node)
{
    return !node.name.isEmpty();
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. Values beyond the int range stop at its
// ends, and NaN fails the first comparison and gives INT_MAX, so the final conversion is always
// defined.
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
