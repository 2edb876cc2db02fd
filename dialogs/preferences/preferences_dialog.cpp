// Builds the preferences dialog: the category list, the thirteen pages of controls, the search row and OK/Cancel.
#include "dialogs/preferences/preferences_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/zoom_choices.h"
#include "dialogs/preferences/default_score_information_editor.h"
#include "dialogs/tone_icons.h"
#include "dialogs/listen_button.h"
#include "model/defaults.h"
#include "model/font_roles.h"
#include "playback/input/midi_input.h"

namespace {

// The explicit size matters because a string_view need not end in a null character. The bytes are
// decoded as UTF-8, so characters beyond Latin-1 in a font label also come through.
QString latin(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}

// The order of the steps matters. The tree and stack must exist before a page is registered, and
// the pages before the first one is selected. The controls are then loaded from the record, and
// only after that are their change signals wired, so filling them in does not count as an edit by
// the user. A new page belongs among the build calls, ahead of loadControls() and wireLiveApply().
PreferencesDialog::PreferencesDialog(const Preferences& record, const QString& settingsPath,
                                     const QList<QString>& outputDeviceNames, const QString& assetsFolder,
                                     QWidget* parent)
    : QDialog(parent)
    , result(record)
    , patchLibrary(assetsFolder, settingsPath)
    , initial(record)
    , settingsPath(settingsPath)
{
    // Indexed by Colour, just as colourButtons is, so the order of this list has to follow the
    // order of the enum. A new colour needs an entry here as well as a button.
    colours = {QColor(Qt::white), QColor(Qt::black), QColor(0x80, 0x80, 0x80), QColor(0x00, 0xb4, 0x00),
               QColor(0x00, 0x00, 0x00), QColor(0x00, 0x55, 0xff)};
    // Plain text is forced because QMessageBox otherwise guesses the format: a file name or error
    // text containing something like <b> would be rendered as markup instead of shown as written.
    // exec() holds the caller until the box is closed.
    showWarning = [this](const QString& title, const QString& text) {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    };
    showInformation = [this](const QString& title, const QString& text) {
        QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    };

    setObjectName(QStringLiteral("PreferencesDialog"));
    setWindowTitle(QStringLiteral("Settings"));
    resize(900, 650);
    setMinimumSize(650, 400);
    // The folder sits beside the settings file: with settings at /home/u/app/settings.json it is
    // /home/u/app/gpp. The set holds bare file names, without paths, as they stood when the dialog
    // opened. If the folder does not exist the listing is empty and so is the set.
    const QDir userFolder(QFileInfo(settingsPath).absolutePath() + QStringLiteral("/gpp"));
    for (const QFileInfo& file : userFolder.entryInfoList({QStringLiteral("*.gpp")}, QDir::Files))
        existingPatchFiles.insert(file.fileName());

    auto* outer = new QVBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    // Neither pane can be dragged down to nothing, so the category list cannot vanish from view.
    splitter->setChildrenCollapsible(false);
    categories = new QTreeWidget;
    categories->setObjectName(QStringLiteral("PreferencesCategories"));
    categories->setHeaderHidden(true);
    categories->setMinimumWidth(150);
    categories->setUniformRowHeights(true);
    categories->setRootIsDecorated(false);
    categories->setIndentation(14);
    categories->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(8, 0, 0, 0);
    categoryTitle = new QLabel;
    categoryTitle->setObjectName(QStringLiteral("PreferencesCategoryTitle"));
    QFont titleFont = categoryTitle->font();
    titleFont.setWeight(QFont::Bold);
    categoryTitle->setFont(titleFont);
    stack = new QStackedWidget;
    stack->setObjectName(QStringLiteral("PreferencesPages"));
    rightLayout->addWidget(categoryTitle);
    rightLayout->addWidget(stack, 1);
    // This page goes into the stack first and takes index 0, but it gets no tree item and no entry
    // in pages. Category pages therefore start at stack index 1, one more than their position in
    // pages.
    noMatchPage = new QWidget;
    auto* noMatchLayout = new QVBoxLayout(noMatchPage);
    noMatchLayout->addWidget(new QLabel(QStringLiteral("No matching settings")), 0, Qt::AlignCenter);
    stack->addWidget(noMatchPage);
    splitter->addWidget(categories);
    splitter->addWidget(right);
    // With stretch 0 on the left and 1 on the right, widening the dialog gives the extra room to
    // the settings page while the category list keeps its width. The sizes set below are only the
    // starting proportions.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({205, 675});
    outer->addWidget(splitter, 1);
    // Connected before any page exists, so that the setCurrentItem() call further down brings up
    // the first page by the same route as a click. The tree can also report a null current item,
    // which is passed on as it is.
    connect(categories, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { guarded([&] { showCategory(current); }); });

    buildGeneralPage();
    buildAppearancePage();
    buildFontsPage();
    buildScorePage();
    buildAutoscrollPage();
    buildColoursPage();
    buildAudioPage();
    buildOutputsPage(outputDeviceNames);
    buildInputsPage();
    buildMetronomePage();
    buildPianoRollPage();
    buildWheelPage();
    // The editor is a finished widget, so it goes straight to registerPage() instead of having an
    // empty page made for it by addPage(). It still gets a scroll area like the other pages.
    scoreInformationEditor = new DefaultScoreInformationEditor(tesk::editing::blankScore().at("song"), settingsPath);
    registerPage(QStringLiteral("Default Score Information"), scoreInformationEditor, true);
    categories->expandAll();
    // Needs at least one registered page, since front() on an empty list is undefined.
    categories->setCurrentItem(pages.front().item);

    buildBottomRow();
    // Set before loading, yet loading does not reach it through the general wiring, because
    // wireLiveApply() has not run at that point.
    changedCallback = [this] { liveApply(); };

    loadControls(record, LoadMode::AllControls);
    // The autoscroll check box updates these buttons only when its state changes. It is created
    // unchecked, so loading a record with followPlayback false emits no toggled signal and the
    // scroll modes would stay enabled. Setting them here covers that case.
    for (QAbstractButton* button : scrollModeGroup->buttons())
        button->setEnabled(record.followPlayback);
    // Must stay last. It connects the widgets that exist at this moment, and any earlier the
    // loading above would fire a change for each control it altered.
    wireLiveApply();
}

PreferencesDialog::~PreferencesDialog() = default;

// Hands back the layout of the page rather than the page itself, because callers only need
// somewhere to add groups. The widget has no parent here; registerPage() puts it in a scroll area,
// which takes ownership.
QVBoxLayout* PreferencesDialog::addPage(const QString& title)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(10);
    // Keeps the groups packed at the top of a tall page instead of spreading them over its height.
    layout->setAlignment(Qt::AlignTop);
    registerPage(title, page, true);
    return layout;
}

