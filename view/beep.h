#pragma once
// The one beep of the program, for an edit that cannot be made: everything that beeps goes through here, so that
// tests count the beeps instead of listening for them.
namespace tesk {

void beep();

// The beeps sounded since the program started.
int beepCount();

}
