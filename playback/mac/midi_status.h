#pragma once
// Status codes of the MIDI and audio layer and their text. 0 is success; the layer's own failures keep the codes
// the rest of the program knows them by, and ALSA's failures arrive as their negative errno.
#include <cstdint>
#include <string>

namespace tesk::midi::mac {

inline constexpr std::int32_t unknownEndpoint = -10834;   // no device with that id
inline constexpr std::int32_t invalidPort = -10831;       // send on an output that is not open
inline constexpr std::int32_t messageSendError = -10838;  // the destination would not take the message
inline constexpr std::int32_t soundBankError = -10878;    // the sound bank cannot be loaded
inline constexpr std::int32_t synthesizerError = -10875;  // the synthesizer cannot be made
inline constexpr std::int32_t audioOutputError = -10851;  // no audio output opened for the synthesizer

// Empty for 0, else what failed on the output, in words, and what the user can do about it; a status of the
// system's own is named by the system's text and its number.
std::string errorText(std::int32_t status);

// The same for opening a MIDI input.
std::string inputErrorText(std::int32_t status);

}