// Ties together a tree item, the page and the widget that really sits in the stack. With scroll
// set, that widget is a scroll area around the page; without it, the page is placed directly and
// the area stays null. PageRecord keeps page and placed apart because they differ in the first
// case.
void PreferencesDialog::registerPage(const QString& title, QWidget* page, bool scroll)
{
    auto* item = new QTreeWidgetItem(categories, {title});
    QWidget* placed = page;
    QScrollArea* area = nullptr;
    if (scroll) {
        area = new QScrollArea;
        area->setFrameShape(QFrame::NoFrame);
        // Lets the page follow the width of the view. Without it the scroll area would leave the
        // page at its own size and the groups would not stretch.
        area->setWidgetResizable(true);
        area->setWidget(page);
        placed = area;
    }
    const int index = stack->addWidget(placed);
    // The link from a tree item to its page is this stored number, not the row of the item.
    // General, the first category, is row 0 in the tree but index 1 in the stack, because the
    // no-match page was added before it.
    item->setData(0, Qt::UserRole, index);
    pages.append(PageRecord{item, page, placed, area});
    // A new category counts as matching from the start, before any filter has been typed.
    matchedItems.insert(item);
}

// Returns the layout inside the new box, so callers add controls to the group and not to the page.
// An empty objectName leaves the box unnamed.
QVBoxLayout* PreferencesDialog::addGroup(QVBoxLayout* page, const QString& title, const QString& objectName)
{
    auto* box = new QGroupBox(title);
    if (!objectName.isEmpty())
        box->setObjectName(objectName);
    // A Maximum vertical policy stops the box from growing past its size hint, so spare height on
    // the page stays outside the groups.
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(6);
    page->addWidget(box);
    return layout;
}

// The position of a choice in the list becomes its id in the button group, so reordering a list
// renumbers its choices. For Appearance, Light is 0, Dark is 1 and System is 2. The radio buttons
// are named the same way: IconSize_0 is Small and IconSize_2 is Large.
QButtonGroup* PreferencesDialog::addChoiceGroup(const QString& title, const QString& groupName,
                                                const QStringList& choices, QBoxLayout* target)
{
    auto* box = new QGroupBox(title);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(14);
    // The group only manages exclusivity and ids and is not a widget, so the box does not own it.
    // It is parented to the dialog to share its lifetime.
    auto* group = new QButtonGroup(this);
    group->setObjectName(groupName);
    for (int i = 0; i < choices.size(); ++i) {
        auto* radio = new QRadioButton(choices[i]);
        radio->setObjectName(QStringLiteral("%1_%2").arg(groupName).arg(i));
        group->addButton(radio, i);
        row->addWidget(radio);
    }
    row->addStretch();
    target->addWidget(box);
    return group;
}

// The box is also filed in checks under its object name, so names must be unique or one box would
// hide another on lookup. Passing a null layout registers the box without placing it, which
// buildInputsPage() uses to put it in a form row.
QCheckBox* PreferencesDialog::addCheck(QBoxLayout* layout, const char* objectName, const QString& text)
{
    auto* check = new QCheckBox(text);
    check->setObjectName(QLatin1String(objectName));
    checks.insert(check->objectName(), check);
    if (layout != nullptr)
        layout->addWidget(check);
    return check;
}

// Registers the spin box by object name as addCheck() does, but leaves placing it to the caller.
// Until then it has no parent, so each caller must add it to a layout.
QSpinBox* PreferencesDialog::addSpin(const QString& objectName, int low, int high, const QString& suffix)
{
    auto* spin = new QSpinBox;
    spin->setObjectName(objectName);
    spin->setRange(low, high);
    spin->setSuffix(suffix);
    spins.insert(spin->objectName(), spin);
    return spin;
}

void PreferencesDialog::addLabelledRow(QBoxLayout* layout, const QString& label, QWidget* control)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new QLabel(label));
    row->addWidget(control);
    // The trailing stretch takes the spare width, so label and control stay together on the left.
    row->addStretch();
    layout->addLayout(row);
}

// The click handler looks the colour up in colours when it runs, so the chooser starts from the
// present value and not from the one at build time. It is connected as the button is made; Qt
// calls slots in the order they were connected, so handlers added later run once the chooser has
// finished.
QPushButton* PreferencesDialog::addColourButton(const char* objectName, Colour colour, int width)
{
    auto* button = new QPushButton;
    button->setObjectName(QLatin1String(objectName));
    button->setFixedWidth(width);
    colourButtons[colour] = button;
    connect(button, &QPushButton::clicked, this,
            [this, button, colour] { guarded([&] { chooseColour(button, colours[colour]); }); });
    return button;
}

