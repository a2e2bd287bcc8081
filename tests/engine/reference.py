# SPDX-License-Identifier: GPL-3.0-or-later
"""Independent reference values for the engine tests, computed with SciPy.

butter ORDER RATE CORNER F...        magnitude of signal.butter's SOS design at each F
peak RATE F0 DB Q F...               magnitude of the Audio EQ Cookbook peaking section at each F
oversampling ORDER FACTOR RATE [peak:F0:DB:Q] F...
                                     gain of zero-stuffing, low-pass, (an optional peaking
                                     section at the oversampled rate), low-pass and decimation
                                     for a tone at F (0 gives the gain for a constant)
"""
import sys

import numpy as np
from scipy import signal


def butter_sos(order, rate, corner):
    return signal.butter(order, corner / (rate / 2.0), output="sos")


def response(sos, rate, freqs):
    _, h = signal.sosfreqz(sos, worN=np.asarray(freqs, dtype=float), fs=rate)
    return h


def peaking(f0, db, q, rate, freqs):
    """Audio EQ Cookbook peaking section."""
    w0 = 2.0 * np.pi * f0 / rate
    a = 10.0 ** (db / 40.0)
    alpha = np.sin(w0) / (2.0 * q)
    b = [1.0 + alpha * a, -2.0 * np.cos(w0), 1.0 - alpha * a]
    den = [1.0 + alpha / a, -2.0 * np.cos(w0), 1.0 - alpha / a]
    _, h = signal.freqz(b, den, worN=np.asarray(freqs, dtype=float), fs=rate)
    return h


def main(argv):
    kind = argv[1]
    if kind == "butter":
        order, rate, corner = int(argv[2]), float(argv[3]), float(argv[4])
        freqs = [float(f) for f in argv[5:]]
        for h in response(butter_sos(order, rate, corner), rate, freqs):
            print(repr(abs(h)))
    elif kind == "peak":
        rate, f0, db, q = (float(x) for x in argv[2:6])
        for h in peaking(f0, db, q, rate, [float(f) for f in argv[6:]]):
            print(repr(abs(h)))
    elif kind == "oversampling":
        order, factor, rate = int(argv[2]), int(argv[3]), float(argv[4])
        args = argv[5:]
        band = None
        if args and args[0].startswith("peak:"):
            band = [float(x) for x in args[0].split(":")[1:]]
            args = args[1:]
        corner = rate * (0.99 if order == 32 else 0.9) * 0.5
        sos = butter_sos(order, factor * rate, corner)
        for f in (float(x) for x in args):
            # A tone at f, zero-stuffed, shows at f + k * rate for every k; the
            # filters weigh each image and decimation folds them back.
            images = [f + k * rate for k in range(factor)]
            h = response(sos, factor * rate, images)
            h = h * h
            if band:
                h = h * peaking(band[0], band[1], band[2], factor * rate, images)
            print(repr(abs(np.sum(h))))
    else:
        raise SystemExit("unknown request " + kind)


if __name__ == "__main__":
    main(sys.argv)
