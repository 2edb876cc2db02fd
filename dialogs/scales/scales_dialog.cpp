/*
 * Builds the scale chooser and keeps its lists, degree buttons and keyboard in step. The state is
 * the current root row and scaleIndex: list clicks, setScale and clearScale change them, then
 * refresh redraws everything from them and reports through scaleChanged. Sound is left to the
 * listen and stopListening callbacks, and each callback is tested before use because the owner may
 * leave it empty.
 */
#include "dialogs/scales/scales_dialog.h"

#include "dialogs/dialog_failure.h"
#include "dialogs/scales/scale_keyboard.h"
#include "dialogs/tone_icons.h"
#include "dialogs/track/instrument_dialog.h"
#include "scales/note_spelling.h"

#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

namespace tesk::dialogs {

namespace {

QIcon folderIcon(const QWidget* widget, bool open)
{
    return widget->style()->standardIcon(open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon);
}

}

Scales::Scales(QWidget* parent, const scaleLibrary::Library& library) : QDialog(parent), library_(library)
{
    setObjectName(QStringLiteral("ScalesDialog"));
    setWindowTitle(QStringLiteral("Scales"));
    setFixedSize(343, 269);
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);

    const QStringList names = spelling::rootNames();
    rootList = new QListWidget(this);
    rootList->setObjectName(QStringLiteral("ScaleRoot"));
    rootList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rootList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    int widestRoot = 0;
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name, rootList);
        // Twelve rows of 13 pixels take 156, which fits the list's height of 160; the scroll bars
        // are off, so taller rows would be cut.
        item->setSizeHint(QSize(0, 13));
        widestRoot = std::max(widestRoot, rootList->fontMetrics().horizontalAdvance(name));
    }
    // Wide enough for "C#/Db" whole; the scale list beside it gives up what the roots need.
    const int itemMargins = 2 * (rootList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, rootList) + 1);
    // With a widest name of 30, item margins of 6 and a frame of 1 this gives 30 + 6 + 2 + 2 = 40;
    // short names still get 36.
    const int rootWidth = std::max(36, widestRoot + itemMargins + 2 * rootList->frameWidth() + 2);
    rootList->setGeometry(7, 8, rootWidth, 160);
    const int treeLeft = 7 + rootWidth + 2;

    scaleTree = new QTreeWidget(this);
    scaleTree->setObjectName(QStringLiteral("ScaleType"));
    // The right edge stays at 336 however wide the roots are: with a root width of 40, treeLeft is
    // 49 and the tree is 287 wide.
    scaleTree->setGeometry(treeLeft, 8, 336 - treeLeft, 134);
    scaleTree->setHeaderHidden(true);
    scaleTree->setIndentation(16);
    scaleTree->setUniformRowHeights(true);
    scaleTree->setAnimated(false);
    scaleTree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const QString& category : scaleLibrary::categoryOrder()) {
        auto* group = new QTreeWidgetItem(scaleTree, QStringList{category});
        // A category can be opened but not selected, so it never looks like a chosen scale.
        group->setFlags(group->flags() & ~Qt::ItemIsSelectable);
        group->setIcon(0, folderIcon(this, false));
        for (std::size_t i = 0; i < library_.size(); ++i) {
            if (library_[i].category != category)
                continue;
            auto* item = new QTreeWidgetItem(group, QStringList{library_[i].name});
            // The row carries its index in the library, because its place within the category says
            // nothing about that index. setScale and the selection handler both rely on it.
            item->setData(0, Qt::UserRole, int(i));
        }
    }

    for (int n = 1; n <= 12; ++n) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("ScaleDegree_%1").arg(n));
        // Twelve buttons of 23 pixels take 276, so the row may start at 60 at the latest to end by
        // 336. With treeLeft at 49 it starts at 50.
        button->setGeometry(std::min(treeLeft + 1, 336 - 12 * 23) + 23 * (n - 1), 145, 23, 22);
        button->setAutoRaise(true);
        degreeButtons[std::size_t(n - 1)] = button;
        connect(button, &QToolButton::clicked, this, [this, button] {
            // The note is read at the click, not captured here, because refresh gives the button a
            // new one whenever the root or scale changes.
            if (listen)
                listen({button->property("MidiNote").toInt()});
        });
    }

    keyboard = new ScaleKeyboard(this);
    keyboard->setGeometry(8, 177, 327, 49);
    keyboard->noteClicked = [this](int note) {
        if (listen)
            listen({note});
    };

    listenButton = tesk::listenButton(this);
    listenButton->setObjectName(QStringLiteral("ScaleListen"));
    listenButton->setGeometry(8, 236, 75, 25);
    listenButton->setToolTip(QStringLiteral("Listen"));
    listenButton->setCheckable(true);
    auto* detect = new QPushButton(QStringLiteral("Detect"), this);
    detect->setObjectName(QStringLiteral("ScaleDetect"));
    detect->setGeometry(87, 236, 87, 25);
    detect->setIcon(toneIcon(QStringLiteral("Tools_IntelligentScaleDetection.png"), 0));
    detect->setIconSize(QSize(18, 18));
    auto* clear = new QPushButton(QStringLiteral("Clear"), this);
    clear->setObjectName(QStringLiteral("ScaleClear"));
    clear->setGeometry(178, 236, 60, 25);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("ScaleClose"));
    close->setGeometry(242, 236, 94, 25);
    // Enter in the lists must not close the dialog through a default button.
    for (QPushButton* button : {listenButton, detect, clear, close})
        button->setAutoDefault(false);

    connect(scaleTree, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { item->setIcon(0, folderIcon(this, true)); });
    connect(scaleTree, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { item->setIcon(0, folderIcon(this, false)); });
    // This listens to toggled rather than clicked, so that the sound also stops when refresh
    // unchecks the button because no scale is left.
    connect(listenButton, &QPushButton::toggled, this, [this](bool on) {
        if (on) {
            if (listen)
                listen(scaleNotes());
        } else if (stopListening) {
            stopListening();
        }
    });
    // The detection runs its own dialog: a failure there closes this one and reaches the command that opened it.
    connect(detect, &QPushButton::clicked, this, [this] {
        guardedReaction(*this, [this] {
            if (detectRequested)
                detectRequested();
        });
    });
    connect(clear, &QPushButton::clicked, this, [this] { clearScale(); });
    connect(close, &QPushButton::clicked, this, [this] { QDialog::accept(); });
    // With no current row in the tree, a root click only moves the root row; the next scale picked
    // then refreshes with that root.
    connect(rootList, &QListWidget::currentRowChanged, this, [this] {
        if (scaleTree->currentItem() != nullptr)
            refresh();
    });
    connect(scaleTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (current == nullptr)
            return;
        const QVariant index = current->data(0, Qt::UserRole);
        // Category rows carry no index. Reaching one with the arrow keys keeps the scale chosen
        // before.
        if (!index.isValid())
            return;
        // This must be set before refresh, which looks the scale up by it.
        scaleIndex = index.toInt();
        refresh();
    });

    // This needs every widget above, as refresh touches the buttons and the keyboard. The
    // callbacks are still empty here, so the first display is reported to nobody.
    setScale(0, 0);
}

