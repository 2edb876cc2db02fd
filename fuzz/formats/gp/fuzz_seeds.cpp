// Writes the generated seeds of the two fuzz targets: the attribute and automation shapes of hostile GPIF files
// (as archives, and as raw XML for the modern target's plain-container wrapping), and a version 5 score whose
// every beat carries a tempo change. Usage: fuzz_seeds <modern seed folder> <classic seed folder>
#include "formats/gp/codec_song_builder.h"
#include "formats/gp/song_codec.h"
#include "tests/common/flood_scores.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

bool writeSeed(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QFile file(QDir(folder).filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The modern target reads input whose first byte is odd as XML to wrap in a plain container.
QByteArray asXmlSeed(const QByteArray& xml)
{
    return '\x01' + xml;
}

QByteArray tempoChangesOnEveryBeat()
{
    using namespace tesk::gp::testing;
    tesk::Json song = quarterNoteSong(64, 1);
    int tempo = 60;
    for (tesk::Json& measure : song["tracks"][0]["measures"]) {
        for (tesk::Json& beat : measure["voices"][0]["beats"]) {
            tesk::Json change = tesk::gp::codecTemplate("MixTableChange");
            tesk::Json item = tesk::gp::codecTemplate("MixTableItem");
            item["value"] = tempo++;
            change["tempo"] = std::move(item);
            beat["effect"]["mixTableChange"] = std::move(change);
        }
    }
    return tesk::gp::encodeSongBytes(song);
}

}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "Usage: fuzz_seeds <modern seed folder> <classic seed folder>\n");
        return 2;
    }
    const QString modern = QString::fromLocal8Bit(argv[1]);
    const QString classic = QString::fromLocal8Bit(argv[2]);
    if (!QDir().mkpath(modern) || !QDir().mkpath(classic)) {
        std::fprintf(stderr, "Could not create the seed folders\n");
        return 1;
    }
    const bool written = writeSeed(modern, "attributes-64.xml", asXmlSeed(tesk::testing::attributeFloodXml(64)))
        && writeSeed(modern, "attributes-8.gp", tesk::testing::attributeFloodScore(8))
        && writeSeed(modern, "tempo-automations.xml", asXmlSeed(tesk::testing::tempoFloodXml(200, 64)))
        && writeSeed(modern, "tempo-automations.gp", tesk::testing::tempoFloodScore(40, 16))
        && writeSeed(classic, "tempo-changes.gp5", tempoChangesOnEveryBeat());
    if (!written) {
        std::fprintf(stderr, "Could not write the seeds\n");
        return 1;
    }
    return 0;
}