void PreferencesDialog::buildGeneralPage()
{
    QVBoxLayout* page = addPage(QStringLiteral("General"));
    QVBoxLayout* group = addGroup(page, QStringLiteral("System"));
    addCheck(group, "ReopenLastFile", QStringLiteral("Auto open last file"));
    addCheck(group, "AutomaticBackup", QStringLiteral("Automatic backup (.bak)"));
    QSpinBox* undo = addSpin("UndoCacheMiB", 1, 2048, QStringLiteral(" MB"));
    undo->setToolTip(QStringLiteral("At least two undo operations are retained."));
    addLabelledRow(group, QStringLiteral("Maximum undo cache"), undo);
    addCheck(group, "CheckUpdatesOnStartup", QStringLiteral("Check for updates on startup"));
    auto* checkNow = new QPushButton(QStringLiteral("Check for Updates"));
    checkNow->setObjectName(QStringLiteral("CheckForUpdatesNow"));
    // The callback may be unset, in which case the button does nothing.
    connect(checkNow, &QPushButton::clicked, this, [this] {
        guarded([&] {
            if (checkForUpdatesCallback)
                checkForUpdatesCallback();
        });
    });
    group->addWidget(checkNow, 0, Qt::AlignLeft);
    auto* reset = new QPushButton(QStringLiteral("Reset All Settings"));
    reset->setObjectName(QStringLiteral("ResetAllSettings"));
    // Push buttons in a QDialog are auto-default unless told otherwise, which lets Enter trigger
    // them. Turning that off means a reset takes a deliberate press.
    reset->setAutoDefault(false);
    // Passes true, while the Default button in the bottom row calls the same method with false.
    connect(reset, &QPushButton::clicked, this, [this] { guarded([&] { restoreDefaults(true); }); });
    page->addWidget(reset, 0, Qt::AlignLeft);
}

void PreferencesDialog::buildAppearancePage()
{
    QVBoxLayout* page = addPage(QStringLiteral("Appearance"));
    QVBoxLayout* group = addGroup(page, QStringLiteral("Interface"));
    appearanceGroup = addChoiceGroup(QStringLiteral("Appearance"), QStringLiteral("Appearance"),
                                     {QStringLiteral("Light"), QStringLiteral("Dark"), QStringLiteral("System")}, group);
    const QStringList sizes{QStringLiteral("Small"), QStringLiteral("Normal"), QStringLiteral("Large")};
    iconSizeGroup = addChoiceGroup(QStringLiteral("Toolbar Size"), QStringLiteral("IconSize"), sizes, group);
    timelineGroup = addChoiceGroup(QStringLiteral("Timeline / Track List Size"), QStringLiteral("TimelineSize"),
                                   sizes, group);
}

// Offers three states: -1 leaves the style to the role's default, 1 turns it on and 0 turns it
// off. The style text serves both as the item label and as part of the object name, so "Bold"
// gives FontBold followed by the role's key. The role must be a valid index into the descriptions.
QComboBox* PreferencesDialog::addFontStyleCombo(const QString& style, int role, int initialValue, QBoxLayout* target)
{
    auto* combo = new QComboBox;
    combo->setObjectName(QStringLiteral("Font") + style + latin(tesk::fonts::descriptions[std::size_t(role)].key));
    combo->addItem(QStringLiteral("Default"), -1);
    combo->addItem(style, 1);
    combo->addItem(style == QLatin1String("Bold") ? QStringLiteral("Regular") : QStringLiteral("Upright"), 0);
    // Item order differs from the values, so the start is found by data: 0 is at index 2 and 1 at
    // index 1. A value that is not listed makes findData() return -1, which max() turns into index
    // 0, the Default entry.
    combo->setCurrentIndex(std::max(0, combo->findData(initialValue)));
    target->addWidget(combo);
    return combo;
}