Scales::~Scales() = default;

// The callers take null as "no scale", the state clearScale leaves by setting the index to -1.
const scaleLibrary::ScaleDefinition* Scales::currentScale() const
{
    return scaleLibrary::entry(library_, scaleIndex);
}

int Scales::root() const
{
    return std::max(rootList->currentRow(), 0);
}

void Scales::setScale(int rootIn, int index)
{
    // An index the library does not hold (an empty library among them) is no scale.
    if (index < 0 || library_.empty()) {
        clearScale();
        return;
    }
    {
        // Without the blocks, moving the root row would refresh with the old scale and report a
        // pair nobody chose. Both lists are moved silently, and one refresh follows.
        const QSignalBlocker rootBlock(rootList);
        const QSignalBlocker treeBlock(scaleTree);
        rootList->setCurrentRow(std::clamp(rootIn, 0, 11));
        scaleIndex = std::min(index, int(library_.size()) - 1);
        // Emptying the current item first lets the loop use it as its "found" mark, so the first
        // matching row is the one taken.
        scaleTree->setCurrentItem(nullptr);
        for (int g = 0; g < scaleTree->topLevelItemCount(); ++g) {
            QTreeWidgetItem* group = scaleTree->topLevelItem(g);
            for (int c = 0; c < group->childCount(); ++c) {
                QTreeWidgetItem* item = group->child(c);
                if (item->data(0, Qt::UserRole).toInt() != scaleIndex || scaleTree->currentItem() != nullptr)
                    continue;
                scaleTree->setCurrentItem(item);
                group->setExpanded(true);
                // The tree's signals are blocked, so the itemExpanded handler cannot change the
                // icon; it is done by hand.
                group->setIcon(0, folderIcon(this, true));
                scaleTree->scrollToItem(item, QAbstractItemView::EnsureVisible);
            }
        }
        refresh();
    }
}

