/*
 * Decodes the bytes of a GP zip archive or a GPX container into the Json document of the song.
 * decodeModern takes the score's XML from whichever of the two it is given, and readRoot turns
 * that into an element tree. Once the version is settled and the tree indexed, convertGpif fills
 * the document. The tree, its index and the version flag travel in one GpifContext, and the steps
 * depend on this order.
 */
#include "formats/gp/modern_import.h"

#include "formats/gp/gpif_convert.h"
#include "formats/gp/gpif_limits.h"
#include "formats/gp/gpx_container.h"
#include "formats/gp/modern_zip.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QXmlStreamReader>

#include <stdexcept>

namespace tesk::gp {

namespace {

constexpr std::uint64_t entryLimit = 134217728;

[[noreturn]] void fail(const char* message)
{
    throw std::runtime_error(message);
}

bool isContainer(const QByteArray& bytes)
{
    return bytes.startsWith("BCFS") || bytes.startsWith("BCFZ");
}

QByteArray scoreFromArchive(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        fail("Could not read GP archive");
    const std::optional<std::vector<ModernZipEntry>> entries = readZipDirectory(bytes);
    if (!entries)
        fail("This GP archive is damaged or incomplete");
    const ModernZipEntry* chosen = nullptr;
    for (const ModernZipEntry& entry : *entries) {
        if (entry.path.compare(QLatin1String("Content/score.gpif"), Qt::CaseInsensitive) != 0
            && entry.path.compare(QLatin1String("score.gpif"), Qt::CaseInsensitive) != 0)
            continue;
        if (!entry.isFile || entry.uncompressedSize > entryLimit)
            fail("GPIF score exceeds the import size limit");
        if (entry.uncompressedSize < 1)
            fail("The score.gpif in this GP archive is empty");
        // The loop goes on after a match: each matching entry passes the checks above, and the
        // last one in the directory is used.
        chosen = &entry;
    }
    if (!chosen)
        fail("This GP archive does not contain score.gpif");
    return inflateZipEntry(bytes, *chosen);
}

GpifNode readRoot(const QByteArray& score)
{
    checkGpifMarkup(score);
    // Read through a device, the reader decodes the text a block at a time instead of holding all of it as
    // UTF-16 at once, twice the size of the score's bytes.
    QBuffer device;
    device.setData(score);
    if (!device.open(QIODevice::ReadOnly))
        fail("Could not read GP archive");
    QXmlStreamReader reader(&device);
    GpifNode root;
    bool haveRoot = false;
    std::int64_t elementCount = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            fail("GPIF document types are not supported");
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (haveRoot)
            fail("Multiple GPIF roots");
        // Consumes the whole root up to its end tag, so this loop itself meets only what stands
        // before and after it.
        root = readGpifElement(reader, 0, elementCount);
        haveRoot = true;
    }
    // atEnd() is also true after an error, so without this check a score cut off halfway could
    // pass as a complete tree.
    if (reader.hasError())
        throw std::runtime_error(("Invalid GPIF XML: " + reader.errorString()).toStdString());
    if (root.name != QLatin1String("GPIF"))
        fail("The GP archive does not contain a GPIF score");
    return root;
}

// Compares the part before the first dot as a number: "8.1" and "10" give true, "7.6" gives false,
// and so does text that is empty or no number.
bool versionAtLeast8(const QString& version)
{
    const qsizetype dot = version.indexOf(QLatin1Char('.'));
    bool ok = false;
    const int major = (dot < 0 ? version : version.left(dot)).toInt(&ok, 10);
    return ok && major > 7;
}

}

Json decodeModern(const QByteArray& bytes)
{
    const bool container = isContainer(bytes);
    GpifContext context;
    // The score's XML lives only while the tree is read.
    context.root = readRoot(container ? gpx::extractScore(bytes) : scoreFromArchive(bytes));
    std::vector<GpifNode>& children = context.root.children;
    auto versionNode = std::find_if(children.begin(), children.end(),
                                    [](const GpifNode& child) { return child.name == QLatin1String("GPVersion"); });
    // Only a container gets a version filled in, as a new node or in the empty one. An archive
    // without a version goes on and counts as below 8.
    if (container && (versionNode == children.end() || versionNode->text.trimmed().isEmpty())) {
        if (versionNode == children.end()) {
            GpifNode version;
            version.name = QStringLiteral("GPVersion");
            version.text = QStringLiteral("6");
            children.push_back(std::move(version));
        } else {
            versionNode->text = QStringLiteral("6");
        }
        indexGpifChildren(context.root);
    }
    // The index holds pointers to nodes of the tree. Adding a child can move its siblings, so the
    // version node has to be in place before this.
    buildGpifIndex(context);
    context.versionAtLeast8 = versionAtLeast8(gpifText(gpifChild(context.root, "GPVersion")));

    Json document;
    convertGpif(document, context);
    // The digest covers the input as it was given, not the extracted XML.
    document["sourceSha256"] =
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
    return document;
}

}
