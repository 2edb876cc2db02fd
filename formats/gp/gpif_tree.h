#pragma once
// The GPIF score read into a plain element tree, the state of one conversion, and the forgiving lookups
// that every conversion step uses: a missing element reads as an empty node, never as an error.
#include "model/json.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <set>
#include <string_view>
#include <vector>

class QXmlStreamReader;

namespace tesk::gp {

// The attributes of one element by local name; a later attribute of the same name replaces the earlier one.
// A flat list rather than a hash table: elements carry one or two attributes, and a table per element would
// cost more memory than the whole converted score.
class GpifAttributes {
public:
    void insert(const QString& name, const QString& value);
    QString value(QStringView name) const;
    QString value(const char* name) const { return value(QString::fromLatin1(name)); }
    qsizetype size() const { return qsizetype(items_.size()); }

private:
    std::vector<std::pair<QString, QString>> items_;
};

struct GpifNode {
    QString name;
    QString text;
    GpifAttributes attributes;
    std::vector<GpifNode> children;
};

struct GpifContext {
    GpifNode root;
    std::map<QString, std::map<QString, const GpifNode*>> ids;
    std::set<QString> notices;
    std::map<QString, Json> chords;
    std::int64_t noteCount = 0;
    std::int64_t beatCount = 0;
    bool versionAtLeast8 = false;
    std::int64_t velocitySum = 0;
    std::int64_t velocityCount = 0;
};

// Reads the element at the reader's current start tag, up to and including its end tag.
GpifNode readGpifElement(QXmlStreamReader& reader, int depth, std::int64_t& elementCount);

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
