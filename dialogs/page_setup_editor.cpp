/*
 * Edits a page setup held as JSON through a set of Qt controls. load() fills the controls while
 * the loading flag mutes their handlers, and refresh() then derives the format and orientation
 * combos from the width and height boxes, which hold the real size. Each accepted change starts a
 * zero-interval timer, whose flushPreview() hands result() to the host's callback. result() writes
 * the controls over a copy of the setup given to the constructor, so keys that have no control
 * here survive an edit.
 */
#include "dialogs/page_setup_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

#include "app/page_setup_defaults.h"
#include "dialogs/gp5_text.h"
#include "model/song_fields.h"
#include "view/document_lookup.h"

using tesk::Json;

namespace {

const char* const marginKeys[] = {"top", "bottom", "left", "right"};
// Runs parallel to tesk::pageSetup::fields and to bits 0 to 8 of the header and footer mask, so
// the order matters. The doubled ampersand keeps the check box from reading it as a shortcut
// marker; unsavableText() turns it back into a single one.
const char* const elementLabels[] = {"Title", "Subtitle",        "Artist",    "Album",      "Words",
                                     "Music", "Words && Music", "Copyright", "Page Number"};

struct PaperFormat {
    int shortSide;
    int longSide;
};
// Sizes in millimetres, indexed by the row of formatCombo: A4, A5, Letter, Legal. Row 4, Custom,
// has no entry here, which is why the code tests for an index below 4.
const PaperFormat paperFormats[] = {{210, 297}, {148, 210}, {216, 279}, {216, 356}};

QString fieldName(int i)
{
    const std::string_view field = tesk::pageSetup::fields[static_cast<std::size_t>(i)];
    // The length is passed along because a string view need not end in a null character.
    return QString::fromLatin1(field.data(), static_cast<qsizetype>(field.size()));
}

using tesk::lookup::member;

// Reads a whole number from a JSON member. A finite fraction is rounded, so 209.6 becomes 210; a
// missing member or one of another type gives the fallback.
int setupNumber(const Json* object, const char* key, int fallback)
{
    const Json* value = member(object, key);
    if (value != nullptr && value->is_number_integer())
        return value->get<int>();
    // The clamp comes before the cast because converting a double outside the range of int is
    // undefined. A value of 1e9 becomes 1000000, which the spin box then cuts to its own maximum.
    if (value != nullptr && value->is_number_float() && std::isfinite(value->get<double>()))
        return static_cast<int>(std::clamp(std::round(value->get<double>()), -1e6, 1e6));
    return fallback;
}

// A missing member and one that is not a string both read as empty text.
QString setupText(const Json& object, const char* key)
{
    const Json* value = member(&object, key);
    return value != nullptr && value->is_string() ? QString::fromStdString(value->get<std::string>()) : QString();
}

QSpinBox* sizeBox(const char* name)
{
    auto* box = new QSpinBox;
    box->setObjectName(QLatin1String(name));
    // setValue() cuts to this range, so a loaded size of 30 shows, and is later stored, as 50.
    box->setRange(50, 2000);
    box->setFixedWidth(85);
    return box;
}

}

