#!/usr/bin/python3
"""Reads a 16-bit WAV file and prints how long it sounds (seconds between the first and the last 20 ms window
louder than a tenth of the loudest one) and the MIDI key, between 36 and 96, that the sound is pitched at.
The key is judged over the whole sounding span, not a moment of it: an attack can be brighter in an upper partial
(the third, a twelfth above) than in its fundamental, and how much of the attack a short window catches depends on
how the note was timed. A key scores its own power plus that of its octave, the second partial, so the fundamental
of a note outweighs the lone third partial.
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
    power = {key: key_power(piece, key, rate) for key in range(36, 109)}
    best_key = max(range(36, 97), key=lambda key: power[key] + power[key + 12])
    print("%.3f %d" % (sounding, best_key))


if __name__ == "__main__":
    main(sys.argv[1])