void PreferencesDialog::buildFontsPage()
{
    QVBoxLayout* page = addPage(QStringLiteral("Fonts"));
    auto* box = new QGroupBox(QStringLiteral("Score fonts"));
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* form = new QFormLayout(box);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    page->addWidget(box);

    // Gathered once and shared by the rows of every role, as querying the font database for each
    // row would repeat the same work. Families with "tesk" in their name, in any letter case, are
    // left out of the choice.
    QStringList families;
    for (const QString& family : QFontDatabase::families(QFontDatabase::Latin))
        if (!family.contains(QLatin1String("tesk"), Qt::CaseInsensitive))
            families << family;

    for (int role = 0; role < tesk::fonts::roleCount; ++role) {
        const tesk::fonts::Description& description = tesk::fonts::descriptions[std::size_t(role)];
        const QString key = latin(description.key);
        // A reference into the member array, so the assignments below fill the slot for this role
        // directly.
        FontRow& row = fontRows[std::size_t(role)];
        auto* field = new QWidget;
        auto* column = new QVBoxLayout(field);
        column->setContentsMargins(0, 0, 0, 6);
        column->setSpacing(4);

        row.family = new QComboBox;
        row.family->setObjectName(QStringLiteral("Font") + key);
        // Sizes the box for a fixed number of characters. Otherwise one very long family name
        // could widen the whole page.
        row.family->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        row.family->setMinimumContentsLength(18);
        QFont preview = row.family->font();
        preview.setFamily(QStringLiteral("Times New Roman"));
        // An empty string as item data stands for the default face; the other entries carry their
        // family name as data. The handler below relies on this to pick the face for the preview.
        row.family->addItem(QStringLiteral("Default (Times New Roman)"), QString());
        row.family->setItemData(0, preview, Qt::FontRole);
        for (const QString& family : families) {
            row.family->addItem(family, family);
            // Starts from the font of the combo box and changes only the family, so the entries
            // differ in face but not in size.
            QFont font = row.family->font();
            font.setFamily(family);
            row.family->setItemData(row.family->count() - 1, font, Qt::FontRole);
        }
        QComboBox* familyCombo = row.family;
        // Connected after the items are in, because adding the first item to an empty combo box
        // already changes its current index.
        connect(familyCombo, &QComboBox::currentIndexChanged, this, [familyCombo] {
            // The closed box previews the chosen face.
            QFont font = familyCombo->font();
            const QString family = familyCombo->currentData().toString();
            font.setFamily(family.isEmpty() ? QStringLiteral("Times New Roman") : family);
            familyCombo->setFont(font);
        });
        column->addWidget(row.family);

        auto* line = new QHBoxLayout;
        line->setSpacing(5);
        line->addWidget(new QLabel(QStringLiteral("Size")));
        row.size = new QSpinBox;
        row.size->setObjectName(QStringLiteral("FontSize") + key);
        // The special text is shown at the minimum of the range, so 0 reads as "Default" and real
        // sizes run from 1 to 72. Raising the minimum would make a real size show as "Default".
        row.size->setRange(0, 72);
        row.size->setSpecialValueText(QStringLiteral("Default"));
        row.size->setSuffix(QStringLiteral(" pt"));
        // Without keyboard tracking, typing 12 reports one change when the entry is finished,
        // instead of 1 and then 12, each of which would be applied live.
        row.size->setKeyboardTracking(false);
        line->addWidget(row.size);
        row.bold = addFontStyleCombo(QStringLiteral("Bold"), role, description.bold, line);
        row.italic = addFontStyleCombo(QStringLiteral("Italic"), role, description.italic, line);
        line->addWidget(new QLabel(QStringLiteral("Colour")));
        row.colourButton = new QPushButton(QStringLiteral("Default"));
        row.colourButton->setObjectName(QStringLiteral("FontColor") + key);
        auto* menu = new QMenu(row.colourButton);
        connect(menu->addAction(QStringLiteral("Choose colour…")), &QAction::triggered, this,
                [this, role] { guarded([&] { chooseFontColour(role); }); });
        // An invalid QColor stands for the default colour. Menu actions are not among the signals
        // connected in wireLiveApply(), so this handler has to report the change itself, after the
        // stored colour and the button have been updated.
        connect(menu->addAction(QStringLiteral("Default")), &QAction::triggered, this, [this, role] {
            guarded([&] {
                fontRows[std::size_t(role)].colour = QColor();
                showFontColour(fontRows[std::size_t(role)]);
                if (changedCallback)
                    changedCallback();
            });
        });
        row.colourButton->setMenu(menu);
        line->addWidget(row.colourButton);
        line->addStretch();
        column->addLayout(line);
        form->addRow(latin(description.label), field);
    }
}

void PreferencesDialog::buildScorePage()
{
    QVBoxLayout* page = addPage(QStringLiteral("Score"));
    QVBoxLayout* group = addGroup(page, QStringLiteral("Notation and layout"));
    notationGroup = addChoiceGroup(QStringLiteral("Notation"), QStringLiteral("NotationDisplay"),
                                   {QStringLiteral("Standard Notation and Tab"), QStringLiteral("Standard Notation only"),
                                    QStringLiteral("Tab only")},
                                   group);

    // Built by hand instead of through addChoiceGroup() because the combo box sits between the two
    // radio buttons. The ids are 0 for fixed and 1 for automatic.
    auto* transposition = new QGroupBox(QStringLiteral("Score Transposition"));
    auto* row = new QHBoxLayout(transposition);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(10);
    transpositionGroup = new QButtonGroup(this);
    transpositionGroup->setObjectName(QStringLiteral("ScoreTranspositionMode"));
    auto* fixed = new QRadioButton(QStringLiteral("Fixed:"));
    fixed->setObjectName(QStringLiteral("ScoreTranspositionFixed"));
    transpositionCombo = new QComboBox;
    transpositionCombo->setObjectName(QStringLiteral("FixedScoreTransposition"));
    // Thirteen entries, each with its semitone count as data, so the index is the count plus 6: -6
    // is index 0, Concert Pitch is 6 and +3 is 9. Positive numbers get their plus sign here, while
    // negative ones bring their own minus.
    for (int semitones = -6; semitones <= 6; ++semitones)
        transpositionCombo->addItem(semitones == 0 ? QStringLiteral("Concert Pitch")
                                                   : (semitones > 0 ? QStringLiteral("+") : QString())
                                                         + QString::number(semitones),
                                    semitones);
    auto* automatic = new QRadioButton(QStringLiteral("Automatic Transposition"));
    automatic->setObjectName(QStringLiteral("ScoreTranspositionAutomatic"));
    transpositionGroup->addButton(fixed, 0);
    transpositionGroup->addButton(automatic, 1);
    row->addWidget(fixed);
    row->addWidget(transpositionCombo);
    row->addWidget(automatic);
    row->addStretch();
    group->addWidget(transposition);
    QComboBox* combo = transpositionCombo;
    // The fixed interval can only be edited while its radio button is on. The combo box is the
    // context object, so the connection ends with it.
    connect(fixed, &QRadioButton::toggled, combo, [combo](bool on) { combo->setEnabled(on); });

    zoomCombo = new QComboBox;
    zoomCombo->setObjectName(QStringLiteral("Zoom"));
    zoomCombo->setFixedWidth(86);
    zoomCombo->addItems(tesk::zoomChoices());
    addLabelledRow(group, QStringLiteral("Score Zoom"), zoomCombo);
    QSpinBox* spacing = addSpin("NoteSpacing", 50, 200, QStringLiteral("%"));
    spacing->setSingleStep(5);
    QSpinBox* scaling = addSpin("ProgressiveScaling", 0, 300, QStringLiteral("%"));
    scaling->setSingleStep(5);
    // With tracking off, typing 120 for the scaling gives one change instead of 1, 12 and 120, so
    // the score is not updated for half-typed values. The step of 5 applies to the arrows only;
    // values in between can still be typed.
    for (QSpinBox* spin : {spacing, scaling}) {
        spin->setFixedWidth(86);
        spin->setKeyboardTracking(false);
    }
    addLabelledRow(group, QStringLiteral("Note Spacing"), spacing);
    addLabelledRow(group, QStringLiteral("Progressive Scaling for Short Notes"), scaling);
    addCheck(group, "AutoMultitrack", QStringLiteral("Auto Switch to Multitrack View"));
    addCheck(group, "ShowHorizontalSidebar", QStringLiteral("Show Sidebar in Multitrack Horizontal Screen Mode"));
    addCheck(group, "ShowDynamicNotes", QStringLiteral("Show Dynamic Notes"));
}