// Builds the controls, connects them and loads the setup last, because load() touches every
// control. The loading flag starts out true, so no handler acts before that load has finished.
PageSetupEditor::PageSetupEditor(const Json& setup, const QString& settingsFile, const Json& factorySetup,
                                 QWidget* parent)
    : QWidget(parent)
    , pageSetup(setup)
    , factoryPageSetup(factorySetup)
    , settingsPath(settingsFile)
{
    setObjectName(QStringLiteral("PageSetupEditor"));
    setMinimumWidth(600);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);

    auto* formatGroup = new QGroupBox(QStringLiteral("Page Format"));
    auto* formatRow = new QHBoxLayout(formatGroup);
    formatCombo = new QComboBox;
    formatCombo->setObjectName(QStringLiteral("PageFormat"));
    formatCombo->addItems({QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("Letter"), QStringLiteral("Legal"),
                           QStringLiteral("Custom")});
    widthBox = sizeBox("PageWidth");
    heightBox = sizeBox("PageHeight");
    formatRow->addWidget(formatCombo);
    formatRow->addStretch();
    formatRow->addWidget(widthBox);
    formatRow->addWidget(new QLabel(QStringLiteral("×")));
    formatRow->addWidget(heightBox);
    formatRow->addWidget(new QLabel(QStringLiteral("mm")));
    grid->addWidget(formatGroup, 0, 0, 1, 2);

    auto* orientationGroup = new QGroupBox(QStringLiteral("Orientation"));
    auto* orientationRow = new QHBoxLayout(orientationGroup);
    orientationCombo = new QComboBox;
    orientationCombo->setObjectName(QStringLiteral("PageOrientation"));
    orientationCombo->addItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
    orientationRow->addWidget(orientationCombo);
    grid->addWidget(orientationGroup, 1, 0);

    auto* marginGroup = new QGroupBox(QStringLiteral("Margins (mm)"));
    auto* marginForm = new QFormLayout(marginGroup);
    for (const char* key : marginKeys) {
        auto* box = new QSpinBox;
        box->setObjectName(QStringLiteral("Margin_") + QLatin1String(key));
        box->setRange(0, 1000);
        QString label = QLatin1String(key);
        label[0] = label[0].toUpper();
        marginForm->addRow(label, box);
        marginBoxes.insert(QLatin1String(key), box);
    }
    grid->addWidget(marginGroup, 1, 1, 2, 1);

    auto* sizeGroup = new QGroupBox(QStringLiteral("Score Size"));
    auto* sizeForm = new QFormLayout(sizeGroup);
    proportionBox = new QSpinBox;
    proportionBox->setObjectName(QStringLiteral("ScoreProportion"));
    proportionBox->setRange(50, 150);
    proportionBox->setSuffix(QStringLiteral("%"));
    sizeForm->addRow(QStringLiteral("Proportions"), proportionBox);
    grid->addWidget(sizeGroup, 2, 0);

    auto* elementGroup = new QGroupBox(QStringLiteral("Header && Footer"));
    auto* elementGrid = new QGridLayout(elementGroup);
    // The position in showBoxes and templateEditors is also the field index and the mask bit, so
    // the three must keep the same order.
    for (int i = 0; i < 9; ++i) {
        auto* box = new QCheckBox(QLatin1String(elementLabels[i]));
        box->setObjectName(QStringLiteral("Show_") + fieldName(i));
        auto* editor = new QLineEdit;
        editor->setObjectName(QStringLiteral("Template_") + fieldName(i));
        const int row = i == 8 ? 9 : i;
        elementGrid->addWidget(box, row, 0);
        elementGrid->addWidget(editor, row, 1);
        showBoxes << box;
        templateEditors << editor;
    }
    copyrightSecondLine = new QLineEdit;
    copyrightSecondLine->setObjectName(QStringLiteral("CopyrightSecondLine"));
    elementGrid->addWidget(copyrightSecondLine, 8, 1);
    layout->addWidget(elementGroup);

    auto* templates = new QLabel(QStringLiteral("Templates: %TITLE%, %SUBTITLE%, %ARTIST%, %ALBUM%, %WORDS%, %MUSIC%, "
                                                "%WORDSMUSIC%, %COPYRIGHT%, %N% (page), %P% (pages)"));
    templates->setWordWrap(true);
    layout->addWidget(templates);
    statusLabel = new QLabel;
    statusLabel->setObjectName(QStringLiteral("PageSetupStatus"));
    statusLabel->setStyleSheet(QStringLiteral("color: #c43a3a"));
    statusLabel->setWordWrap(true);
    statusLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(statusLabel);
    auto* buttons = new QHBoxLayout;
    auto* saveButton = new QPushButton(QStringLiteral("Save As Default Setup"));
    saveButton->setObjectName(QStringLiteral("SaveDefaultSetup"));
    auto* applyButton = new QPushButton(QStringLiteral("Apply Default Setup"));
    applyButton->setObjectName(QStringLiteral("ApplyDefaultSetup"));
    buttons->addWidget(saveButton);
    buttons->addWidget(applyButton);
    buttons->addStretch();
    layout->addLayout(buttons);

    // With an interval of zero the timer fires once control returns to the event loop. Starting it
    // again while it waits only restarts it, so several changes in one turn end in one preview.
    previewTimer.setSingleShot(true);
    previewTimer.setInterval(0);
    QObject::connect(&previewTimer, &QTimer::timeout, this, [this] { flushPreview(); });

    const auto spinChanged = [this](int) { refresh(); };
    for (QSpinBox* box : {widthBox, heightBox, proportionBox})
        QObject::connect(box, &QSpinBox::valueChanged, this, spinChanged);
    for (QSpinBox* box : std::as_const(marginBoxes))
        QObject::connect(box, &QSpinBox::valueChanged, this, spinChanged);
    for (int i = 0; i < 9; ++i) {
        QLineEdit* editor = templateEditors[i];
        QObject::connect(showBoxes[i], &QCheckBox::toggled, this, [this, editor, i](bool on) {
            editor->setEnabled(on);
            if (i == 7)
                copyrightSecondLine->setEnabled(on);
            refresh();
        });
        QObject::connect(editor, &QLineEdit::textChanged, this, [this](const QString&) { refresh(); });
    }
    QObject::connect(copyrightSecondLine, &QLineEdit::textChanged, this, [this](const QString&) { refresh(); });
    QObject::connect(formatCombo, &QComboBox::currentIndexChanged, this, [this](int index) { formatChanged(index); });
    QObject::connect(orientationCombo, &QComboBox::currentIndexChanged, this,
                     [this](int index) { orientationChanged(index); });
    QObject::connect(saveButton, &QPushButton::clicked, this, [this] { saveAsDefault(); });
    QObject::connect(applyButton, &QPushButton::clicked, this, [this] { applyDefaultSetup(); });

    // The default warning box; the member is public, so a host can put its own function in its
    // place.
    showWarning = [this](const QString& title, const QString& text) {
        QMessageBox::warning(this, title, text, QMessageBox::Ok);
    };
    load(pageSetup);
}

