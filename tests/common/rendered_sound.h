#pragma once
// Renders a MIDI file to sound with the fluidsynth command and a General MIDI SoundFont, and measures how loud the
// result is: a check that an exported file makes sound in a synthesizer that owes nothing to our code.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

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
    QProcess fluidsynth;
    fluidsynth.start(QStringLiteral("fluidsynth"), {QStringLiteral("-ni"), QStringLiteral("-q"), QStringLiteral("-F"), wavPath,
                                                    QStringLiteral("-r"), QStringLiteral("22050"), generalMidiSoundFont(),
                                                    midiPath});
    return fluidsynth.waitForFinished(120000) && fluidsynth.exitStatus() == QProcess::NormalExit &&
           fluidsynth.exitCode() == 0 && QFile::exists(wavPath);
}

// The root mean square of the 16-bit samples of a WAV file, 0..1; none when the file is no such WAV.
inline std::optional<double> wavLoudness(const QString& wavPath)
{
    QFile file(wavPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    const auto le32 = [&](qsizetype at) {
        std::uint32_t value = 0;
        std::memcpy(&value, bytes.constData() + at, 4);
        return value;
    };
    int bits = 0;
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = qsizetype(le32(at + 4));
        const qsizetype body = at + 8;
        if (body + size > bytes.size())
            return std::nullopt;
        if (id == "fmt " && size >= 16) {
            std::uint16_t sampleBits = 0;
            std::memcpy(&sampleBits, bytes.constData() + body + 14, 2);
            bits = sampleBits;
        } else if (id == "data") {
            if (bits != 16 || size < 2)
                return std::nullopt;
            double sum = 0.0;
            const qsizetype count = size / 2;
            for (qsizetype i = 0; i < count; ++i) {
                std::int16_t sample = 0;
                std::memcpy(&sample, bytes.constData() + body + 2 * i, 2);
                sum += double(sample) * double(sample);
            }
            return std::sqrt(sum / double(count)) / 32768.0;
        }
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

}
