#pragma once
// Where the real-world scores are: TESK_CORPUS when set, else the corpus beside the project.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QString>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

inline QString corpusFolder()
{
    const QByteArray fromEnvironment = qgetenv("TESK_CORPUS");
    return fromEnvironment.isEmpty() ? QStringLiteral(TESK_DEFAULT_CORPUS) : QString::fromLocal8Bit(fromEnvironment);
}

// The score files of the corpus, relative to its folder, sorted.
inline std::vector<std::string> corpusScoreFiles()
{
    std::vector<std::string> files;
    QDirIterator it(corpusFolder(), {"*.gp3", "*.gp4", "*.gp5", "*.gpx", "*.gp"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.push_back(QDir(corpusFolder()).relativeFilePath(it.next()).toStdString());
    std::sort(files.begin(), files.end());
    return files;
}

// A test name for a corpus file: its index and its path with every other character than a letter or digit as "_".
inline std::string corpusTestName(std::size_t index, const std::string& file)
{
    std::string name = std::to_string(index) + "_";
    for (const char c : file)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}
