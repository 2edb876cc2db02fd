/*
 * Supplies input bytes for the import tests, either read from disk or packed by TestZip.
 */
#pragma once
// Loading the hand-written GPIF fixtures of tests/data/gpif and wrapping scores into version 7 archives.
#include "formats/gp/modern_test_zip.h"

#include "model/json.h"
#include "tests/common/error_text.h"

#include <QFile>
#include <QString>

#include <functional>
#include <stdexcept>
#include <string>

namespace tesk::gp::test {

// Throws when the file cannot be opened, so a missing fixture is reported by name instead of
// reaching the importer as empty input.
inline QByteArray gpifFixture(const QString& name)
{
    QFile file(QStringLiteral(TESK_TEST_DATA "/gpif/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + name.toStdString());
    return file.readAll();
}

inline QByteArray archiveOf(const QByteArray& score)
{
    return TestZip().file(QStringLiteral("Content/score.gpif"), score).bytes();
}

}
