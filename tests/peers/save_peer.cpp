// The second running editor of the tests of two programs saving one score. "save_peer <score> <document.json>
// [backup]" saves the document over the score it was opened from; once the file on disk has passed the last check
// and only the rename is left, it prints "checked" and waits for a line on its standard input before it renames.
// It ends printing "saved", or the refusal, with the exit code 0 or 1.
#include "formats/gp/gp5_save.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fputs("usage: save_peer <score> <document.json> [backup]\n", stderr);
        return 2;
    }
    const QString score = QFile::decodeName(argv[1]);
    QFile documentFile(QFile::decodeName(argv[2]));
    if (!documentFile.open(QIODevice::ReadOnly)) {
        std::fputs("cannot read the document\n", stderr);
        return 2;
    }
    try {
        const tesk::Json document = tesk::Json::parse(documentFile.readAll().toStdString());
        tesk::gp::SaveHooks hooks;
        hooks.beforeReplace = [] {
            std::cout << "checked" << std::endl;
            std::string line;
            std::getline(std::cin, line);
        };
        tesk::gp::saveFile(document, score, score, nullptr, argc == 4, hooks);
        std::cout << "saved" << std::endl;
        return 0;
    } catch (const std::exception& error) {
        std::cout << error.what() << std::endl;
        return 1;
    }
}
