#pragma once
// The key signature of the cursor bar: the tonic (which fixes the sharps or flats) and the mode, previewed on a
// small staff in the music font, and how far the change reaches.
#include "model/json.h"

#include <QDialog>
#include <QWidget>

class QButtonGroup;
class QComboBox;

namespace tesk {

class KeySignaturePreview : public QWidget {
public:
    KeySignaturePreview(QString fontFamily, bool bassClef, QWidget* parent);
    ~KeySignaturePreview() override;

    QString fontFamily;
    int key = 0;
    bool bassClef = false;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class KeySignatureDialog : public QDialog {
public:
    KeySignatureDialog(const Json& header, QWidget* parent, QString musicFontFamily, bool bassClef);
    ~KeySignatureDialog() override;
    // [tonic key, chosen mode] into `result`'s "keySignature", then closes.
    void accept() override;

    Json header;
    QComboBox* tonic = nullptr;
    QButtonGroup* mode = nullptr;
    QButtonGroup* extent = nullptr;
    KeySignaturePreview* preview = nullptr;
    Json result;

private:
    void nameTonics();
};

// The stored [key, mode] of a "keySignature" member (or the song's "key"); {0, 0} where it is missing or not
// numbers.
std::pair<int, int> storedKey(const Json& object, const char* member);

}
