#pragma once
// Stand-ins for parts of the window that later work builds: each one says plainly that it is not there yet and
// never pretends to do its job.
#include <QString>

#include <deque>
#include <mutex>
#include <vector>

class QToolBar;
class QWidget;

namespace tesk::placeholders {

// The live MIDI input's place: it is never open, so its queue stays empty; the window drains it all the same.
class MidiInput {
public:
    bool isOpen() const { return false; }
    void close() {}
    // Takes the queued messages under the lock.
    std::vector<std::vector<unsigned char>> drain();

    std::mutex mutex;
    std::deque<std::vector<unsigned char>> queue;
};

// An instrument panel's toolbar with its title and object name, holding only a note that the panel is not
// available yet. Starts hidden.
QToolBar* instrumentToolbar(const QString& title, const QString& objectName, QWidget* parent);

}
