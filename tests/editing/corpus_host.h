#pragma once
// A recording host over a corpus score as read, for the tests that run commands on every real-world file.
#include "formats/gp/read_score.h"
#include "tests/common/corpus_folder.h"
#include "tests/editing/edit_host_fixture.h"

#include <iostream>
#include <memory>
#include <string>

namespace tesk::testing {

struct CorpusHost {
    Json document;  // as read
    std::unique_ptr<RecordingHost> host;  // null when the score model refuses the file
};

// Reads the corpus file (a name relative to the corpus folder). The few files the score model refuses are
// covered by the reading tests: the reason is printed and no host is made.
inline CorpusHost corpusHost(const std::string& name)
{
    CorpusHost made;
    try {
        made.document = gp::readFile(corpusFolder() + QLatin1Char('/') + QString::fromStdString(name));
        made.host = std::make_unique<RecordingHost>(Json(made.document));
    } catch (const std::exception& error) {
        std::cout << "refused: " << error.what() << '\n';
        made.host.reset();
    }
    return made;
}

}
