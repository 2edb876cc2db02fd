#pragma once
// The GPIF score read into a plain element tree, the state of one conversion, and the forgiving lookups
// that every conversion step uses: a missing element reads as an empty node, never as an error.
#include "model/json.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

class QXmlStreamReader;

namespace tesk::gp {

// The attributes of one element by local name, kept sorted by name so that building and looking up stay
// n log n; when a name repeats, the later value wins. A flat list rather than a hash table: elements carry one
// or two attributes, and a table per element would cost more memory than the whole converted score.
class GpifAttributes {
public:
    GpifAttributes() = default;
    // The attributes in document order.
    explicit GpifAttributes(std::vector<std::pair<QString, QString>> items);
    QString value(QStringView name) const;
    QString value(const char* name) const { return value(QString::fromLatin1(name)); }
    qsizetype size() const { return qsizetype(items_.size()); }

private:
    std::vector<std::pair<QString, QString>> items_;
};

struct GpifNode;

// An element with many children keeps their positions sorted by element name (and, for a "Properties" element,
// by "name" attribute), document order kept among equals, so that a lookup is a binary search however many
// children a file gives one element. Small elements keep none and are scanned.
class GpifChildLookup {
public:
    struct Table {
        std::size_t childCount = 0;
        std::vector<std::uint32_t> byName;
        std::vector<std::uint32_t> byPropertyName;
    };

    GpifChildLookup() = default;
    GpifChildLookup(const GpifChildLookup& other);
    GpifChildLookup& operator=(const GpifChildLookup& other);
    GpifChildLookup(GpifChildLookup&&) noexcept = default;
    GpifChildLookup& operator=(GpifChildLookup&&) noexcept = default;
    ~GpifChildLookup() = default;

    // The table when it still describes the node's children, else none (the node changed since it was made).
    const Table* tableFor(const GpifNode& node) const;
    void reset(std::unique_ptr<Table> table) { table_ = std::move(table); }

private:
    std::unique_ptr<Table> table_;
};

struct GpifNode {
    QString name;
    QString text;
    GpifAttributes attributes;
    std::vector<GpifNode> children;
    GpifChildLookup lookup;
};

struct GpifContext {
    GpifNode root;
    std::map<QString, std::map<QString, const GpifNode*>> ids;
    std::set<QString> notices;
    // What the score cannot hold and the import left out, with the bars (from 0) where it was.
    std::map<QString, std::set<int>> leftOut;
    // Sentences about what the import moved or changed, each said once and followed by the bars (from 0) it
    // concerns.
    std::map<QString, std::set<int>> barNotices;
    // Marks of the beat just converted and its notes that the score cannot hold (turns and mordents, tenuto,
    // hairpins ...); the bar conversion names them with their bar and clears the set.
    std::set<QString> marksLeftOut;
    std::map<QString, Json> chords;
    // The output track being converted, as the user will find it: its number in the track list and its name.
    int trackNumber = 0;
    QString trackName;
    // Bars (from 0) of the working track whose grace notes lead into no note.
    std::set<int> gracesWithoutNote;
    std::int64_t noteCount = 0;
    std::int64_t beatCount = 0;
    bool versionAtLeast8 = false;
    std::int64_t velocitySum = 0;
    std::int64_t velocityCount = 0;
};

// Reads the element at the reader's current start tag, up to and including its end tag.
GpifNode readGpifElement(QXmlStreamReader& reader, int depth, std::int64_t& elementCount);

// Makes (or drops) the node's child lookup table after its children changed.
void indexGpifChildren(GpifNode& node);

// Indexes the identified elements of every collection directly under the root.
void buildGpifIndex(GpifContext& context);

const GpifNode& gpifChild(const GpifNode& node, std::string_view name);
const GpifNode& gpifProperty(const GpifNode& node, const QString& name);
const GpifNode& gpifProperty(const GpifNode& node, std::string_view name);
inline const GpifNode& gpifProperty(const GpifNode& node, const char* name)
{
    return gpifProperty(node, std::string_view(name));
}
double gpifFloatProperty(const GpifNode& node, const QString& prefix, const QString& suffix, double fallback);
const GpifNode& gpifReference(const GpifContext& context, const QString& kind, const QString& identifier);
QStringList splitWhitespace(const QString& text);
Json gpifTemplate(const char* kind);
void ensure(bool condition, const QString& message);
[[noreturn]] void gpifFail(const char* message);

// Small readers shared by the converter: trimmed text, and base-10 numbers that fall back when they do not parse.
QString gpifText(const GpifNode& node);
int gpifInt(const QString& text, int fallback);
bool gpifParseInt(const QString& text, int& value);
double gpifDouble(const QString& text, double fallback);
bool gpifParseDouble(const QString& text, double& value);
bool gpifPresent(const GpifNode& node);
int roundHalfAway(double value);

}
