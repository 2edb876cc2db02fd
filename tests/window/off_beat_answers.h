#pragma once
// Saving a score that holds mix-table changes between beats, as the user does: the .gp5 save asks where they go and
// is answered with one of its buttons; and what python3-mido hears of the files written, to check each answer by.
#include <QAbstractButton>
#include <QMessageBox>
#include <QString>

#include <gtest/gtest.h>

#include "tests/model/score_builder.h"
#include "tests/window/event_settling.h"
#include "window/main_window.h"

namespace tesk::testing {

// Per file: its notes [tick, ticks, key, channel], its tempos [tick, bpm], its volume controllers [channel, tick,
// value], all in time order (events of one tick in the file's order), and how long it plays in seconds.
inline constexpr const char* midoMixHeard = R"(
import sys, json, mido
heard = {}
for path in sys.argv[1:]:
    midi = mido.MidiFile(path)
    notes, tempos, volumes = [], [], []
    for track in midi.tracks:
        tick, sounding = 0, {}
        for message in track:
            tick += message.time
            if message.type == 'set_tempo':
                tempos.append([tick, round(mido.tempo2bpm(message.tempo), 2)])
            elif message.type == 'control_change' and message.control == 7:
                volumes.append([message.channel, tick, message.value])
            elif message.type == 'note_on' and message.velocity > 0:
                sounding.setdefault((message.channel, message.note), []).append(tick)
            elif message.type in ('note_on', 'note_off') and sounding.get((message.channel, message.note)):
                on = sounding[(message.channel, message.note)].pop(0)
                notes.append([on, tick - on, message.note, message.channel])
    # Of two events at one tick the later in the file stands: sorted by tick alone, they keep their order.
    heard[path] = {'ticks': midi.ticks_per_beat, 'notes': sorted(notes), 'tempos': sorted(tempos, key=lambda t: t[0]),
                   'volumes': sorted(volumes, key=lambda v: (v[0], v[1])), 'seconds': midi.length}
print(json.dumps(heard))
)";

// Saves the window's score to the path, answering the question about changes between beats with the named button,
// and waits for the save to end; the question's text, and its details where asked for.
inline QString saveAnswering(MainWindow& window, const QString& path, const char* answer, QString* details = nullptr)
{
    QString question;
    window.modalRunner.setScript([&](QDialog& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->objectName(), QStringLiteral("OffBeatChangesQuestion"));
        question = box->text();
        if (details != nullptr)
            *details = box->detailedText();
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QLatin1String(answer))
                button->click();
    });
    window.saveTo(path);
    EXPECT_TRUE(pumpEventsUntil([&] { return !window.saving; }));
    window.modalRunner.setScript({});
    return question;
}

}
