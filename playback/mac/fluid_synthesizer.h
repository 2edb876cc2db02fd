#pragma once
// The built-in synthesizer: FluidSynth playing a General MIDI SoundFont on the first audio driver that opens, or
// writing what it plays into a WAV file, each message at the moment it was due (see OutputSink::sendDue).
#include <cstdint>
#include <memory>
#include <string>

#include "playback/mac/sinks.h"

namespace tesk::midi::fluid {

// The system's General MIDI SoundFont, used when no sound bank is given.
inline constexpr const char* defaultSoundBank = "/usr/share/sounds/sf2/default-GM.sf2";

// Loads the sound bank (the default one when empty) and starts the audio: on the sound card, or into the WAV
// file when one is named. soundBankError when the bank cannot be loaded, audioOutputError when no audio driver
// opens, synthesizerError when FluidSynth cannot be set up.
std::unique_ptr<mac::OutputSink> openSynthesizer(const std::string& soundBank, const std::string& wavFile,
                                                 std::int32_t& status);

}