void PreferencesDialog::buildAutoscrollPage()
{
    QVBoxLayout* page = addPage(QStringLiteral("Autoscroll"));
    QVBoxLayout* group = addGroup(page, QStringLiteral("Autoscroll"));
    QCheckBox* follow = addCheck(group, "FollowPlayback", QStringLiteral("Enable Autoscroll"));
    scrollModeGroup = addChoiceGroup(QStringLiteral("Scroll Mode"), QStringLiteral("ScrollMode"),
                                     {QStringLiteral("Screen by Screen"), QStringLiteral("Staff by Staff")}, group);
    QButtonGroup* modes = scrollModeGroup;
    // Runs only when the check box changes state. The constructor sets the buttons once after
    // loading, to cover a record that leaves the box as it was created.
    connect(follow, &QCheckBox::toggled, this, [modes](bool on) {
        for (QAbstractButton* button : modes->buttons())
            button->setEnabled(on);
    });
}

void PreferencesDialog::buildColoursPage()
{
    QVBoxLayout* page = addPage(QStringLiteral("Colors and playhead"));
    QVBoxLayout* group = addGroup(page, QStringLiteral("Score colors"));
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 4, 0, 0);
    grid->setSpacing(10);
    grid->setColumnStretch(2, 1);
    const struct {
        const char* name;
        const char* label;
        Colour colour;
    } rows[] = {{"ViewPaperColor", "Paper Color", Paper},
                {"ViewTextColor", "Text Color", Text},
                {"ViewStaffColor", "Staff Color", Staff}};
    // The bound has to match the number of rows in the table above.
    for (int r = 0; r < 3; ++r) {
        grid->addWidget(new QLabel(QLatin1String(rows[r].label)), r, 0);
        grid->addWidget(addColourButton(rows[r].name, rows[r].colour, 102), r, 1);
    }
    group->addLayout(grid);
    auto* playheadRow = new QHBoxLayout;
    playheadRow->setSpacing(10);
    playheadRow->addWidget(new QLabel(QStringLiteral("Playhead Color")));
    playheadRow->addWidget(addColourButton("ViewPlayheadColor", Playhead, 102));
    playheadRow->addStretch();
    group->addLayout(playheadRow, 1);
    playheadThickness = new QComboBox;
    playheadThickness->setObjectName(QStringLiteral("PlayheadThickness"));
    // Index and value differ by one: a width of 3 is at index 2. The width is stored as data, so
    // it can be read without that arithmetic.
    for (int width = 1; width <= 5; ++width)
        playheadThickness->addItem(QString::number(width), width);
    auto* thicknessRow = new QHBoxLayout;
    thicknessRow->setSpacing(10);
    thicknessRow->addWidget(new QLabel(QStringLiteral("Playhead Thickness")));
    thicknessRow->addWidget(playheadThickness);
    thicknessRow->addStretch();
    group->addLayout(thicknessRow, 1);
}

void PreferencesDialog::buildAudioPage()
{
    QVBoxLayout* page = addPage(QStringLiteral("Audio"));
    QVBoxLayout* group = addGroup(page, QStringLiteral("Playback"));
    addCheck(group, "PreviewNotes", QStringLiteral("Playback During Editing"));
}

