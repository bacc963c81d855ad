#!/usr/bin/env python3
"""Writes completed.wav, the short two-note chime Brontelix plays when a search ends.

Standard library only. The output is deterministic: running this script again
produces the same file byte for byte.

    python3 make_chime.py [OUTPUT]     (default: completed.wav next to this script)
"""
import math
import os
import struct
import sys
import wave

RATE = 44100          # samples per second
LENGTH = 0.50         # seconds
PEAK = 0.55           # loudest sample as a fraction of full scale
ATTACK = 0.008        # seconds of soft raised-cosine onset per note
FADE_OUT = 0.060      # seconds of final fade so the file ends on silence

# (start time s, frequency Hz, loudness, decay time constant s)
NOTES = [
    (0.000, 783.99, 0.85, 0.11),   # G5
    (0.120, 1046.50, 1.00, 0.15),  # C6, a fourth above: "done"
]
# harmonic number, relative loudness, how much faster it fades
PARTIALS = [(1, 1.00, 1.0), (2, 0.22, 2.0), (3, 0.06, 3.0)]


def note_sample(t, freq, loud, tau):
    if t < 0.0:
        return 0.0
    env = math.exp(-t / tau)
    if t < ATTACK:
        env *= 0.5 - 0.5 * math.cos(math.pi * t / ATTACK)
    value = 0.0
    for harmonic, weight, speed in PARTIALS:
        value += weight * math.exp(-t * (speed - 1.0) / tau) * math.sin(2.0 * math.pi * freq * harmonic * t)
    return loud * env * value


def render():
    count = int(round(RATE * LENGTH))
    raw = []
    for i in range(count):
        t = i / RATE
        v = sum(note_sample(t - start, f, loud, tau) for start, f, loud, tau in NOTES)
        remaining = (count - 1 - i) / RATE
        if remaining < FADE_OUT:
            v *= 0.5 - 0.5 * math.cos(math.pi * remaining / FADE_OUT)
        raw.append(v)
    top = max(abs(v) for v in raw)
    scale = PEAK * 32767.0 / top
    return [max(-32768, min(32767, int(round(v * scale)))) for v in raw]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "completed.wav")
    samples = render()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(struct.pack("<%dh" % len(samples), *samples))


if __name__ == "__main__":
    main()
