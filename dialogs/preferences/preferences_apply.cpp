// What the preferences dialog does with its controls: the live apply after each change, the search over its
// pages, OK storing everything and Cancel putting the window back.
#include "dialogs/preferences/preferences_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTreeWidget>

#include "dialogs/preferences/default_score_information_editor.h"
#include "dialogs/preferences/settings_search.h"
#include "dialogs/shortcuts/shortcuts_dialog.h"

// Runs a reaction and shows the text of a std::exception in the warning box. Whatever the reaction
// did before it threw stays done.
void PreferencesDialog::guarded(const std::function<void()>& reaction)
{
    // A reaction runs inside the modal loop, which no exception may cross.
    try {
        reaction();
    } catch (const std::exception& error) {
        if (showWarning)
            showWarning(QStringLiteral("Preferences"), QString::fromUtf8(error.what()));
    }
}

// Reads the controls into result and lets the host act on it through applyCallback. Does nothing
// while controls are being filled by code.
void PreferencesDialog::liveApply()
{
    if (loading)
        return;
    // A button group reports -1, or a null button, while nothing is checked; such a state is no
    // complete choice to collect.
    if (appearanceGroup->checkedButton() == nullptr || iconSizeGroup->checkedId() < 0 || timelineGroup->checkedId() < 0
        || notationGroup->checkedId() < 0 || scrollModeGroup->checkedId() < 0)
        return;
    guarded([&] {
        if (!shortcutsCollected())
            return;
        // The import entry is an action, not a patch set, so nothing is applied while a combo
        // rests on it. importPatch() moves the combo back off it.
        for (QComboBox* patch : patchCombos)
            if (patch->currentData().toString() == QLatin1String("@import"))
                return;
        collectPreferences();
        // Set before the callback runs, so that reject() also reverts an apply that threw halfway.
        liveApplied = true;
        if (applyCallback)
            applyCallback();
    });
}

void PreferencesDialog::commit()
{
    // Each failed step returns before accept(), so the dialog stays open for another try. Steps
    // that already succeeded are not undone.
    guarded([&] {
        if (!shortcutsCollected())
            return;
        collectPreferences();
        if (!scoreInformationEditor->save(settingsPath)) {
            showWarning(QStringLiteral("Preferences"), QStringLiteral("Could not save default score information."));
            return;
        }
        const QString failure = tesk::dialogs::couldNotSavePreferencesText(settingsPath);
        if (!result.save(settingsPath)) {
            showWarning(QStringLiteral("Preferences"), failure);
            return;
        }
        // Shortcuts saved unseen would come back as they were at the next start: a failed store keeps the dialog
        // open like a failed record.
        if (shortcutsPage != nullptr && !tesk::dialogs::saveShortcuts(settingsPath, shortcutsPage->shortcuts)) {
            showWarning(QStringLiteral("Preferences"), failure);
            return;
        }
        accept();
    });
}

void PreferencesDialog::reject()
{
    // With no live apply and no newly imported patch file there is nothing to put back.
    if (liveApplied || !importedPatchFiles.isEmpty()) {
        // The files go first, so that a patch library the revert rebuilds no longer finds their sets.
        for (const QString& path : std::as_const(importedPatchFiles))
            QFile::remove(path);
        // A revert that fails is shown; the dialog closes all the same, as the user asked.
        if (liveApplied && revertCallback)
            guarded([&] { revertCallback(); });
    }
    QDialog::reject();
}

bool PreferencesDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == searchBox && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded([&] { findSetting(); });
            // The key is consumed here; passed on, Enter could also press the dialog's default
            // button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Filters the category tree by the search text and moves to a page that is still shown. A search
// without terms shows every page again.
void PreferencesDialog::findSetting()
{
    using namespace tesk::settingsSearch;
    const QString search = searchBox->text();
    const TermMatcher matches = termMatcher(search);
    const bool terms = hasTerms(search);
    matchedItems.clear();
    QSet<QTreeWidgetItem*> matchedPages;
    for (const PageRecord& page : std::as_const(pages)) {
        // Puts the names of the parent categories in front, outermost first, so page B under A is
        // searched with the context "A B".
        QString context = page.item->text(0);
        for (QTreeWidgetItem* parent = page.item->parent(); parent != nullptr; parent = parent->parent())
            context = parent->text(0) + QLatin1Char(' ') + context;
        bool matched = false;
        // A page without a scroll area is matched against fixed words instead of the contents of
        // its layout.
        if (page.scroll != nullptr)
            matched = searchSettingsLayout(page.page->layout(), context, matches);
        else
            matched = matches(context + QStringLiteral(" Keyboard shortcuts commands"));
        if (matched)
            matchedPages.insert(page.item);
        // The parents go in too, because a tree item is not displayed while its parent is hidden.
        if (matched || !terms)
            for (QTreeWidgetItem* item = page.item; item != nullptr; item = item->parent())
                matchedItems.insert(item);
    }

    // The current category stays selected if it still matches; otherwise the loop below takes the
    // first page shown.
    QTreeWidgetItem* candidate = matchedItems.contains(categories->currentItem()) ? categories->currentItem() : nullptr;
    // Hiding and reselecting would send out selection changes midway. They are blocked, and
    // showCategory() is called once by hand afterwards; it needs matchedItems to be filled by
    // then.
    const bool blocked = categories->blockSignals(true);
    for (const PageRecord& page : std::as_const(pages)) {
        const bool shown = matchedItems.contains(page.item);
        page.item->setHidden(!shown);
        if (candidate == nullptr && shown)
            candidate = page.item;
        if (terms && matchedPages.contains(page.item))
            page.item->setExpanded(true);
    }
    categories->setCurrentItem(candidate);
    categories->blockSignals(blocked);
    showCategory(candidate);
    if (candidate != nullptr)
        categories->scrollToItem(candidate);

    if (!terms)
        searchStatus->clear();
    else if (!matchedItems.isEmpty())
        searchStatus->setText(matchedItems.size() == 1 ? QStringLiteral("1 category")
                                                       : QStringLiteral("%1 categories").arg(matchedItems.size()));
    else
        searchStatus->setText(QStringLiteral("No matches"));
}
