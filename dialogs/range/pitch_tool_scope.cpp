#include "dialogs/range/pitch_tool_scope.h"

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

ApplyToBox addApplyToBox(QDialog* dialog, QVBoxLayout* layout, const Json& song, int bar, const QString& prefix,
                         const QString& allTracksText)
{
    ApplyToBox box;
    auto* group = new QGroupBox(QStringLiteral("Apply to"), dialog);
    auto* grid = new QGridLayout(group);
    const int bars = std::max(1, songMemberCount(song, "measureHeaders"));
    auto barSpin = [&](const char* name) {
        auto* spin = new QSpinBox(group);
        spin->setObjectName(QLatin1String(name));
        spin->setRange(1, bars);
        spin->setValue(bar + 1);
        spin->setEnabled(false);
        return spin;
    };
    box.barRangeButton = new QRadioButton(QStringLiteral("Bar range"), group);
    box.barRangeButton->setObjectName(prefix + QStringLiteral("BarRange"));
    box.firstBar = barSpin("FirstBar");
    box.lastBar = barSpin("LastBar");
    grid->addWidget(box.barRangeButton, 0, 0);
    grid->addWidget(box.firstBar, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("to"), group), 0, 2);
    grid->addWidget(box.lastBar, 0, 3);
    box.selectionButton = new QRadioButton(QStringLiteral("Selection only"), group);
    box.selectionButton->setObjectName(prefix + QStringLiteral("Selection"));
    box.selectionButton->setEnabled(false);
    grid->addWidget(box.selectionButton, 1, 0, 1, 4);
    box.wholeTrackButton = new QRadioButton(QStringLiteral("Whole track"), group);
    box.wholeTrackButton->setObjectName(prefix + QStringLiteral("WholeTrack"));
    box.wholeTrackButton->setChecked(true);
    grid->addWidget(box.wholeTrackButton, 2, 0, 1, 4);
    box.allTracksBox = new QCheckBox(allTracksText, group);
    box.allTracksBox->setObjectName(prefix + QStringLiteral("AllTracks"));
    grid->addWidget(box.allTracksBox, 3, 0, 1, 4);
    layout->addWidget(group);

    QSpinBox* first = box.firstBar;
    QSpinBox* last = box.lastBar;
    QObject::connect(box.barRangeButton, &QRadioButton::toggled, group, [first, last](bool checked) {
        first->setEnabled(checked);
        last->setEnabled(checked);
    });
    keepBarRangeOrdered(first, last);
    return box;
}

int readApplyToSettings(QSettings& settings, const QString& group, const ApplyToBox& box, int bar)
{
    box.allTracksBox->setChecked(settings.value(group + QStringLiteral("/AllTracks"), false).toBool());
    const int scope = settings.value(group + QStringLiteral("/Scope"), 2).toInt();
    if (scope == 0) {
        box.firstBar->setValue(settings.value(group + QStringLiteral("/First"), bar + 1).toInt());
        box.lastBar->setValue(settings.value(group + QStringLiteral("/Last"), bar + 1).toInt());
        box.barRangeButton->setChecked(true);
    }
    return scope;
}

void writeApplyToSettings(QSettings& settings, const QString& group, const ApplyToBox& box)
{
    settings.setValue(group + QStringLiteral("/AllTracks"), box.allTracksBox->isChecked());
    const int scope = box.barRangeButton->isChecked() ? 0 : box.selectionButton->isChecked() ? 1 : 2;
    settings.setValue(group + QStringLiteral("/Scope"), scope);
    settings.setValue(group + QStringLiteral("/First"), box.firstBar->value());
    settings.setValue(group + QStringLiteral("/Last"), box.lastBar->value());
}

editing::PitchScope resolveApplyTo(const ApplyToBox& box, int track, int barCount, const HandedSelection& selection)
{
    editing::PitchScope scope;
    scope.track = track;
    scope.allTracks = box.allTracksBox->isChecked();
    if (box.wholeTrackButton->isChecked()) {
        scope.kind = editing::PitchScope::Kind::WholeTrack;
        scope.firstBar = 0;
        scope.lastBar = barCount - 1;
    } else if (box.selectionButton->isChecked()) {
        scope.kind = editing::PitchScope::Kind::Selection;
        scope.firstBar = selection.firstBar;
        scope.lastBar = selection.lastBar;
    } else {
        scope.kind = editing::PitchScope::Kind::BarRange;
        scope.firstBar = box.firstBar->value() - 1;
        scope.lastBar = box.lastBar->value() - 1;
    }
    scope.firstTick = selection.firstTick;
    scope.lastTick = selection.lastTick;
    scope.voice = selection.voice;
    scope.wholeBars = selection.wholeBars;
    return scope;
}

void storeApplyTo(const QString& settingsPath, const QString& group, const QString& ownKey, const QVariant& ownValue,
                  const ApplyToBox& box)
{
    if (settingsPath.isEmpty())
        return;
    QSettings stored(settingsPath, QSettings::IniFormat);
    stored.setValue(group + u'/' + ownKey, ownValue);
    writeApplyToSettings(stored, group, box);
}

}
