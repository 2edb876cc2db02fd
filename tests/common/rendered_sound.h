#pragma once
// Renders a MIDI file to sound with the fluidsynth command and a General MIDI SoundFont, and measures how loud the
// result is: a check that an exported file makes sound in a synthesizer that owes nothing to our code.
#include "tests/common/child_program.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace tesk::testing {

inline QString generalMidiSoundFont()
{
    for (const char* path : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"})
        if (QFile::exists(QString::fromLatin1(path)))
            return QString::fromLatin1(path);
    return {};
}

// Renders offline to a WAV file; false when fluidsynth fails.
inline bool renderWithFluidSynth(const QString& midiPath, const QString& wavPath)
{
    const ChildRun fluidsynth = runChildProgram(
        QStringLiteral("fluidsynth"),
        {QStringLiteral("-ni"), QStringLiteral("-q"), QStringLiteral("-F"), wavPath, QStringLiteral("-r"),
         QStringLiteral("22050"), generalMidiSoundFont(), midiPath},
        120000);
    return fluidsynth.succeeded() && QFile::exists(wavPath);
}

// The format and the sample bytes of a WAV file's "fmt " and "data" chunks; none when the bytes are no WAV.
struct WavData {
    int rate = 0;
    int channels = 0;
    int bits = 0;
    qsizetype data = 0; // offset of the samples
    qsizetype size = 0; // their length in bytes
};

inline std::optional<WavData> wavData(const QByteArray& bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    const auto le32 = [&](qsizetype at) {
        std::uint32_t value = 0;
        std::memcpy(&value, bytes.constData() + at, 4);
        return value;
    };
    WavData wav;
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = qsizetype(le32(at + 4));
        const qsizetype body = at + 8;
        if (body + size > bytes.size())
            return std::nullopt;
        if (id == "fmt " && size >= 16) {
            std::uint16_t channels = 0;
            std::uint16_t bits = 0;
            std::memcpy(&channels, bytes.constData() + body + 2, 2);
            std::memcpy(&bits, bytes.constData() + body + 14, 2);
            wav.channels = channels;
            wav.rate = int(le32(body + 4));
            wav.bits = bits;
        } else if (id == "data") {
            wav.data = body;
            wav.size = size;
            return wav;
        }
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

inline double wavSample(const QByteArray& bytes, qsizetype at)
{
    std::int16_t sample = 0;
    std::memcpy(&sample, bytes.constData() + at, 2);
    return sample / 32768.0;
}

// The root mean square of the 16-bit samples of a WAV file, 0..1; none when the file is no such WAV.
inline std::optional<double> wavLoudness(const QString& wavPath)
{
    QFile file(wavPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    const std::optional<WavData> wav = wavData(bytes);
    if (!wav || wav->bits != 16 || wav->size < 2)
        return std::nullopt;
    double sum = 0.0;
    const qsizetype count = wav->size / 2;
    for (qsizetype i = 0; i < count; ++i) {
        const double sample = wavSample(bytes, wav->data + 2 * i);
        sum += sample * sample;
    }
    return std::sqrt(sum / double(count));
}

// The samples of a 16-bit WAV file, each channel apart, with its sample rate; none when the file is no such WAV.
// Pitch is measured on the channels apart: a SoundFont may spread a note across them out of phase, so that their
// mix cancels it in part (FluidR3_GM's piano C5 falls to two fifths of its level in either channel) and the note
// before it, still dying away, sounds louder there.
struct WavSound {
    int rate = 0;
    std::vector<std::vector<float>> channels;

    std::size_t frames() const { return channels.empty() ? 0 : channels.front().size(); }

    // The channels mixed at a frame, as a listener on one speaker hears them.
    double mixed(std::size_t frame) const
    {
        double sum = 0;
        for (const std::vector<float>& channel : channels)
            sum += channel.at(frame);
        return channels.empty() ? 0.0 : sum / double(channels.size());
    }
};

inline std::optional<WavSound> wavSound(const QString& wavPath)
{
    QFile file(wavPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    const std::optional<WavData> wav = wavData(bytes);
    if (!wav || wav->bits != 16 || wav->channels < 1 || wav->rate <= 0)
        return std::nullopt;
    WavSound sound;
    sound.rate = wav->rate;
    const qsizetype frames = wav->size / (2 * wav->channels);
    sound.channels.assign(std::size_t(wav->channels), {});
    for (std::size_t channel = 0; channel < sound.channels.size(); ++channel) {
        std::vector<float>& samples = sound.channels[channel];
        samples.reserve(std::size_t(frames));
        for (qsizetype frame = 0; frame < frames; ++frame)
            samples.push_back(float(wavSample(bytes, wav->data + 2 * (frame * wav->channels + qsizetype(channel)))));
    }
    return sound;
}

// The fundamental frequency of frames [first, first + count) by autocorrelation, between 60 and 1,000 Hz: the
// shortest lag that correlates nearly as well as the best one, so an octave below is not taken for the note. The
// correlations of the channels are added, not the channels themselves: the louder channel counts most, and a note
// the channels carry in opposite phase adds up instead of cancelling.
inline double fundamentalFrequency(const WavSound& sound, std::size_t first, std::size_t count)
{
    const std::size_t lowest = std::size_t(sound.rate / 1000);
    const std::size_t highest = std::size_t(sound.rate / 60);
    if (first + count + highest > sound.frames())
        return 0;
    std::vector<double> correlation(highest + 1, 0.0);
    double best = 0;
    for (std::size_t lag = lowest; lag <= highest; ++lag) {
        double sum = 0;
        for (const std::vector<float>& samples : sound.channels)
            for (std::size_t i = 0; i < count; ++i)
                sum += double(samples[first + i]) * double(samples[first + i + lag]);
        correlation[lag] = sum;
        best = std::max(best, sum);
    }
    for (std::size_t lag = lowest + 1; lag < highest; ++lag)
        if (correlation[lag] >= 0.9 * best && correlation[lag] >= correlation[lag - 1]
            && correlation[lag] >= correlation[lag + 1])
            return double(sound.rate) / double(lag);
    return 0;
}

// The first frame at which the sound rises above silence (1 % of full scale) in any channel; none when it never does.
inline std::optional<std::size_t> soundOnset(const WavSound& sound)
{
    for (std::size_t i = 0; i < sound.frames(); ++i)
        for (const std::vector<float>& samples : sound.channels)
            if (std::abs(samples[i]) >= 0.01f)
                return i;
    return std::nullopt;
}

// The pitch of frames [first, first + count) as a MIDI key, fractional between keys; none when no fundamental
// frequency was found there.
inline std::optional<double> soundKey(const WavSound& sound, std::size_t first, std::size_t count)
{
    const double frequency = fundamentalFrequency(sound, first, count);
    if (frequency <= 0)
        return std::nullopt;
    return 69 + 12 * std::log2(frequency / 440.0);
}

}