PageSetupEditor::~PageSetupEditor() = default;

void PageSetupEditor::load(const Json& setup)
{
    // Filling the controls fires their change signals one by one. The flag makes the handlers
    // return early, so a half-loaded setup is never previewed.
    loading = true;
    const Json* size = member(&setup, "pageSize");
    const Json* margin = member(&setup, "pageMargin");
    widthBox->setValue(setupNumber(size, "x", 210));
    heightBox->setValue(setupNumber(size, "y", 297));
    // Compares the boxes rather than the JSON numbers, since the boxes have already cut them to
    // their range. A square page counts as portrait.
    orientationCombo->setCurrentIndex(heightBox->value() < widthBox->value() ? 1 : 0);
    // Custom is only a starting point; refresh() at the end picks the named format if the size
    // matches one.
    formatCombo->setCurrentIndex(4);
    const Json* proportion = member(&setup, "scoreSizeProportion");
    // The proportion is stored as a factor and shown as a percentage; anything that is not a
    // finite number counts as 1.0, or 100%.
    const double scale = proportion != nullptr && proportion->is_number() && std::isfinite(proportion->get<double>())
                             ? proportion->get<double>()
                             : 1.0;
    // Rounding is needed because 0.57 * 100.0 comes out slightly below 57 and a bare cast would
    // give 56. The box then limits the result to 50 to 150.
    proportionBox->setValue(static_cast<int>(std::clamp(std::round(scale * 100.0), -1e6, 1e6)));
    for (const char* key : marginKeys)
        marginBoxes.value(QLatin1String(key))->setValue(setupNumber(margin, key, std::string_view(key) == "top" ? 15 : 10));
    const int mask = tesk::pageSetup::headerAndFooterMask(setup);
    for (int i = 0; i < 9; ++i) {
        const bool shown = (mask >> i) & 1;
        showBoxes[i]->setChecked(shown);
        // The temporary string supplies the terminating null that setupText() needs and lives
        // until the end of this statement.
        QString text = setupText(setup, std::string(tesk::pageSetup::fields[static_cast<std::size_t>(i)]).c_str());
        if (i == 7) {
            const qsizetype lineBreak = text.indexOf(QLatin1Char('\n'));
            copyrightSecondLine->setText(lineBreak < 0 ? QString() : text.mid(lineBreak + 1));
            if (lineBreak >= 0)
                text.truncate(lineBreak);
            copyrightSecondLine->setEnabled(shown);
        }
        templateEditors[i]->setText(text);
        // Set here as well as in the toggled handler, because that signal does not fire when the
        // check box already had this state, as an unchecked box has on the first load.
        templateEditors[i]->setEnabled(shown);
    }
    loading = false;
    refresh();
}

