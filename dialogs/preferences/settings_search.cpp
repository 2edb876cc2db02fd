/*
 * Filters a page of settings by a search, showing the controls whose text holds the search words
 * and hiding the rest. A matcher built from the search box's words is passed down the layout tree
 * by searchSettingsLayout, which picks a strategy for each kind of layout and recurses through
 * nested containers. Titles met on the way down are added to a context string, so a control can
 * also be found by the name of its group. Each step sets visibility itself and returns whether
 * anything matched, which lets the caller hide a container left empty.
 */
#include "dialogs/preferences/settings_search.h"

#include <QAbstractButton>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QStringList>

#include <vector>

namespace tesk::settingsSearch {

namespace {

// A null item gives empty text, so callers can pass grid gaps and unused form roles without
// checking them.
QString itemText(QLayoutItem* item)
{
    if (item == nullptr)
        return QString();
    if (item->widget() != nullptr)
        return settingsWidgetText(item->widget());
    if (item->layout() != nullptr)
        return settingsLayoutText(item->layout());
    return QString();
}

// A form row is shown or hidden as a unit: its texts are joined before matching, so one term may
// come from the label and another from the field.
bool searchForm(QFormLayout* form, const QString& context, const TermMatcher& matches)
{
    bool any = false;
    for (int row = 0; row < form->rowCount(); ++row) {
        QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole);
        QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
        QLayoutItem* spanning = form->itemAt(row, QFormLayout::SpanningRole);
        const bool matched = matches(context + QLatin1Char(' ') + itemText(label) + QLatin1Char(' ') + itemText(field)
                                     + QLatin1Char(' ') + itemText(spanning));
        for (QLayoutItem* item : {label, field, spanning})
            setLayoutItemVisible(item, matched);
        any = any || matched;
    }
    return any;
}

// Tells a table from a plain grid of rows. Gaps in row 0 are skipped, but one item there that is
// not a label, or a row 0 with no items, makes it a plain grid.
bool headerRowIsLabels(QGridLayout* grid)
{
    if (grid->rowCount() < 2)
        return false;
    bool anyLabel = false;
    for (int column = 0; column < grid->columnCount(); ++column) {
        QLayoutItem* item = grid->itemAtPosition(0, column);
        if (item == nullptr)
            continue;
        if (qobject_cast<QLabel*>(item->widget()) == nullptr)
            return false;
        anyLabel = true;
    }
    return anyLabel;
}

// Matches cell by cell. With the corner "Port", row header "2" and column header "Device", the
// cell is tested against "Port 2 Device" plus its own text, so "2 device" finds it though no
// single widget holds both words.
bool searchTable(QGridLayout* grid, const QString& context, const TermMatcher& matches)
{
    // The corner names the row headers ("Port"), so every cell carries it as well as its row and column headers.
    const QString corner = itemText(grid->itemAtPosition(0, 0));
    std::vector<bool> rowMarked(std::size_t(grid->rowCount()), false);
    std::vector<bool> columnMarked(std::size_t(grid->columnCount()), false);
    bool any = false;
    for (int row = 1; row < grid->rowCount(); ++row) {
        const QString rowHeader = itemText(grid->itemAtPosition(row, 0));
        for (int column = 1; column < grid->columnCount(); ++column) {
            QLayoutItem* cell = grid->itemAtPosition(row, column);
            if (cell == nullptr)
                continue;
            const bool matched = matches(context + QLatin1Char(' ') + corner + QLatin1Char(' ') + rowHeader
                                         + QLatin1Char(' ') + itemText(grid->itemAtPosition(0, column))
                                         + QLatin1Char(' ') + itemText(cell));
            setLayoutItemVisible(cell, matched);
            if (matched) {
                rowMarked[std::size_t(row)] = true;
                columnMarked[std::size_t(column)] = true;
                any = true;
            }
        }
    }
    // Headers can be settled only after all cells: each stays visible if at least one cell in its
    // row or column matched, and the corner if any cell did.
    for (int row = 1; row < grid->rowCount(); ++row)
        setLayoutItemVisible(grid->itemAtPosition(row, 0), rowMarked[std::size_t(row)]);
    for (int column = 1; column < grid->columnCount(); ++column)
        setLayoutItemVisible(grid->itemAtPosition(0, column), columnMarked[std::size_t(column)]);
    setLayoutItemVisible(grid->itemAtPosition(0, 0), any);
    return any;
}

bool searchGridRows(QGridLayout* grid, const QString& context, const TermMatcher& matches)
{
    bool any = false;
    for (int row = 0; row < grid->rowCount(); ++row) {
        QString text = context;
        // An item spanning several columns is returned for each of them; its repeated text doesn't
        // change the result.
        for (int column = 0; column < grid->columnCount(); ++column)
            if (QLayoutItem* item = grid->itemAtPosition(row, column))
                text += QLatin1Char(' ') + itemText(item);
        const bool matched = matches(text);
        for (int column = 0; column < grid->columnCount(); ++column)
            setLayoutItemVisible(grid->itemAtPosition(row, column), matched);
        any = any || matched;
    }
    return any;
}

// Judges each item separately. A group's title joins the context of its contents, so a search for
// the title alone keeps everything matchable inside it. A spacer never counts as a match.
bool searchItems(QLayout* layout, const QString& context, const TermMatcher& matches)
{
    bool any = false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        bool matched = false;
        if (QWidget* widget = item->widget()) {
            if (auto* group = qobject_cast<QGroupBox*>(widget))
                matched = searchSettingsLayout(group->layout(), context + QLatin1Char(' ') + group->title(), matches);
            else if (widget->layout() != nullptr)
                matched = searchSettingsLayout(widget->layout(),
                                               context + QLatin1Char(' ') + splitObjectName(widget->objectName()), matches);
            else
                matched = matches(context + QLatin1Char(' ') + settingsWidgetText(widget));
            widget->setVisible(matched);
        } else if (QLayout* inner = item->layout()) {
            matched = searchSettingsLayout(inner, context, matches);
        }
        any = any || matched;
    }
    return any;
}

}

