/*
 * Builds the "Apply to" box of a pitch tool, fills it from settings, and turns its state into a
 * PitchScope or back into settings. addApplyToBox has to come first, because the other methods use
 * the widgets it creates. readApplyToSettings belongs before keepHandedSelection, which looks at
 * savedScope to decide whether the selection is chosen. The spin boxes and the settings count bars
 * from 1, while the resolved scope counts them from 0.
 */
#include "dialogs/range/pitch_tool_scope.h"

#include "dialogs/bar_range_order.h"
#include "dialogs/range/range_box.h"

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace tesk::dialogs {

PitchToolScope::PitchToolScope(QString group, QString settings)
    : settingsPath(std::move(settings)), group_(std::move(group))
{
}

void PitchToolScope::addApplyToBox(QDialog* dialog, QVBoxLayout* layout, const Json& song, int bar,
                                   const QString& allTracksText)
{
    auto* group = new QGroupBox(QStringLiteral("Apply to"), dialog);
    auto* grid = new QGridLayout(group);
    // At least 1, so that the spin boxes have a valid range even for a song without measure
    // headers.
    const int bars = std::max(1, songMemberCount(song, "measureHeaders"));
    auto barSpin = [&](const char* name) {
        auto* spin = new QSpinBox(group);
        spin->setObjectName(QLatin1String(name));
        spin->setRange(1, bars);
        spin->setValue(bar + 1);
        // Matches "Whole track" being checked at the start; the toggled handler below enables the
        // boxes once "Bar range" is chosen.
        spin->setEnabled(false);
        return spin;
    };
    barRangeButton = new QRadioButton(QStringLiteral("Bar range"), group);
    barRangeButton->setObjectName(group_ + QStringLiteral("BarRange"));
    firstBar = barSpin("FirstBar");
    lastBar = barSpin("LastBar");
    grid->addWidget(barRangeButton, 0, 0);
    grid->addWidget(firstBar, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("to"), group), 0, 2);
    grid->addWidget(lastBar, 0, 3);
    selectionButton = new QRadioButton(QStringLiteral("Selection only"), group);
    selectionButton->setObjectName(group_ + QStringLiteral("Selection"));
    selectionButton->setEnabled(false);
    grid->addWidget(selectionButton, 1, 0, 1, 4);
    wholeTrackButton = new QRadioButton(QStringLiteral("Whole track"), group);
    wholeTrackButton->setObjectName(group_ + QStringLiteral("WholeTrack"));
    // The three radio buttons share one parent, so Qt keeps them exclusive: checking another one
    // clears this.
    wholeTrackButton->setChecked(true);
    grid->addWidget(wholeTrackButton, 2, 0, 1, 4);
    allTracksBox = new QCheckBox(allTracksText, group);
    allTracksBox->setObjectName(group_ + QStringLiteral("AllTracks"));
    grid->addWidget(allTracksBox, 3, 0, 1, 4);
    layout->addWidget(group);

    QSpinBox* first = firstBar;
    QSpinBox* last = lastBar;
    QObject::connect(barRangeButton, &QRadioButton::toggled, group, [first, last](bool checked) {
        first->setEnabled(checked);
        last->setEnabled(checked);
    });
    keepBarRangeOrdered(first, last);
}

void PitchToolScope::readApplyToSettings(QSettings& settings, int bar)
{
    allTracksBox->setChecked(settings.value(group_ + QStringLiteral("/AllTracks"), false).toBool());
    savedScope = settings.value(group_ + QStringLiteral("/Scope"), 2).toInt();
    // Only a bar range is restored here. A stored scope of 1 leaves "Whole track" checked until
    // keepHandedSelection delivers a selection to choose.
    if (savedScope == 0) {
        // A stored range is put in order here; the boxes order only what the user commits.
        lastBar->setValue(settings.value(group_ + QStringLiteral("/Last"), bar + 1).toInt());
        // The last bar is set first because the first is capped by the value its box accepted. In
        // a song of 20 bars, a stored 30 to 40 becomes 20 to 20; a stored 9 to 5 becomes 5 to 5.
        firstBar->setValue(std::min(settings.value(group_ + QStringLiteral("/First"), bar + 1).toInt(),
                                    lastBar->value()));
        // Checking the button fires toggled, which enables the two spin boxes.
        barRangeButton->setChecked(true);
    }
}

void PitchToolScope::keepHandedSelection(const HandedSelection& handed)
{
    selection = handed;
    selectionButton->setEnabled(true);
    // With a settings file and a stored scope of 0 or 2, the selection is merely offered and the
    // restored choice stands.
    if (settingsPath.isEmpty() || savedScope == 1)
        selectionButton->setChecked(true);
}

editing::PitchScope PitchToolScope::resolveApplyTo(int track, int barCount) const
{
    editing::PitchScope scope;
    scope.track = track;
    scope.allTracks = allTracksBox->isChecked();
    if (wholeTrackButton->isChecked()) {
        scope.kind = editing::PitchScope::Kind::WholeTrack;
        scope.firstBar = 0;
        // Bars are inclusive at both ends: a barCount of 12 gives 0 to 11.
        scope.lastBar = barCount - 1;
    } else if (selectionButton->isChecked()) {
        scope.kind = editing::PitchScope::Kind::Selection;
        scope.firstBar = selection.firstBar;
        scope.lastBar = selection.lastBar;
    } else {
        scope.kind = editing::PitchScope::Kind::BarRange;
        // Spin box values 3 to 5 become bars 2 to 4.
        scope.firstBar = firstBar->value() - 1;
        scope.lastBar = lastBar->value() - 1;
    }
    // Ticks, voice and wholeBars are copied for every kind of scope. Without a handed selection
    // they hold the defaults of HandedSelection, so they mean something only together with
    // Kind::Selection.
    scope.firstTick = selection.firstTick;
    scope.lastTick = selection.lastTick;
    scope.voice = selection.voice;
    scope.wholeBars = selection.wholeBars;
    return scope;
}

void PitchToolScope::storeApplyTo(const QString& ownKey, const QVariant& ownValue) const
{
    if (settingsPath.isEmpty())
        return;
    QSettings stored(settingsPath, QSettings::IniFormat);
    stored.setValue(group_ + u'/' + ownKey, ownValue);
    stored.setValue(group_ + QStringLiteral("/AllTracks"), allTracksBox->isChecked());
    const int scope = barRangeButton->isChecked() ? 0 : selectionButton->isChecked() ? 1 : 2;
    stored.setValue(group_ + QStringLiteral("/Scope"), scope);
    // The bars are stored under every scope, but readApplyToSettings uses them only when the
    // stored scope is 0.
    stored.setValue(group_ + QStringLiteral("/First"), firstBar->value());
    stored.setValue(group_ + QStringLiteral("/Last"), lastBar->value());
}

}
