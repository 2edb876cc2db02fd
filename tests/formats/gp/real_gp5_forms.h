#pragma once
// The record forms that the real version 5 files of the corpus contain, as the separate walker reads them,
// gathered once per test binary; and the check that a file we wrote uses no other.
#include "tests/common/corpus_folder.h"
#include "tests/formats/gp/gp5_structure_walker.h"

#include <QDir>
#include <QFile>

#include <string>
#include <vector>

namespace tesk::gp::structure {

struct RealForms {
    Gp5Forms forms;
    int files = 0;
    // "name: reason" for every corpus file the walker could not follow.
    std::vector<std::string> failures;
};

inline const RealForms& realGp5Forms()
{
    static const RealForms real = [] {
        RealForms gathered;
        const QDir folder(corpusFolder() + QStringLiteral("/gp5"));
        for (const QFileInfo& info : folder.entryInfoList({QStringLiteral("*.gp5")}, QDir::Files, QDir::Name)) {
            QFile file(info.filePath());
            if (!file.open(QIODevice::ReadOnly)) {
                gathered.failures.push_back(info.fileName().toStdString() + ": cannot be read");
                continue;
            }
            try {
                gathered.forms.merge(walkGp5(file.readAll()));
                ++gathered.files;
            } catch (const std::exception& error) {
                gathered.failures.push_back(info.fileName().toStdString() + ": " + error.what());
            }
        }
        return gathered;
    }();
    return real;
}

// One line for every form of written that no real file contains and every record of the kinds compared
// byte for byte ("empty voice") that differs from every real one; empty when written looks like a real file.
inline std::string formsUnlikeRealFiles(const Gp5Forms& written)
{
    const Gp5Forms& real = realGp5Forms().forms;
    std::string unlike;
    for (const auto& [form, count] : written.counts)
        if (!real.counts.count(form))
            unlike += form + "\n";
    for (const char* kind : {"empty voice"}) {
        const auto ours = written.records.find(kind);
        const auto theirs = real.records.find(kind);
        if (ours == written.records.end())
            continue;
        for (const QByteArray& record : ours->second)
            if (theirs == real.records.end() || !theirs->second.count(record))
                unlike += std::string(kind) + " record " + record.toHex(' ').toStdString() + "\n";
    }
    return unlike;
}

}