// Builds one row for each of the four ports. Ports count from 1 in object names and grid rows,
// where row 0 holds the headings, while the member arrays count from 0: port 3 is in grid row 3
// and array slot 2.
void PreferencesDialog::buildOutputsPage(const QList<QString>& outputDeviceNames)
{
    QVBoxLayout* page = addPage(QStringLiteral("MIDI Outputs"));
    QVBoxLayout* group = addGroup(page, QStringLiteral("MIDI Outputs"));
    auto* grid = new QGridLayout;
    const QStringList headers{QStringLiteral("Port"), QStringLiteral("Device"), QStringLiteral("Instrument Patch"),
                              QStringLiteral("Delay")};
    for (int column = 0; column < headers.size(); ++column)
        grid->addWidget(new QLabel(headers[column]), 0, column);
    for (int port = 1; port <= 4; ++port) {
        const std::size_t p = std::size_t(port - 1);
        grid->addWidget(new QLabel(QString::number(port)), port, 0);

        QComboBox* device = new QComboBox;
        // The first port uses the name without a number and the others are MidiDevice2 to
        // MidiDevice4. The listen buttons follow the same pattern with AudioSample, so code that
        // finds these controls by name must treat port 1 apart.
        device->setObjectName(port == 1 ? QStringLiteral("MidiDevice") : QStringLiteral("MidiDevice%1").arg(port));
        // Two entries are not real devices: "@none" marks a silent port and an empty string the
        // system default. A device name is its own data.
        device->addItem(QStringLiteral("None"), QStringLiteral("@none"));
        device->addItem(QStringLiteral("System default"), QString());
        for (const QString& name : outputDeviceNames)
            device->addItem(name, name);
        deviceCombos[p] = device;
        grid->addWidget(device, port, 1);

        QComboBox* patch = new QComboBox;
        patch->setObjectName(QStringLiteral("MidiPatch%1").arg(port));
        for (const tesk::PatchSet& set : patchLibrary.sets)
            patch->addItem(set.name, set.name);
        // The separator takes up an index of its own. With five patch sets it sits at 5 and the
        // import entry at 6, so an index past the sets does not refer to a patch.
        patch->insertSeparator(patch->count());
        patch->addItem(QStringLiteral("Import..."), QStringLiteral("@import"));
        patchCombos[p] = patch;
        // Two signals with different reach. currentIndexChanged also fires when code changes the
        // selection, while activated fires only when the user picks an entry, even the one already
        // selected. Importing therefore cannot be set off by loading the controls. When a pick
        // changes the index, rememberPatch() runs before importPatch().
        connect(patch, &QComboBox::currentIndexChanged, this,
                [this, port](int index) { guarded([&] { rememberPatch(port, index); }); });
        connect(patch, &QComboBox::activated, this,
                [this, port](int index) { guarded([&] { importPatch(port, index); }); });
        grid->addWidget(patch, port, 2);

        QSpinBox* delay = new QSpinBox;
        // The MidiDelay prefix has an effect: wireLiveApply() skips spin boxes whose name begins
        // with it, so renaming these would make a delay edit trigger a live apply.
        delay->setObjectName(QStringLiteral("MidiDelay%1").arg(port));
        delay->setRange(-500, 500);
        delay->setSingleStep(10);
        delay->setSuffix(QStringLiteral(" ms"));
        delay->setToolTip(QStringLiteral("Negative = earlier; positive = later. Applies at next playback."));
        delaySpins[p] = delay;
        grid->addWidget(delay, port, 3);

        QPushButton* listen = tesk::listenButton(nullptr);
        listen->setObjectName(port == 1 ? QStringLiteral("AudioSample") : QStringLiteral("AudioSample%1").arg(port));
        listenButtons[p] = listen;
        // Reads the device when clicked, so the sample goes to the output selected at that moment,
        // even if the choice has not been committed yet.
        connect(listen, &QPushButton::clicked, this, [this, device] {
            guarded([&] {
                if (auditionOutputCallback)
                    auditionOutputCallback(device->currentData().toString());
            });
        });
        // A port set to None has nothing to play through, so its listen button is switched off.
        // The empty string of the system default differs from "@none" and keeps the button on.
        connect(device, &QComboBox::currentIndexChanged, listen, [device, listen] {
            listen->setEnabled(device->currentData().toString() != QLatin1String("@none"));
        });
        grid->addWidget(listen, port, 4);
    }
    group->addLayout(grid);
}

void PreferencesDialog::buildInputsPage()
{
    QVBoxLayout* page = addPage(QStringLiteral("MIDI Inputs"));
    auto* box = new QGroupBox(QStringLiteral("MIDI Inputs"));
    box->setObjectName(QStringLiteral("MidiInputs"));
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* form = new QFormLayout(box);
    page->addWidget(box);
    // The null layout makes addCheck() register the box without placing it, as the form below
    // takes it as a row of its own.
    QCheckBox* enabled = addCheck(nullptr, "MidiInputEnabled", QStringLiteral("Enable MIDI note input"));
    form->addRow(enabled);
    midiInputDevice = new QComboBox;
    midiInputDevice->setObjectName(QStringLiteral("MidiInputDevice"));
    // Here an empty string means no device, unlike on the outputs page, where it means the system
    // default and None is "@none". The two kinds of data must not be mixed.
    midiInputDevice->addItem(QStringLiteral("None"), QString());
    for (const auto& device : tesk::midi::inputDevices()) {
        const QString name = QString::fromStdString(device.name);
        midiInputDevice->addItem(name, name);
    }
    form->addRow(QStringLiteral("Device"), midiInputDevice);
    QSpinBox* sensitivity = addSpin("MidiInputSensitivity", 0, 300, QStringLiteral(" ms"));
    form->addRow(QStringLiteral("Chord sensitivity"), sensitivity);
    midiInputChannels = new QComboBox;
    midiInputChannels->setObjectName(QStringLiteral("MidiInputChannels"));
    // The values do not follow the order shown: index 0 holds 2, index 1 holds 0 and index 2 holds
    // 1. Selecting or reading an entry has to go through its data, not its index.
    midiInputChannels->addItem(QStringLiteral("Automatic fingering"), 2);
    midiInputChannels->addItem(QStringLiteral("First channel for highest string"), 0);
    midiInputChannels->addItem(QStringLiteral("First channel for lowest string"), 1);
    form->addRow(QStringLiteral("String assignment"), midiInputChannels);
    QWidget* dependents[] = {midiInputDevice, sensitivity, midiInputChannels};
    // The array is captured by value, so the lambda keeps its own copies of the three pointers
    // after this method returns.
    connect(enabled, &QCheckBox::toggled, this, [dependents](bool on) {
        for (QWidget* widget : dependents)
            widget->setEnabled(on);
    });
}

