#pragma once
// The instrument of one track: its MIDI program (a drum kit on a percussion track under General MIDI), bank and
// the two automatic playing options, heard with "Listen". Also the pieces the fixed-geometry track dialogs share:
// their look and OK/Cancel box and the drum kits.
#include "dialogs/listen_button.h"
#include "model/json.h"

#include <QDialog>
#include <QProxyStyle>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <functional>
#include <vector>

class QCheckBox;
class QDialogButtonBox;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace tesk {

struct DrumKit {
    int program;
    QString name;
};

// The General MIDI drum kits, program order.
const std::vector<DrumKit>& drumKits();

// Fixed size, "Tahoma" at 11 pixels, no context-help button.
void fixedDialogLook(QWidget* dialog, QSize size);

// OK and Cancel of 97 x 25 at the rectangle, OK the default, wired to the dialog's accept and reject.
QDialogButtonBox* fixedButtonBox(QDialog* dialog, QRect rectangle, Qt::Orientation orientation);

// Draws the tree's branch lines and plus/minus boxes flat, whatever the application style.
class InstrumentTreeStyle : public QProxyStyle {
public:
    InstrumentTreeStyle();
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

class InstrumentDialog : public QDialog {
public:
    InstrumentDialog(const Json& track, const QStringList& programNames, QWidget* parent, bool generalMidi);
    ~InstrumentDialog() override;

    void accept() override;

    Json track;
    QTreeWidget* tree = nullptr;
    QSpinBox* bank = nullptr;
    QCheckBox* autoLetRing = nullptr;
    QCheckBox* autoBrush = nullptr;
    // The edited track once accepted; null before.
    Json result;
    std::function<void(int program, int bank)> listen;

private:
    void updateButtons();
    void audition();

    QPushButton* listenButton_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

}
