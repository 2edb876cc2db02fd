/*
 * Runs two modal dialogs over the section markers kept in the JSON of the measure headers. The
 * marker dialog reads one bar's marker when it is built, or makes up a default, and works out the
 * edited headers only when changes() is called. The list dialog keeps no marker data of its own:
 * it asks a callback for its rows, runs another one on the current row, then refills or closes.
 * Bars count from 0 in the data and from 1 on screen.
 */
#include "dialogs/markers/marker_dialogs.h"

#include "dialogs/dialog_failure.h"
#include "dialogs/savable_text.h"
#include "editing/json_read.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tesk::dialogs {

namespace {

// A bar outside the headers, a header without the key and a null value all count as no marker, so
// callers may pass any bar.
bool markerPresent(const Json& headers, int bar)
{
    if (!headers.is_array() || bar < 0 || static_cast<std::size_t>(bar) >= headers.size())
        return false;
    const Json* marker = editing::memberOf(headers[static_cast<std::size_t>(bar)], "marker");
    return marker != nullptr && !marker->is_null();
}

// A component outside 0..255, missing or not a number makes no colour.
QColor storedMarkerColor(const Json& marker)
{
    const Json* color = editing::memberOf(marker, "color");
    if (color == nullptr || !color->is_object())
        return {};
    int parts[3] = {};
    const char* keys[] = {"r", "g", "b"};
    for (int i = 0; i < 3; ++i) {
        const Json* part = editing::memberOf(*color, keys[i]);
        if (part == nullptr || !part->is_number())
            return {};
        // If the fallback -1 comes back, the range test below refuses it like any other value
        // outside 0..255.
        const std::int64_t value = editing::integerOr(*color, keys[i], -1);
        if (value < 0 || value > 255)
            return {};
        parts[i] = static_cast<int>(value);
    }
    return QColor(parts[0], parts[1], parts[2]);
}

}

MarkerDialog::MarkerDialog(const Json& measureHeaders, int bar, ColorChooser chooser, QWidget* parent)
    : QDialog(parent)
    , openedBar(bar)
    , hadMarker(markerPresent(measureHeaders, bar))
{
    setObjectName(QStringLiteral("MarkerDialog"));
    setWindowTitle(QStringLiteral("Insert/Edit a Marker"));
    auto* form = new QFormLayout(this);
    const int barCount = measureHeaders.is_array() ? static_cast<int>(measureHeaders.size()) : 0;
    barBox = new QSpinBox(this);
    barBox->setObjectName(QStringLiteral("MarkerBar"));
    // An empty song still gets the valid range 1..1; changes() then finds no header for that bar
    // and returns nothing.
    barBox->setRange(1, std::max(barCount, 1));
    barBox->setValue(bar + 1);

    // The default name counts the markers on earlier bars: with markers on bars 0 and 4, opening
    // bar 8 offers "Section 3".
    int before = 0;
    for (int b = 0; b < bar && b < barCount; ++b)
        if (markerPresent(measureHeaders, b))
            ++before;
    QString title = QStringLiteral("Section %1").arg(before + 1);
    QColor colour(255, 0, 0);
    // hadMarker has already proved the index and the key, so at() finds the marker. A marker
    // without a text title opens with an empty name, which keeps OK disabled until one is typed.
    if (hadMarker) {
        const Json& marker = measureHeaders[static_cast<std::size_t>(bar)].at("marker");
        const Json* stored = editing::memberOf(marker, "title");
        title = stored != nullptr && stored->is_string() ? QString::fromStdString(stored->get<std::string>()) : QString();
        colour = storedMarkerColor(marker);
    }
    name = new QLineEdit(title, this);
    name->setObjectName(QStringLiteral("MarkerName"));
    // A .gp5 file keeps at most 255 bytes of a marker's name.
    name->setMaxLength(255);
    color = colorComboBox(this, colour, QStringLiteral("MarkerColor"), std::move(chooser));
    form->addRow(QStringLiteral("Bar"), barBox);
    form->addRow(QStringLiteral("Name"), name);
    form->addRow(QStringLiteral("Color"), color);
    message = new QLabel(this);
    message->setObjectName(QStringLiteral("MarkerMessage"));
    message->setWordWrap(true);
    message->hide();
    form->addRow(message);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("MarkerButtons"));
    form->addRow(buttons);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    const auto enableOk = [this, ok] { ok->setEnabled(!name->text().trimmed().isEmpty()); };
    // Called once by hand, because textChanged reports only later edits. A name made of spaces
    // counts as empty.
    enableOk();
    connect(name, &QLineEdit::textChanged, this, enableOk);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    name->setFocus();
}

void MarkerDialog::accept()
{
    guardedReaction(*this, [this] {
        const QString problem = savableTextProblem(QStringLiteral("The name"), name->text());
        if (!problem.isEmpty()) {
            message->setText(problem);
            message->show();
            return;
        }
        QDialog::accept();
    });
}