void PreferencesDialog::buildMetronomePage()
{
    QVBoxLayout* page = addPage(QStringLiteral("Metronome"));
    QVBoxLayout* group = addGroup(page, QStringLiteral("Metronome"), QStringLiteral("MetronomeSettings"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Note (MIDI)")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Velocity")), 0, 2);
    const QString labels[] = {QStringLiteral("Accented click"), QStringLiteral("Unaccented click")};
    // Index 0 is the accented click and 1 the unaccented one, in the arrays as well as in the
    // object names. Grid rows are one higher because row 0 holds the headings.
    for (int i = 0; i < 2; ++i) {
        grid->addWidget(new QLabel(labels[i]), i + 1, 0);
        QSpinBox* note = addSpin(QStringLiteral("MetronomeNote%1").arg(i), 0, 127, QString());
        // Velocity starts at 1 because in MIDI a note-on with velocity 0 counts as a note-off and
        // would give no click.
        QSpinBox* velocity = addSpin(QStringLiteral("MetronomeVelocity%1").arg(i), 1, 127, QString());
        metronomeNotes[std::size_t(i)] = note;
        metronomeVelocities[std::size_t(i)] = velocity;
        grid->addWidget(note, i + 1, 1);
        grid->addWidget(velocity, i + 1, 2);
        QPushButton* listen = tesk::listenButton(nullptr);
        listen->setObjectName(QStringLiteral("MetronomeListen%1").arg(i));
        listen->setToolTip(QStringLiteral("Listen to this metronome click"));
        // Takes note and velocity from the spin boxes at the time of the click, so edited values
        // can be heard straight away.
        connect(listen, &QPushButton::clicked, this, [this, note, velocity] {
            guarded([&] {
                if (auditionClickCallback)
                    auditionClickCallback(note->value(), velocity->value());
            });
        });
        grid->addWidget(listen, i + 1, 3);
    }
    group->addLayout(grid);
}

void PreferencesDialog::buildPianoRollPage()
{
    QVBoxLayout* page = addPage(QStringLiteral("Piano Roll"));
    // Like addGroup(), but with a form layout inside, so labels and controls line up in two
    // columns.
    const auto formGroup = [page](const QString& title) {
        auto* box = new QGroupBox(title);
        box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        auto* form = new QFormLayout(box);
        page->addWidget(box);
        return form;
    };
    QFormLayout* multitrack = formGroup(QStringLiteral("Multitrack display"));
    multitrack->addRow(QStringLiteral("Other track opacity"),
                       addSpin("PianoRollAlternateOpacity", 0, 100, QStringLiteral("%")));
    QFormLayout* shading = formGroup(QStringLiteral("Pitch row shading"));
    // Each pass adds two rows for one stripe, its colour button and its opacity. The opacity names
    // are chosen by comparing with KeyStripe, so a third stripe would need more than another entry
    // in this list.
    for (const auto& [name, label, colour] :
         {std::tuple{"PianoRollKeyStripeColor", "Piano roll stripe color", KeyStripe},
          std::tuple{"PianoRollScaleStripeColor", "Scale stripe color", ScaleStripe}}) {
        QPushButton* button = addColourButton(name, colour, 108);
        // The stripe buttons apply on their own: their chooser is not one of the wired signals.
        connect(button, &QPushButton::clicked, this, [this] {
            if (changedCallback)
                changedCallback();
        });
        shading->addRow(QLatin1String(label), button);
        const bool key = colour == KeyStripe;
        shading->addRow(key ? QStringLiteral("Piano roll stripe opacity") : QStringLiteral("Scale stripe opacity"),
                        addSpin(QLatin1String(key ? "PianoRollKeyStripeOpacity" : "PianoRollScaleStripeOpacity"), 0, 100,
                                QStringLiteral("%")));
    }
    page->addStretch();
}

// The values can be read as two flags, 1 for Ctrl and 2 for Shift: plain scrolling is 0 and Ctrl +
// Shift is 1 + 2 = 3. They also equal the item indexes, so inserting or moving an entry would
// break that match.
QComboBox* PreferencesDialog::makeWheelCombo(const QString& objectName, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(objectName);
    combo->addItem(QStringLiteral("Scroll"), 0);
    combo->addItem(QStringLiteral("Ctrl + Scroll"), 1);
    combo->addItem(QStringLiteral("Shift + Scroll"), 2);
    combo->addItem(QStringLiteral("Ctrl + Shift + Scroll"), 3);
    return combo;
}

// Puts the combo box and a new Invert box side by side in one widget, since a form row takes a
// single field. The check box is returned through the reference parameter, which the caller points
// at its slot in invertChecks, and is registered in checks by name as addCheck() would do.
QWidget* PreferencesDialog::makeInvertRow(QComboBox* combo, QCheckBox*& check, const QString& checkName)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(combo, 1);
    check = new QCheckBox(QStringLiteral("Invert"));
    check->setObjectName(checkName);
    checks.insert(checkName, check);
    layout->addWidget(check);
    return row;
}

