#pragma once
// Reads exported PDF documents with poppler's tools, which owe nothing to our writer.
#include "tests/common/child_program.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace tesk::testing {

// The tool's standard output; throws with its complaint when it fails.
inline QString poppler(const QString& tool, const QStringList& arguments)
{
    const ChildRun process = runChildProgram(tool, arguments, 120000);
    if (!process.succeeded())
        throw std::runtime_error(tool.toStdString() + " failed: " + process.error.toStdString());
    return QString::fromUtf8(process.out);
}

// A line of pdfinfo's report, such as "Pages" or "Page size", without its label.
inline QString pdfInfo(const QString& path, const QString& field)
{
    for (const QString& line : poppler(QStringLiteral("pdfinfo"), {path}).split(QLatin1Char('\n')))
        if (line.startsWith(field + QLatin1Char(':')))
            return line.mid(field.size() + 1).trimmed();
    return {};
}

inline QString pdfText(const QString& path)
{
    return poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

}