// Every term must occur, in any order and case, also inside a word. Without terms the matcher
// accepts everything, so a blank search shows all the controls again. The terms are captured by
// value because the matcher outlives this call.
TermMatcher termMatcher(const QString& search)
{
    const QStringList terms = search.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return [terms](const QString& text) {
        for (const QString& term : terms)
            if (!text.contains(term, Qt::CaseInsensitive))
                return false;
        return true;
    };
}

// Distinguishes a blank search from a real one, which the matcher's result can't do, as it accepts
// everything when blank.
bool hasTerms(const QString& search)
{
    return !search.simplified().isEmpty();
}

bool searchSettingsLayout(QLayout* layout, const QString& context, const TermMatcher& matches)
{
    // A group box without a layout ends here as unmatched, and searchItems then hides it.
    if (layout == nullptr)
        return false;
    bool matched = false;
    if (auto* form = qobject_cast<QFormLayout*>(layout))
        matched = searchForm(form, context, matches);
    else if (auto* grid = qobject_cast<QGridLayout*>(layout))
        matched = headerRowIsLabels(grid) ? searchTable(grid, context, matches) : searchGridRows(grid, context, matches);
    else if (qobject_cast<QHBoxLayout*>(layout) != nullptr) {
        // A horizontal row is one setting, such as a label beside its control, so it is kept or
        // hidden whole.
        matched = matches(context + QLatin1Char(' ') + settingsLayoutText(layout));
        for (int i = 0; i < layout->count(); ++i)
            setLayoutItemVisible(layout->itemAt(i), matched);
    } else {
        matched = searchItems(layout, context, matches);
    }
    // Drops the cached size hints, which were computed for the previous set of visible items.
    layout->invalidate();
    return matched;
}

QString settingsWidgetText(QWidget* widget)
{
    if (widget == nullptr)
        return QString();
    QString text = splitObjectName(widget->objectName()) + QLatin1Char(' ') + widget->toolTip();
    if (auto* label = qobject_cast<QLabel*>(widget))
        text += QLatin1Char(' ') + label->text();
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        text += QLatin1Char(' ') + group->title();
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        text += QLatin1Char(' ') + button->text();
    if (widget->layout() != nullptr)
        text += QLatin1Char(' ') + settingsLayoutText(widget->layout());
    // Mnemonic markers would split a word: "Pa&per" must be found by "paper".
    text.remove(QLatin1Char('&'));
    return text;
}

QString settingsLayoutText(QLayout* layout)
{
    QString text;
    if (layout == nullptr)
        return text;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() != nullptr)
            text += QLatin1Char(' ') + settingsWidgetText(item->widget());
        else if (item->layout() != nullptr)
            text += QLatin1Char(' ') + settingsLayoutText(item->layout());
    }
    return text;
}

// Makes identifiers searchable as words: "scrollMode_group" becomes "scroll Mode group". A run of
// capitals stays together, since a break needs a lower-case letter or digit before the capital.
QString splitObjectName(const QString& name)
{
    static const QRegularExpression humps(QStringLiteral("([a-z0-9])([A-Z])"));
    QString words = name;
    words.replace(humps, QStringLiteral("\\1 \\2"));
    words.replace(QLatin1Char('_'), QLatin1Char(' '));
    return words;
}

// A layout has no visibility of its own, so its items are set recursively; spacers are left alone.
void setLayoutItemVisible(QLayoutItem* item, bool visible)
{
    if (item == nullptr)
        return;
    if (QWidget* widget = item->widget()) {
        widget->setVisible(visible);
        return;
    }
    if (QLayout* layout = item->layout())
        for (int i = 0; i < layout->count(); ++i)
            setLayoutItemVisible(layout->itemAt(i), visible);
}

}
