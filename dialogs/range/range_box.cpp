/*
 * Builds the group box from the song's JSON in one pass of the constructor: bar boxes sized by
 * songMemberCount, a voice chooser and a checkable list with one row per track. The two buttons
 * under the list set all check marks at once through checkEveryTrack. Nothing is computed from the
 * choices here. Callers read the public widget pointers instead, so the row order, the voice order
 * and the 1-based bar values are a contract with them.
 */
#include "dialogs/range/range_box.h"

#include "dialogs/bar_range_order.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace tesk::dialogs {

namespace {

void checkEveryTrack(QListWidget* list, Qt::CheckState state)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(state);
}

}

int songMemberCount(const Json& song, const char* key)
{
    if (!song.is_object())
        return 0;
    const auto found = song.find(key);
    if (found == song.end())
        return 0;
    // The cap of 2^30 is applied before the narrowing to int, so a huge size cannot come out
    // negative.
    return int(std::min<std::size_t>(found->size(), 1u << 30));
}

Range::Range(const Json& song, int currentTrack, int currentBar, QWidget* parent)
    : QGroupBox(parent)
{
    setTitle(QStringLiteral("Apply to"));
    auto* layout = new QVBoxLayout(this);

    const int bars = songMemberCount(song, "measureHeaders");
    firstBar = new QSpinBox(this);
    firstBar->setObjectName(QStringLiteral("FirstBar"));
    // A song without bars still gets the valid range 1 to 1.
    firstBar->setRange(1, std::max(1, bars));
    // The cursor bar is 0-based, so bar index 4 shows as 5. The spin box clamps, and a cursor past
    // the end lands on the last bar.
    firstBar->setValue(currentBar + 1);
    lastBar = new QSpinBox(this);
    lastBar->setObjectName(QStringLiteral("LastBar"));
    lastBar->setRange(1, std::max(1, bars));
    lastBar->setValue(bars);

    voiceScope = new QComboBox(this);
    voiceScope->setObjectName(QStringLiteral("VoiceScope"));
    voiceScope->addItems({QStringLiteral("Both voices"), QStringLiteral("Voice 1"), QStringLiteral("Voice 2")});
    voiceScope->setCurrentIndex(0);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("From bar"), firstBar);
    form->addRow(QStringLiteral("To bar"), lastBar);
    form->addRow(QStringLiteral("Voices"), voiceScope);
    layout->addLayout(form);

    trackScope = new QListWidget(this);
    trackScope->setObjectName(QStringLiteral("TrackScope"));
    const auto tracks = song.is_object() ? song.find("tracks") : song.end();
    if (tracks != song.end() && tracks->is_array()) {
        int index = 0;
        for (const Json& track : *tracks) {
            QString name;
            // A track that is no object, or whose name is no string, still gets a row with its
            // number alone. Skipping it would shift the later rows away from their track indices.
            if (const auto found = track.is_object() ? track.find("name") : track.end();
                found != track.end() && found->is_string())
                name = QString::fromStdString(found->get<std::string>());
            auto* item = new QListWidgetItem(QString::number(index + 1) + QStringLiteral(". ") + name, trackScope);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // A currentTrack outside the list leaves all rows unchecked.
            item->setCheckState(index == currentTrack ? Qt::Checked : Qt::Unchecked);
            ++index;
        }
    }
    trackScope->setMaximumHeight(140);
    layout->addWidget(trackScope);

    auto* buttons = new QHBoxLayout;
    auto* all = new QPushButton(QStringLiteral("All tracks"), this);
    all->setObjectName(QStringLiteral("AllTracks"));
    auto* none = new QPushButton(QStringLiteral("No tracks"), this);
    none->setObjectName(QStringLiteral("NoTracks"));
    buttons->addWidget(all);
    buttons->addWidget(none);
    layout->addLayout(buttons);
    connect(all, &QPushButton::clicked, this, [this] { checkEveryTrack(trackScope, Qt::Checked); });
    connect(none, &QPushButton::clicked, this, [this] { checkEveryTrack(trackScope, Qt::Unchecked); });

    keepBarRangeOrdered(firstBar, lastBar);
}

Range::~Range() = default;

}
