#pragma once
// "Export ASCII Tab": one track as plain-text tablature, previewed live while the track, the width and the rhythm
// line are chosen, and saved exactly as previewed in UTF-8.
#include <QDialog>
#include <QString>

#include <functional>

#include "model/json.h"

class QPlainTextEdit;

namespace tesk::dialogs {

class AsciiExport : public QDialog {
public:
    // The save-file question: parent, caption, starting file and filter; the chosen path, empty when cancelled.
    using FileChooser =
        std::function<QString(QWidget* parent, const QString& caption, const QString& start, const QString& filter)>;

    AsciiExport(const Json& song, int trackIndex, QWidget* parent, QString proposedPath);
    ~AsciiExport() override;

    // Asks for the file; the standard save dialog unless the host answers instead.
    FileChooser chooseFile;

private:
    QPlainTextEdit* preview = nullptr;
};

}
