#pragma once
// The settings, data, cache and runtime folders of a test or benchmark process: a temporary folder of its own,
// removed when it exits, so that a run leaves the home and temporary folders as it found it, whether ctest or a
// developer starts the binary.
namespace tesk::testing {

// Points XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_CACHE_HOME into a temporary folder of this process, and
// XDG_RUNTIME_DIR too where none is set (Qt and the sound server's client would otherwise make one in the
// temporary folder and leave it there). Call it first thing in main, before Qt or a library reads them; later
// calls change nothing. A child that a death test starts runs the binary from the start again and keeps the
// folders it inherits: it may end without running destructors, and its parent removes them.
void useTestHome();

}
