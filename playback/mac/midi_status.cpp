/*
 * Turns status codes into the sentences a user reads, separately for outputs and inputs. Both
 * functions answer 0 with an empty string, give the codes they know a fixed text, and pass any
 * other code to a shared helper that puts the system's wording and the number into the sentence.
 */
#include "playback/mac/midi_status.h"

#include <cstring>

namespace tesk::midi::mac {

namespace {

// Starts with a space because it is appended to a finished sentence.
const char* const chooseOutput = " Choose another output in Sound \u25b8 Audio and MIDI Settings.";

// The range test keeps the negated value within errno's range: -16 gives the system's text for
// errno 16 plus "(error -16)", while a positive status or a layer code such as -10831 gives
// "unknown failure" with its number.
std::string systemFailure(std::int32_t status)
{
    // ALSA reports its failures as negative errno values.
    const std::string reason = status < 0 && status > -4096 ? std::strerror(-status) : "unknown failure";
    return reason + " (error " + std::to_string(status) + ")";
}

}

std::string errorText(std::int32_t status)
{
    switch (status) {
    case 0:
        return {};
    case audioOutputError:
        return std::string("No audio output could be opened: no sound server or sound card was found.") + chooseOutput;
    case soundBankError:
        return std::string("The built-in synthesizer could not load its General MIDI sound bank.") + chooseOutput;
    case synthesizerError:
        return std::string("The built-in synthesizer could not be started.") + chooseOutput;
    case unknownEndpoint:
        return std::string("The MIDI output device is not connected any more.") + chooseOutput;
    case invalidPort:
        return std::string("The MIDI output was closed while notes were sent to it. Start again, or choose another "
                           "output in Sound \u25b8 Audio and MIDI Settings.");
    case messageSendError:
        return std::string("The MIDI output device did not take the notes sent to it. Check that it is switched "
                           "on and connected.") + chooseOutput;
    default:
        return "The MIDI output failed: " + systemFailure(status) + "." + chooseOutput;
    }
}

std::string inputErrorText(std::int32_t status)
{
    const char* const chooseInput = " Choose another input in Settings \u25b8 MIDI Inputs.";
    switch (status) {
    case 0:
        return {};
    case unknownEndpoint:
        return std::string("The MIDI input device is not connected any more.") + chooseInput;
    // Codes that only outputs explain, such as audioOutputError, end here as an unknown failure.
    default:
        return "The MIDI input could not be opened: " + systemFailure(status) + "." + chooseInput;
    }
}

}
