#pragma once
// Filtering a page of settings by words: each form row, grid cell, row of controls or group is matched by the
// words of its labels, group titles, tool tips and object names, and hidden when it does not match.
#include <QString>

#include <functional>

class QLayout;
class QLayoutItem;
class QWidget;

namespace tesk::settingsSearch {

using TermMatcher = std::function<bool(const QString& text)>;

// True when every word of the simplified search text occurs in a text, ignoring case; always true without words.
TermMatcher termMatcher(const QString& search);
// Whether the search text holds any word.
bool hasTerms(const QString& search);

// Shows what matches in the layout and hides the rest; true when anything matched.
bool searchSettingsLayout(QLayout* layout, const QString& context, const TermMatcher& matches);

QString settingsWidgetText(QWidget* widget);
QString settingsLayoutText(QLayout* layout);
// "MidiDelay1" reads "Midi Delay1", "NotationDisplay_2" reads "Notation Display 2".
QString splitObjectName(const QString& name);
void setLayoutItemVisible(QLayoutItem* item, bool visible);

}