// Brings both combos in line with the current size, then reports the change. The handlers of the
// size, margin, proportion and template controls all end here.
void PageSetupEditor::refresh()
{
    if (loading)
        return;
    const int width = widthBox->value();
    const int height = heightBox->value();
    {
        const QSignalBlocker blocker(orientationCombo);
        orientationCombo->setCurrentIndex(height < width ? 1 : 0);
    }
    // Sorting the sides makes the lookup independent of orientation: 297 by 210 gives 210 and 297,
    // which is A4. If no entry matches, format stays at 4, Custom.
    const int shortSide = std::min(width, height);
    const int longSide = std::max(width, height);
    int format = 4;
    for (int i = 0; i < 4; ++i)
        if (paperFormats[i].shortSide == shortSide && paperFormats[i].longSide == longSide)
            format = i;
    {
        // Without the blocker the new index would reach formatChanged(), which writes the size and
        // calls refresh() again.
        const QSignalBlocker blocker(formatCombo);
        formatCombo->setCurrentIndex(format);
    }
    notifyChanged();
}

void PageSetupEditor::notifyChanged()
{
    // validate() stands first so that the status label is brought up to date even when no callback
    // is set.
    if (validate() && changed)
        previewTimer.start();
}

void PageSetupEditor::flushPreview()
{
    // Stops a waiting timer, so that a direct call does not lead to a second preview of the same
    // state. The controls are checked again below because they may have become invalid since the
    // timer was started.
    previewTimer.stop();
    if (!changed || !validate())
        return;
    // The preview lays the page out on the page setup; a refusal shows here and the page keeps the last good one.
    try {
        changed(result());
    } catch (const std::exception& error) {
        showStatus(QString::fromUtf8(error.what()));
    }
}

// The margins must leave more than 15 mm of width and 25 mm of height. On a 210 by 297 page, left
// and right may add up to 194 at most and top and bottom to 271. A valid state also clears
// whatever message the label held.
bool PageSetupEditor::validate()
{
    const bool valid = marginBoxes.value(QStringLiteral("left"))->value() + marginBoxes.value(QStringLiteral("right"))->value() + 15
                           < widthBox->value()
                       && marginBoxes.value(QStringLiteral("top"))->value() + marginBoxes.value(QStringLiteral("bottom"))->value() + 25
                              < heightBox->value();
    showStatus(valid ? QString() : QStringLiteral("Margins leave too little room for the score."));
    return valid;
}

void PageSetupEditor::showStatus(const QString& text)
{
    statusLabel->setText(text);
}