void PreferencesDialog::buildWheelPage()
{
    QVBoxLayout* page = addPage(QStringLiteral("Mouse wheel shortcuts"));
    auto* box = new QGroupBox(QStringLiteral("Mouse wheel shortcuts"));
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* form = new QFormLayout(box);
    page->addWidget(box);
    // Rows in the order shown; `action` indexes the bindings (horizontal zoom, vertical zoom, horizontal scroll,
    // vertical scroll).
    const struct {
        const char* label;
        const char* combo;
        const char* invert;
        int action;
    } rows[] = {
        {"Horizontal scroll", "PianoRollHorizontalScrollWheel", "PianoRollInvertHorizontalScroll", 2},
        {"Vertical scroll", "PianoRollVerticalScrollWheel", "PianoRollInvertVerticalScroll", 3},
        {"Horizontal zoom", "PianoRollHorizontalZoomWheel", "PianoRollInvertHorizontalZoom", 0},
        {"Vertical zoom", "PianoRollVerticalZoomWheel", "PianoRollInvertVerticalZoom", 1},
    };
    for (const auto& row : rows) {
        QComboBox* combo = makeWheelCombo(QLatin1String(row.combo), nullptr);
        // Filed by action and not by row: the first row shown, horizontal scroll, goes into slot
        // 2. Reordering the table thus changes the display without moving a binding.
        wheelCombos[std::size_t(row.action)] = combo;
        const int action = row.action;
        // Connected after makeWheelCombo() has added the items, so filling the list does not start
        // a swap. Only the action is passed on; the new index from the signal is dropped.
        connect(combo, &QComboBox::currentIndexChanged, this,
                [this, action] { guarded([&] { swapWheelBinding(action); }); });
        form->addRow(QLatin1String(row.label),
                     makeInvertRow(combo, invertChecks[std::size_t(row.action)], QLatin1String(row.invert)));
    }
}

// Runs after the splitter has been added to the outer layout, which is what places this row
// beneath it.
void PreferencesDialog::buildBottomRow()
{
    auto* row = new QHBoxLayout;
    searchBox = new QLineEdit;
    searchBox->setObjectName(QStringLiteral("PreferencesSearch"));
    searchBox->setPlaceholderText(QStringLiteral("Filter settings"));
    searchBox->setClearButtonEnabled(true);
    searchBox->setMaximumWidth(230);
    // A pasted page of text is cut to a search phrase, so a keystroke never walks the pages with thousands of words.
    searchBox->setMaxLength(200);
    // The dialog sees the events of the search box before the box does, through its eventFilter().
    searchBox->installEventFilter(this);
    auto* find = new QPushButton(QStringLiteral("Find"));
    find->setObjectName(QStringLiteral("FindSetting"));
    find->setAutoDefault(false);
    searchStatus = new QLabel;
    auto* defaults = new QPushButton(QStringLiteral("Default"));
    defaults->setObjectName(QStringLiteral("RestoreDefaults"));
    defaults->setAutoDefault(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setIcon(tesk::dialogs::toneIcon(QStringLiteral("OK.png"), 1));
    buttons->button(QDialogButtonBox::Cancel)->setIcon(tesk::dialogs::toneIcon(QStringLiteral("Cancel.png"), 2));
    row->addWidget(searchBox);
    row->addWidget(find);
    row->addWidget(searchStatus);
    row->addStretch();
    row->addWidget(defaults);
    row->addWidget(buttons);
    // Relies on the dialog's layout being the QVBoxLayout made in the constructor. With another
    // layout type the cast would give null, and the call through it would crash.
    qobject_cast<QVBoxLayout*>(layout())->addLayout(row);

    connect(defaults, &QPushButton::clicked, this, [this] { guarded([&] { restoreDefaults(false); }); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    // OK goes to commit() and not directly to accept(), so closing the dialog is left to commit().
    // Cancel goes straight to reject().
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { commit(); });
    connect(searchBox, &QLineEdit::textChanged, this, [this] { scheduleSearch(); });
    // The button searches at once, while typing goes through scheduleSearch().
    connect(find, &QPushButton::clicked, this, [this] { guarded([&] { findSetting(); }); });
    auto* findKeys = new QShortcut(QKeySequence::Find, this);
    connect(findKeys, &QShortcut::activated, this, [this] {
        searchBox->setFocus(Qt::ShortcutFocusReason);
        // Selecting the old phrase lets the next keystroke replace it.
        searchBox->selectAll();
    });
}

void PreferencesDialog::scheduleSearch()
{
    // Typing runs the filter once per turn of the event loop, however many changes arrived in it.
    if (searchPending)
        return;
    searchPending = true;
    // A zero timer fires once control is back in the event loop. With the dialog as context
    // object, a pending search is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the search runs, so a text change made while it is under way can schedule
        // another pass instead of being swallowed.
        searchPending = false;
        guarded([&] { findSetting(); });
    });
}

// Connects controls by type instead of by name, so a new check box, radio button, combo box or
// spin box is covered as long as it is already a child of the dialog when this runs. Controls
// created later have to report their changes themselves.
void PreferencesDialog::wireLiveApply()
{
    // Looks up changedCallback each time a signal arrives, so replacing or clearing it later takes
    // effect without new connections.
    const auto changed = [this] {
        if (changedCallback)
            changedCallback();
    };
    // Ordinary push buttons are left out, as a click on them is not a change of value. Switching
    // between radio buttons toggles two of them, one on and one off, so a single choice reports
    // two changes.
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        if (button->isCheckable())
            connect(button, &QAbstractButton::toggled, this, changed);
    // These connections come after the ones made while the pages were built, so for a patch or
    // wheel combo box rememberPatch() or swapWheelBinding() has already run when the change is
    // reported.
    for (QComboBox* combo : findChildren<QComboBox*>())
        connect(combo, &QComboBox::currentIndexChanged, this, changed);
    for (QSpinBox* spin : findChildren<QSpinBox*>())
        if (!spin->objectName().startsWith(QLatin1String("MidiDelay")))
            connect(spin, &QSpinBox::valueChanged, this, changed);
    for (QKeySequenceEdit* edit : findChildren<QKeySequenceEdit*>())
        connect(edit, &QKeySequenceEdit::keySequenceChanged, this, changed);
    // After their colour choosers, which were connected when the buttons were made.
    for (const Colour colour : {Paper, Text, Staff})
        connect(colourButtons[colour], &QPushButton::clicked, this, changed);
}
