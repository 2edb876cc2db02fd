#pragma once
// The round trip every document made from outside data must pass: a valid score, a verified ".gp5" save, and a
// reopened file equal to the document.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>

#include "formats/gp/gp5_save.h"
#include "formats/gp/read_score.h"
#include "formats/gp/save_normalized_song.h"
#include "model/json.h"
#include "model/score.h"

namespace tesk::testing {

inline void expectSavesAndReopens(const Json& document, const std::string& name)
{
    SCOPED_TRACE(name);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    try {
        const Score score{Json(document)};
        const QString path = folder.filePath(QStringLiteral("converted.gp5"));
        gp::saveFile(document, path, QString(), nullptr);
        EXPECT_EQ(gp::normalizedSong(gp::readFile(path)), gp::normalizedSong(document));
    } catch (const std::exception& error) {
        ADD_FAILURE() << "round trip failed: " << error.what();
    }
}

}
