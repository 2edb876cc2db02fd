#!/usr/bin/python3
"""Reads a 16-bit WAV file and prints how long it sounds (seconds between the first and the last 20 ms window
louder than a tenth of the loudest one) and the MIDI key, between 36 and 96, strongest in its loudest half second.
Uses only the standard library, so that it owes nothing to the program that made the file."""
import math
import struct
import sys
import wave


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
    peak = levels.index(loudest)
    start = peak * window
    piece = mono[start:start + rate // 2]
    best_key, best_power = -1, -1.0
    for key in range(36, 97):
        frequency = 440.0 * 2 ** ((key - 69) / 12)
        coefficient = 2 * math.cos(2 * math.pi * frequency / rate)
        s1 = s2 = 0.0
        for x in piece:
            s0 = x + coefficient * s1 - s2
            s2, s1 = s1, s0
        power = s1 * s1 + s2 * s2 - coefficient * s1 * s2
        if power > best_power:
            best_key, best_power = key, power
    print("%.3f %d" % (sounding, best_key))


if __name__ == "__main__":
    main(sys.argv[1])
