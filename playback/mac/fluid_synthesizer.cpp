#include "playback/mac/fluid_synthesizer.h"

#include <fluidsynth.h>

#include <mutex>

#include "playback/mac/midi_status.h"

namespace tesk::midi::fluid {

namespace {

// FluidSynth reports a failing audio driver on the standard error; the caller turns it into a status.
void quietFluid(int, const char*, void*) {}

void silenceFluidOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, quietFluid, nullptr);
    });
}

class Synthesizer final : public mac::OutputSink {
public:
    Synthesizer() = default;
    Synthesizer(const Synthesizer&) = delete;
    Synthesizer& operator=(const Synthesizer&) = delete;

    ~Synthesizer() override
    {
        // The driver renders from the synthesizer on its own thread, so it goes first.
        if (driver != nullptr)
            delete_fluid_audio_driver(driver);
        if (synth != nullptr)
            delete_fluid_synth(synth);
        if (settings != nullptr)
            delete_fluid_settings(settings);
    }

    std::int32_t send(std::uint32_t message) override
    {
        const int status = int(message & 0xFF);
        const int channel = status & 0x0F;
        const int data1 = int((message >> 8) & 0x7F);
        const int data2 = int((message >> 16) & 0x7F);
        // FluidSynth's own refusals (a note-off for a note that has ended, a program its bank lacks) are normal
        // in playback and not failures of the output.
        switch (status & 0xF0) {
        case 0x80:
            fluid_synth_noteoff(synth, channel, data1);
            break;
        case 0x90:
            if (data2 == 0)
                fluid_synth_noteoff(synth, channel, data1);
            else
                fluid_synth_noteon(synth, channel, data1, data2);
            break;
        case 0xA0:
            fluid_synth_key_pressure(synth, channel, data1, data2);
            break;
        case 0xB0:
            fluid_synth_cc(synth, channel, data1, data2);
            break;
        case 0xC0:
            fluid_synth_program_change(synth, channel, data1);
            break;
        case 0xD0:
            fluid_synth_channel_pressure(synth, channel, data1);
            break;
        case 0xE0:
            fluid_synth_pitch_bend(synth, channel, data1 | (data2 << 7));
            break;
        default:
            break;
        }
        return 0;
    }

    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_audio_driver_t* driver = nullptr;
};

}

std::unique_ptr<mac::OutputSink> openSynthesizer(const std::string& soundBank, const std::string& wavFile,
                                                 std::int32_t& status)
{
    silenceFluidOnce();
    auto synthesizer = std::make_unique<Synthesizer>();
    synthesizer->settings = new_fluid_settings();
    if (synthesizer->settings == nullptr) {
        status = mac::synthesizerError;
        return nullptr;
    }
    fluid_settings_t* settings = synthesizer->settings;
    fluid_settings_setint(settings, "synth.midi-channels", 16);
    synthesizer->synth = new_fluid_synth(settings);
    if (synthesizer->synth == nullptr) {
        status = mac::synthesizerError;
        return nullptr;
    }
    const std::string bank = soundBank.empty() ? std::string(defaultSoundBank) : soundBank;
    // The header check is cheap; the full load reads megabytes of samples and is done only where it can sound.
    if (!fluid_is_soundfont(bank.c_str())) {
        status = mac::soundBankError;
        return nullptr;
    }
    if (!wavFile.empty()) {
        // The file driver starts rendering at once, so the bank is in place before it: the file begins with sound.
        if (fluid_synth_sfload(synthesizer->synth, bank.c_str(), 1) == FLUID_FAILED) {
            status = mac::soundBankError;
            return nullptr;
        }
        fluid_settings_setstr(settings, "audio.driver", "file");
        fluid_settings_setstr(settings, "audio.file.name", wavFile.c_str());
        fluid_settings_setstr(settings, "audio.file.type", "wav");
        fluid_settings_setstr(settings, "audio.file.format", "s16");
        synthesizer->driver = new_fluid_audio_driver(settings, synthesizer->synth);
    } else {
        // Without a sound device every preview would otherwise load the whole bank (on worker threads that spin
        // beside the editor) only to fail here; the device is opened first so that its absence costs nothing.
        for (const char* name : {"pulseaudio", "pipewire", "alsa"}) {
            if (fluid_settings_setstr(settings, "audio.driver", name) == FLUID_FAILED)
                continue;
            synthesizer->driver = new_fluid_audio_driver(settings, synthesizer->synth);
            if (synthesizer->driver != nullptr)
                break;
        }
        if (synthesizer->driver != nullptr && fluid_synth_sfload(synthesizer->synth, bank.c_str(), 1) == FLUID_FAILED) {
            status = mac::soundBankError;
            return nullptr;
        }
    }
    if (synthesizer->driver == nullptr) {
        status = mac::audioOutputError;
        return nullptr;
    }
    status = 0;
    return synthesizer;
}

}
