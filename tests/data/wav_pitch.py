#!/usr/bin/python3
"""Reads a 16-bit WAV file and prints how long it sounds (seconds between the first and the last 20 ms window
louder than a tenth of the loudest one) and the MIDI key, between 36 and 96, that the sound is pitched at.
The key is judged over the whole sounding span, not a moment of it, by its fundamental: the key whose harmonic
series explains the peaks of the spectrum. The loudest frequency alone does not say it: a plucked or overdriven
string can sound an upper partial (the third, a twelfth above) louder than its fundamental, more so in some
SoundFonts than in others.
Uses only the standard library, so that it owes nothing to the program that made the file."""
import math
import struct
import sys
import wave


def key_power(piece, key, rate):
    """The power of one key's frequency in the piece, summed over blocks of 0.1 s so that a long piece is not one
    narrow band."""
    frequency = 440.0 * 2 ** ((key - 69) / 12)
    coefficient = 2 * math.cos(2 * math.pi * frequency / rate)
    block = rate // 10
    total = 0.0
    for start in range(0, max(1, len(piece) - block + 1), block):
        s1 = s2 = 0.0
        for x in piece[start:start + block]:
            s0 = x + coefficient * s1 - s2
            s2, s1 = s1, s0
        total += s1 * s1 + s2 * s2 - coefficient * s1 * s2
    return total


def fundamental(power):
    """The key whose harmonic series explains the spectrum: of the spectrum's peaks (keys at a twentieth of the
    strongest one's power or more, louder than both neighbours), the share of power that lies on the key's first
    eight partials, within a third of a semitone. The highest key that explains nearly as much as the best one is
    taken: a key an octave lower explains the same peaks, and the strongest peak alone can be an upper partial, which
    some instruments sound louder than the fundamental."""
    keys = range(36, 109)
    loudest = max(power[key] for key in keys)
    peaks = [key for key in keys
             if power[key] >= loudest / 20 and power[key] >= power[key - 1] and power[key] >= power[key + 1]]

    def explained(candidate):
        total = 0.0
        for peak in peaks:
            ratio = 2 ** ((peak - candidate) / 12)
            partial = round(ratio)
            if 1 <= partial <= 8 and abs(12 * math.log2(ratio / partial)) < 0.34:
                total += power[peak]
        return total

    scores = {key: explained(key) for key in range(36, 97)}
    best = max(scores.values())
    return max(key for key, score in scores.items() if score >= 0.95 * best)


def main(path):
    with wave.open(path, "rb") as wav:
        rate = wav.getframerate()
        channels = wav.getnchannels()
        if wav.getsampwidth() != 2:
            raise SystemExit("not 16-bit")
        frames = wav.readframes(wav.getnframes())
    samples = struct.unpack("<%dh" % (len(frames) // 2), frames)
    mono = [sum(samples[i:i + channels]) / channels for i in range(0, len(samples) - channels + 1, channels)]
    window = rate // 50
    levels = []
    for start in range(0, len(mono) - window + 1, window):
        chunk = mono[start:start + window]
        levels.append(math.sqrt(sum(x * x for x in chunk) / window))
    if not levels or max(levels) == 0:
        print("0 -1")
        return
    loudest = max(levels)
    loud = [i for i, level in enumerate(levels) if level > loudest / 10]
    sounding = (loud[-1] - loud[0] + 1) * window / rate
    piece = mono[loud[0] * window:(loud[-1] + 1) * window]
    power = {key: key_power(piece, key, rate) for key in range(35, 110)}
    print("%.3f %d" % (sounding, fundamental(power)))


if __name__ == "__main__":
    main(sys.argv[1])
