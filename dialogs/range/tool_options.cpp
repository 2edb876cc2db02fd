/*
 * Asks for a bar range and, in accept(), runs editing::automaticPosition over the current track
 * inside a copy of the song. The copy replaces result after the work has finished, so an
 * interrupted run leaves nothing behind. The progress callback links the two sides: its return
 * value is the way a cancel reaches the algorithm.
 */
#include "dialogs/range/tool_options.h"

#include "dialogs/bar_range_order.h"
#include "dialogs/button_box.h"
#include "dialogs/dialog_failure.h"
#include "dialogs/range/range_box.h"
#include "dialogs/range/work_progress.h"
#include "tools/finger_positioning.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace tesk::dialogs {

ToolOptions::ToolOptions(const Json& songIn, int track, int bar, const QString& /*mode*/, QWidget* parent)
    : QDialog(parent), song(songIn), trackIndex(track), result(songIn)
{
    setObjectName(QStringLiteral("FingerPositioningDialog"));
    setWindowTitle(QStringLiteral("Automatic Finger Positioning"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Automatic Finger Positioning"), this);
    auto* row = new QHBoxLayout(group);
    const int bars = std::max(1, songMemberCount(song, "measureHeaders"));
    auto barBox = [&](const char* name) {
        auto* box = new QSpinBox(group);
        box->setObjectName(QLatin1String(name));
        box->setRange(1, bars);
        // Both boxes start on the cursor's bar, so the default is that single bar.
        box->setValue(bar + 1);
        return box;
    };
    row->addWidget(new QLabel(QStringLiteral("Bars"), group));
    firstBar = barBox("FirstBar");
    row->addWidget(firstBar);
    row->addWidget(new QLabel(QStringLiteral("to"), group));
    lastBar = barBox("LastBar");
    row->addWidget(lastBar);
    layout->addWidget(group);
    keepBarRangeOrdered(firstBar, lastBar);
    addButtonBox(this, layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

ToolOptions::~ToolOptions() = default;

void ToolOptions::accept()
{
    guardedReaction(*this, [this] {
        Json positioned = song;
        // A negative track index falls back to the first track. A missing "tracks" member or an
        // index past the end throws from at().
        Json& track = positioned.at("tracks").at(std::size_t(std::max(0, trackIndex)));
        const auto percussion = track.find("isPercussionTrack");
        // A percussion track is left as it is, yet the dialog still accepts and hands back an
        // equal song. A missing or non-boolean flag counts as not percussion.
        if (percussion == track.end() || !percussion->is_boolean() || !percussion->get<bool>()) {
            // The progress object lives in this block alone, so it is gone before the dialog
            // accepts.
            WorkProgress progress(this, QStringLiteral("Positioning the notes..."), runner);
            const bool finished = editing::automaticPosition(track, firstBar->value() - 1, lastBar->value() - 1,
                                                             [&](std::size_t done, std::size_t total) {
                                                                 return progress.step(done, total);
                                                             });
            // Returning here drops the half-positioned copy and keeps the dialog open.
            if (!finished)
                return;
        }
        result = std::move(positioned);
        QDialog::accept();
    });
}

}
