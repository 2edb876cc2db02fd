#include "playback/mac/fluid_synthesizer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <chrono>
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

// What the synthesizer plays, written into a WAV file on the caller's thread: before each message the file is
// brought up to the moment the message was due (when its sender says, else when it arrives), and at the close up to
// the close. FluidSynth's own file driver renders on a timer thread that a busy machine leaves behind the messages,
// and drops at the close what it has not rendered yet; and a player's thread that wakes late would send a note late.
// Either way a note's place and length in the file would follow how threads were scheduled, not the music.
class TimedFileRenderer {
public:
    TimedFileRenderer(fluid_settings_t* settings, fluid_synth_t* synth)
        : renderer(new_fluid_file_renderer(synth))
    {
        double rate = 44100.0;
        fluid_settings_getnum(settings, "synth.sample-rate", &rate);
        int period = 64;
        fluid_settings_getint(settings, "audio.period-size", &period);
        sampleRate = rate > 0.0 ? rate : 44100.0;
        periodFrames = std::max(1, period);
        opened = std::chrono::steady_clock::now();
    }
    ~TimedFileRenderer()
    {
        if (renderer != nullptr)
            delete_fluid_file_renderer(renderer);
    }
    TimedFileRenderer(const TimedFileRenderer&) = delete;
    TimedFileRenderer& operator=(const TimedFileRenderer&) = delete;

    bool valid() const { return renderer != nullptr; }

    // Renders every whole period from the opening up to the instant (never past now); nothing when the file is
    // already there.
    void catchUp(std::chrono::steady_clock::time_point until = std::chrono::steady_clock::now())
    {
        if (renderer == nullptr)
            return;
        const std::lock_guard<std::mutex> lock(mutex);
        until = std::min(until, std::chrono::steady_clock::now());
        const double elapsed = std::chrono::duration<double>(until - opened).count();
        const auto due = static_cast<std::int64_t>(elapsed * sampleRate);
        while (renderedFrames + periodFrames <= due) {
            if (fluid_file_renderer_process_block(renderer) != FLUID_OK)
                return;
            renderedFrames += periodFrames;
        }
    }

private:
    fluid_file_renderer_t* renderer = nullptr;
    double sampleRate = 44100.0;
    std::int64_t periodFrames = 64;
    std::int64_t renderedFrames = 0;
    std::chrono::steady_clock::time_point opened;
    std::mutex mutex;
};

class Synthesizer final : public mac::OutputSink {
public:
    Synthesizer() = default;
    Synthesizer(const Synthesizer&) = delete;
    Synthesizer& operator=(const Synthesizer&) = delete;

    ~Synthesizer() override
    {
        // The driver renders from the synthesizer on its own thread, so it goes first; the file takes what
        // sounded until now.
        if (driver != nullptr)
            delete_fluid_audio_driver(driver);
        if (file != nullptr) {
            file->catchUp();
            file.reset();
        }
        if (synth != nullptr)
            delete_fluid_synth(synth);
        if (settings != nullptr)
            delete_fluid_settings(settings);
    }

    std::int32_t send(std::uint32_t message) override
    {
        if (file != nullptr)
            file->catchUp();
        play(message);
        return 0;
    }

    std::int32_t sendDue(std::uint32_t message, std::chrono::steady_clock::time_point due) override
    {
        if (file != nullptr)
            file->catchUp(due);
        play(message);
        return 0;
    }

    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_audio_driver_t* driver = nullptr;
    std::unique_ptr<TimedFileRenderer> file;

private:
    void play(std::uint32_t message)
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
    }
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
        // The renderer writes from the first message on, so the bank is loaded first: the file begins with sound.
        if (fluid_synth_sfload(synthesizer->synth, bank.c_str(), 1) == FLUID_FAILED) {
            status = mac::soundBankError;
            return nullptr;
        }
        fluid_settings_setstr(settings, "audio.file.name", wavFile.c_str());
        fluid_settings_setstr(settings, "audio.file.type", "wav");
        fluid_settings_setstr(settings, "audio.file.format", "s16");
        synthesizer->file = std::make_unique<TimedFileRenderer>(settings, synthesizer->synth);
        if (!synthesizer->file->valid()) {
            status = mac::audioOutputError;
            return nullptr;
        }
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
        if (synthesizer->driver == nullptr) {
            status = mac::audioOutputError;
            return nullptr;
        }
        if (fluid_synth_sfload(synthesizer->synth, bank.c_str(), 1) == FLUID_FAILED) {
            status = mac::soundBankError;
            return nullptr;
        }
    }
    status = 0;
    return synthesizer;
}

}
