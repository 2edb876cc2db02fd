// Every corpus score's document dumps exactly as the JSON library's own map-based value dumps the same
// document (members in key byte order), and reads back from its text as an equal document.
#include "formats/gp/read_score.h"
#include "tests/common/corpus_folder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QDirIterator>

#include <string>

namespace {

TEST(DocumentTextCorpus, EveryScoreDumpsAsTheLibraryMapDumpsIt)
{
    int documents = 0;
    QDirIterator it(corpusFolder(), {"*.gp3", "*.gp4", "*.gp5", "*.gpx", "*.gp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        SCOPED_TRACE(path.toStdString());
        tesk::Json document;
        try {
            document = tesk::gp::readFile(path);
        } catch (const std::exception&) {
            continue;
        }
        ++documents;
        const std::string text = document.dump();
        EXPECT_EQ(nlohmann::json::parse(text).dump(), text);
        EXPECT_EQ(tesk::Json::parse(text), document);
        EXPECT_EQ(tesk::Json(document).dump(2), nlohmann::json::parse(text).dump(2));
    }
    EXPECT_GT(documents, 200) << "corpus at " << corpusFolder().toStdString();
}

}