// Builds the edited setup from the constructor's setup, not from the one last given to load(). If
// that base is not an object, it starts from an empty one.
Json PageSetupEditor::result() const
{
    Json setup = pageSetup.is_object() ? pageSetup : Json::object();
    // The index operator creates a missing key as null, so a missing entry and one of the wrong
    // type both get a fresh object with its type tag. An existing object keeps its other members.
    if (!setup["pageSize"].is_object())
        setup["pageSize"] = Json{{"$type", "Point"}};
    if (!setup["pageMargin"].is_object())
        setup["pageMargin"] = Json{{"$type", "Padding"}};
    setup["pageSize"]["x"] = widthBox->value();
    setup["pageSize"]["y"] = heightBox->value();
    for (const char* key : marginKeys)
        setup["pageMargin"][key] = marginBoxes.value(QLatin1String(key))->value();
    setup["scoreSizeProportion"] = proportionBox->value() / 100.0;
    // Clears bits 0 to 8, which the check boxes set anew, and keeps the higher ones: a stored
    // 0x203 with nothing checked becomes 0x200.
    int mask = tesk::pageSetup::headerAndFooterMask(pageSetup) & ~0x1FF;
    for (int i = 0; i < 9; ++i) {
        const std::string key(tesk::pageSetup::fields[static_cast<std::size_t>(i)]);
        setup[key] = templateEditors[i]->text().toStdString();
        if (showBoxes[i]->isChecked())
            mask |= 1 << i;
    }
    // The line break is written even when the second line is empty, so "A" is stored as "A\n";
    // load() splits at the same place.
    setup["copyright"] = (templateEditors[7]->text() + QLatin1Char('\n') + copyrightSecondLine->text()).toStdString();
    // The mask keeps the form it was stored in: a plain number, or the model's enumeration object.
    Json& stored = setup["headerAndFooter"];
    // If the key was missing, the lookup above has just created it as null, and it takes the plain
    // number.
    if (stored.is_object())
        stored["value"] = mask;
    else
        stored = mask;
    return setup;
}

QString PageSetupEditor::unsavableText() const
{
    const Json edited = result();
    for (int i = 0; i < 9; ++i) {
        const std::string key(tesk::pageSetup::fields[static_cast<std::size_t>(i)]);
        const QString text = setupText(edited, key.c_str());
        if (text == setupText(pageSetup, key.c_str()))
            continue;
        const QString label = QString::fromLatin1(elementLabels[i]).replace(QStringLiteral("&&"), QStringLiteral("&"));
        // The copyright is stored as two one-line fields.
        for (const QString& line : i == 7 ? text.split(QLatin1Char('\n')) : QStringList{text}) {
            const QString problem = tesk::dialogs::gp5TextProblem(label, line, true);
            if (!problem.isEmpty())
                return problem;
        }
    }
    return {};
}

// Sets the boxes to the chosen paper in the current orientation: A5 in landscape gives 210 by 148.
// Custom leaves the size as it is.
void PageSetupEditor::formatChanged(int index)
{
    if (index < 0 || index >= 4 || loading)
        return;
    const PaperFormat format = paperFormats[index];
    const bool landscape = orientationCombo->currentIndex() == 1;
    // Holds back refresh() until both sides are set; after the first one alone it would derive the
    // combos from a size that mixes old and new.
    loading = true;
    widthBox->setValue(landscape ? format.longSide : format.shortSide);
    heightBox->setValue(landscape ? format.shortSide : format.longSide);
    loading = false;
    refresh();
}

void PageSetupEditor::orientationChanged(int index)
{
    // Nothing is swapped when the size already has the chosen orientation. Choosing Landscape for
    // a square page does get past this test, but the swap changes nothing and refresh() puts the
    // combo back to Portrait.
    if (loading || index == (heightBox->value() < widthBox->value() ? 1 : 0))
        return;
    const int width = widthBox->value();
    loading = true;
    widthBox->setValue(heightBox->value());
    heightBox->setValue(width);
    loading = false;
    refresh();
}

// Stores the current state as the default only if the margins fit and the changed templates can be
// held. The template problem is shown after validate(), which would otherwise clear it.
void PageSetupEditor::saveAsDefault()
{
    if (!validate())
        return;
    const QString problem = unsavableText();
    if (!problem.isEmpty()) {
        showStatus(problem);
        return;
    }
    if (!tesk::pageSetup::saveDefaults(settingsPath, result()) && showWarning)
        showWarning(QStringLiteral("Page Setup"), QStringLiteral("Could not save default setup."));
}

void PageSetupEditor::applyDefaultSetup()
{
    // Only the controls change here; the base that result() writes over stays the same. The load
    // ends in refresh(), so the host also gets a preview.
    load(tesk::pageSetup::applyDefaults(settingsPath, factoryPageSetup));
}