// Works on the headers handed in, not on those seen at construction, so both indices are tested
// again. Moving a marker from bar 2 to bar 5 gives two entries, 2 with a null marker and 5 with
// the new one; leaving it on bar 2 gives one.
std::map<int, Json> MarkerDialog::changes(const Json& measureHeaders) const
{
    std::map<int, Json> changed;
    const int target = barBox->value() - 1;
    if (!measureHeaders.is_array() || target < 0 || static_cast<std::size_t>(target) >= measureHeaders.size())
        return changed;
    if (hadMarker && target != openedBar && static_cast<std::size_t>(openedBar) < measureHeaders.size()) {
        Json emptied = measureHeaders[static_cast<std::size_t>(openedBar)];
        // The key stays with a null value, which markerPresent() reads as no marker.
        emptied["marker"] = nullptr;
        changed.emplace(openedBar, std::move(emptied));
    }
    const QColor colour = color->currentData().value<QColor>();
    // The whole header is copied so that its other members survive the commit; a marker already on
    // the target bar is replaced.
    Json header = measureHeaders[static_cast<std::size_t>(target)];
    header["marker"] = Json{{"$type", "Marker"},
                            {"title", name->text().toStdString()},
                            {"color", Json{{"$type", "Color"}, {"r", colour.red()}, {"g", colour.green()}, {"b", colour.blue()}}}};
    changed[target] = std::move(header);
    return changed;
}

MarkersList::MarkersList(MarkersListActions actions, QWidget* parent)
    : QDialog(parent)
    , actions_(std::move(actions))
{
    setObjectName(QStringLiteral("MarkersListDialog"));
    setWindowTitle(QStringLiteral("Markers List"));
    resize(480, 300);
    auto* layout = new QHBoxLayout(this);
    table = new QTableWidget(0, 2, this);
    table->setObjectName(QStringLiteral("MarkersTable"));
    table->setHorizontalHeaderLabels({QStringLiteral("Bar"), QStringLiteral("Name")});
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table, 1);
    auto* column = new QVBoxLayout;
    // The buttons stand in the column in the order of these calls; the stretch added before the
    // last call pushes Close to the bottom.
    const auto button = [this, column](const char* text, const char* objectName) {
        auto* pushButton = new QPushButton(QString::fromLatin1(text), this);
        pushButton->setObjectName(QString::fromLatin1(objectName));
        // Keeps Enter in the table from clicking one of the buttons.
        pushButton->setAutoDefault(false);
        column->addWidget(pushButton);
        return pushButton;
    };
    QPushButton* addButton = button("Add", "MarkerAdd");
    editButton = button("Edit", "MarkerEdit");
    deleteButton = button("Delete", "MarkerDelete");
    goButton = button("Go", "MarkerGo");
    column->addStretch();
    QPushButton* closeButton = button("Close", "MarkerClose");
    layout->addLayout(column);

    // Each button commits inside the list's modal loop: a failure closes the list and reaches the command.
    connect(addButton, &QPushButton::clicked, this, [this] {
        guardedReaction(*this, [this] {
            actions_.add();
            refill();
        });
    });
    connect(editButton, &QPushButton::clicked, this, [this] { runOnCurrent(actions_.edit, false); });
    connect(deleteButton, &QPushButton::clicked, this, [this] { runOnCurrent(actions_.remove, false); });
    connect(goButton, &QPushButton::clicked, this, [this] { runOnCurrent(actions_.go, true); });
    // A double click has already made its row the current one, so the cell's position is not
    // needed.
    connect(table, &QTableWidget::cellDoubleClicked, this, [this] { runOnCurrent(actions_.go, true); });
    connect(closeButton, &QPushButton::clicked, this, [this] { accept(); });
    refill();
}

// Keeps the row number rather than the bar: after the last of three rows is deleted, row 2 is
// clamped to row 1, and after a deletion further up the next marker moves into the selected place.
void MarkersList::refill()
{
    // Read before setRowCount(), which can remove the current row.
    const int remembered = table->currentRow();
    const std::vector<MarkerEntry> entries = actions_.markers ? actions_.markers() : std::vector<MarkerEntry>();
    table->setRowCount(static_cast<int>(entries.size()));
    for (int row = 0; row < static_cast<int>(entries.size()); ++row) {
        const MarkerEntry& entry = entries[static_cast<std::size_t>(row)];
        auto* barItem = new QTableWidgetItem(QString::number(entry.bar + 1));
        // The bar counted from 0 travels with the cell, so currentBar() need not parse the shown
        // number.
        barItem->setData(Qt::UserRole, entry.bar);
        // The table owns its items and deletes the one that was in this cell.
        table->setItem(row, 0, barItem);
        QPixmap swatch(12, 12);
        swatch.fill(entry.color.isValid() ? entry.color : QColor(Qt::transparent));
        table->setItem(row, 1, new QTableWidgetItem(QIcon(swatch), entry.title));
    }
    if (!entries.empty())
        table->setCurrentCell(std::clamp(remembered < 0 ? 0 : remembered, 0, static_cast<int>(entries.size()) - 1), 0);
    // These three act on a row and have nothing to work on in an empty list; Add stays enabled.
    for (QPushButton* rowButton : {editButton, deleteButton, goButton})
        rowButton->setEnabled(!entries.empty());
}

int MarkersList::currentBar() const
{
    const int row = table->currentRow();
    const QTableWidgetItem* item = row >= 0 ? table->item(row, 0) : nullptr;
    return item != nullptr ? item->data(Qt::UserRole).toInt() : -1;
}

void MarkersList::runOnCurrent(const std::function<void(int bar)>& action, bool closeAfter)
{
    guardedReaction(*this, [this, &action, closeAfter] {
        // Read before the action runs, since the action may change the markers and with them the
        // rows.
        const int bar = currentBar();
        if (bar < 0 || !action)
            return;
        action(bar);
        if (closeAfter)
            accept();
        else
            refill();
    });
}

}