// Both lists lose their current row before refresh runs. root() then answers 0, but with no scale
// that value is not used for any note.
void Scales::clearScale()
{
    {
        const QSignalBlocker rootBlock(rootList);
        const QSignalBlocker treeBlock(scaleTree);
        rootList->setCurrentRow(-1);
        scaleTree->setCurrentItem(nullptr);
        scaleIndex = -1;
    }
    refresh();
}

// Call this after the root row and scaleIndex are both set. It does not change either of them, so
// it can run from the lists' own handlers without setting them off again.
void Scales::refresh()
{
    const scaleLibrary::ScaleDefinition* scale = currentScale();
    if (scale == nullptr) {
        for (QToolButton* button : degreeButtons)
            button->setVisible(false);
        keyboard->root = 0;
        keyboard->degrees.clear();
        keyboard->update();
        if (listenButton->isChecked())
            listenButton->setChecked(false);
        listenButton->setEnabled(false);
        if (scaleChanged)
            scaleChanged();
        return;
    }
    listenButton->setEnabled(true);
    const int r = root();
    const QStringList names = spelling::spellScale(r, scale->degrees);
    for (std::size_t n = 0; n < degreeButtons.size(); ++n) {
        QToolButton* button = degreeButtons[n];
        // A scale of seven degrees shows the first seven buttons and hides the other five. Hidden
        // buttons keep their old text and note, which does no harm as they cannot be clicked.
        button->setVisible(n < scale->degrees.size());
        if (n >= scale->degrees.size())
            continue;
        // Degrees count semitones from the root and 60 is the keyboard's first note: root 9 with
        // degree 3 gives 72.
        const int note = scale->degrees[n] + r + 60;
        button->setText(names[int(n)]);
        button->setProperty("MidiNote", note);
        button->setToolTip(QStringLiteral("Listen: %1").arg(button->text()));
    }
    keyboard->root = r;
    keyboard->degrees = scale->degrees;
    keyboard->update();
    if (scaleChanged)
        scaleChanged();
    // A change while Listen is down plays the new scale at once. scaleChanged has run by then, so
    // the owner knows the new scale before it is asked to play it.
    if (listenButton->isChecked() && listen)
        listen(scaleNotes());
}

// For root 0 and degrees 0 2 4 5 7 9 11 this gives 60 62 64 65 67 69 71, then 72, then the same
// seven backwards: fifteen notes. Without a scale the list is empty.
QList<int> Scales::scaleNotes() const
{
    const scaleLibrary::ScaleDefinition* scale = currentScale();
    if (scale == nullptr)
        return {};
    const int r = root();
    QList<int> notes;
    for (const int degree : scale->degrees)
        notes << degree + r + 60;
    // Counted before the upper root is added, so the way down starts below it and the top note is
    // not played twice.
    const int count = int(notes.size());
    notes << r + 72;
    for (int k = count - 1; k >= 0; --k)
        notes << notes[k];
    return notes;
}

// accept, reject and the window's own close button all lead here, so this one override covers each
// way out.
void Scales::done(int r)
{
    if (stopListening)
        stopListening();
    QDialog::done(r);
}

}
