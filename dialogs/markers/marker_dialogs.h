#pragma once
// The section markers' dialogs: the marker dialog that names, colours and moves the marker of one bar, and the
// list of all markers with its buttons. Both hand their changes to the caller; neither touches the document.
#include "dialogs/track/color_combo.h"
#include "model/json.h"

#include <QColor>
#include <QDialog>
#include <QString>

#include <functional>
#include <map>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace tesk::dialogs {

// The marker dialog ("Insert/Edit a Marker") opened on a bar of the headers.
class MarkerDialog : public QDialog {
public:
    MarkerDialog(const Json& measureHeaders, int bar, ColorChooser chooser, QWidget* parent);

    // Refuses a name a .gp5 file cannot hold, with the reason in the dialog; else closes.
    void accept() override;

    // The headers to commit after OK: the target bar with its new marker, and the opened bar without its marker
    // when the marker moved. Copies of the given live headers.
    std::map<int, Json> changes(const Json& measureHeaders) const;

    QSpinBox* barBox = nullptr;
    QLineEdit* name = nullptr;
    QComboBox* color = nullptr;
    QLabel* message = nullptr;

private:
    int openedBar = 0;
    bool hadMarker = false;
};

// One row of the markers list.
struct MarkerEntry {
    int bar = 0;
    QString title;
    QColor color;
};

// What the list's buttons do; each may commit, and the list refills afterwards.
struct MarkersListActions {
    std::function<std::vector<MarkerEntry>()> markers;
    std::function<void()> add;
    std::function<void(int bar)> edit;
    std::function<void(int bar)> remove;
    // Moves the cursor; the list then closes.
    std::function<void(int bar)> go;
};

class MarkersList : public QDialog {
public:
    MarkersList(MarkersListActions actions, QWidget* parent);

    void refill();

    QTableWidget* table = nullptr;

private:
    // The bar of the current row, -1 when there is none.
    int currentBar() const;
    void runOnCurrent(const std::function<void(int bar)>& action, bool closeAfter);

    MarkersListActions actions_;
    QPushButton* editButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* goButton = nullptr;
};

}
