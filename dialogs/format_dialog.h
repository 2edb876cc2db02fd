#pragma once
// The options of an import or export whose reader or writer does not exist yet, shown for review: the file
// field, the track and the format's own options; its Import or Export button stays disabled.
#include <QDialog>
#include <QString>

#include <functional>

#include "model/json.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace tesk::dialogs {

class FormatDialog : public QDialog {
public:
    // The file question: importing (an existing file) or not, parent, caption, starting path and filter; the
    // chosen path, empty when cancelled.
    using FileChooser = std::function<QString(bool importing, QWidget* parent, const QString& caption,
                                              const QString& start, const QString& filter)>;

    FormatDialog(QString commandId, QString actionText, const Json& song, int trackIndex, bool available,
                 QWidget* parent);
    ~FormatDialog() override;

    // The path field's text.
    void setPath(const QString& path);
    // Browse: asks for a file and puts it in the path field.
    void browse();

    FileChooser chooseFile;

private:
    bool importing = false;
    bool available = false;
    QString format;
    QString extension;
    QLineEdit* pathField = nullptr;
    QComboBox* trackBox = nullptr;
    QSpinBox* firstPage = nullptr;
    QSpinBox* lastPage = nullptr;
    QComboBox* resolution = nullptr;
    QLabel* status = nullptr;
    QDialogButtonBox* buttons = nullptr;
};

// The file extension of a format name: "txt" for "ASCII", "musicxml", "wav", "pdf", "png", "ptb", "tef", "gp4"
// for their formats, "mid" for every other.
QString formatExtension(const QString& format);

}
