/*
 * Counts each beep in an atomic before passing it to QApplication.
 */
#include "view/beep.h"

#include <QApplication>

#include <atomic>

namespace tesk {

namespace {

std::atomic<int> beeps{0};

}

void beep()
{
    ++beeps;
    QApplication::beep();
}

int beepCount()
{
    return beeps.load();
}

}
