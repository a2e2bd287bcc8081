#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the seed corpus of fuzz_host_calls: host sessions in the byte
encoding that FuzzHostCalls.cpp reads (one mode byte, then operations).

    fuzz/host/make_corpus.py [output folder, default: fuzz/corpus/fuzz_host_calls]
"""
import os
import struct
import sys

# Must list the opcodes in the order of k_anOpcodes in FuzzHostCalls.cpp.
OPCODES = [0, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 19, 22, 23, 24, 26, 27, 29, 33, 34, 35,
           44, 45, 47, 48, 49, 51, 52, 56, 58, 59, 60, 61, 71, 72, 1, 9, 16, 17, 18, 20, 21, 25, 28,
           30, 31, 32, 36, 37, 38, 39, 40, 41, 42, 43, 46, 50, 53, 54, 55, 57, 62, 63, 64, 65, 66,
           67, 68, 69, 70, 73, 74, 75, 76, 77, 78]
RATES = 24          # entries in k_afRates
BLOCK_SIZES = 19    # entries in k_anBlockSizes
# Value kinds of _ParamValue: 0..15 special values, then a fraction table.
V_ZERO, V_ONE, V_HALF, V_THIRD, V_TWO_THIRDS, V_NAN, V_INF = 0, 1, 2, 3, 4, 6, 7
# Host indices.
P_BAND_1K, P_INPUT, P_SCALE, P_LOWCUT, P_HQ, P_OVERSAMPLING, P_BYPASS = 18, 32, 33, 34, 35, 36, 37
# Signals of _Process; add NONFINITE to spike the block.
SILENCE, SINE, NOISE, DC, IMPULSE, DENORMAL, SQUARE, FULL = range(8)
NONFINITE = 0x08


class Session:
    def __init__(self, mode=0):
        self.b = bytearray([mode])

    def dispatch(self, opcode, index=0, value=0, opt=0.0, extra=b""):
        self.b += bytes([0, OPCODES.index(opcode)])
        self.b += struct.pack("<iqf", index, value, opt) + extra
        return self

    def text_call(self, opcode, text, index=0):
        return self.dispatch(opcode, index, 0, 0.0, bytes([len(text)]) + text)

    def set_param(self, index, kind):
        self.b += bytes([1, index, kind]) + struct.pack("<f", 0.0)
        return self

    def get_param(self, index):
        self.b += bytes([2, index])
        return self

    def process(self, frames, signal=SINE, flags=1, seed=123, level=0.5):
        self.b += struct.pack("<BHBBIf", 3, frames, signal, flags, seed, level)
        return self

    def rate(self, select):
        self.b += struct.pack("<BBf", 4, select, 0.0)
        return self

    def block_size(self, select, raw=0):
        self.b += struct.pack("<BBq", 5, select, raw)
        return self

    def chunk_get(self, preset=0):
        self.b += bytes([6, 0, preset])
        return self

    def chunk_replay(self, preset=0):
        self.b += bytes([6, 2, preset])
        return self

    def chunk_mutated(self, changes, preset=0):
        self.b += bytes([6, 3, preset, len(changes)])
        for at, byte in changes:
            self.b += struct.pack("<HB", at, byte)
        return self

    def chunk_bytes(self, data, preset=0):
        self.b += bytes([6, 1, preset]) + struct.pack("<H", len(data)) + data
        return self

    def chunk_textual(self, tail, preset=0):
        self.b += bytes([6, 4, preset]) + struct.pack("<H", len(tail)) + tail
        return self

    def editor_open(self, window):
        self.b += bytes([7, 0]) + struct.pack("<Q", window)
        return self

    def editor(self, sub):  # 1 idle, 2 close, 3 rect
        self.b += bytes([7, sub])
        return self

    def prepare(self):
        return self.rate(0).block_size(0).dispatch(12, value=1)


def seeds():
    s = {}
    s["session_default"] = (Session().prepare().process(512).set_param(P_BAND_1K, V_ONE).process(512)
                            .process(512).chunk_get().chunk_replay().dispatch(12, value=0)
                            .dispatch(12, value=1).process(512).dispatch(1))

    recovery = Session().prepare().set_param(P_LOWCUT, V_ONE).set_param(P_BAND_1K, V_ONE)
    for oversampling in (V_ZERO, V_THIRD, V_TWO_THIRDS, V_ONE):
        for hq in (V_ZERO, V_ONE):
            recovery.set_param(P_OVERSAMPLING, oversampling).set_param(P_HQ, hq)
            recovery.process(512).process(512, SINE | NONFINITE, seed=0x20000007).process(512)
    s["nonfinite_recovery"] = recovery

    s["before_announcement"] = (Session().process(16384, NOISE).process(0).process(100, NOISE, flags=0)
                                .block_size(8).process(64).block_size(9).process(64).block_size(11)
                                .process(300).block_size(12).process(300).block_size(17).process(2000))

    rates = Session().block_size(0).dispatch(12, value=1).set_param(P_LOWCUT, V_ONE)
    for select in range(RATES):
        rates.rate(select).process(256, NOISE).set_param(P_OVERSAMPLING, V_ONE).process(256, SINE)
        rates.set_param(P_OVERSAMPLING, V_ZERO)
    s["sample_rates"] = rates

    sizes = Session().rate(0)
    for select in range(BLOCK_SIZES):
        sizes.block_size(select).process(700, NOISE, flags=select & 1)
    s["block_sizes"] = sizes

    s["editor_without_display"] = (Session(0x80).prepare().editor(3).editor_open(0x4200001).editor(1)
                                   .set_param(P_BAND_1K, V_TWO_THIRDS).editor(1).process(256)
                                   .editor(2).editor_open(0).editor(3).editor(2).editor(2).editor(1))

    texts = Session()
    for opcode in (5, 6, 7, 8, 29, 45, 47, 48, 33, 34, 56):
        for index in (0, 35, 36, 37, 38, -1):
            texts.dispatch(opcode, index=index)
    texts.text_call(4, b"A program name longer than twenty-four").dispatch(5)
    texts.text_call(51, b"receiveVstMidiEvent").text_call(27, b"0.5", index=3)
    s["texts"] = texts

    s["chunks"] = (Session().set_param(P_SCALE, V_ONE).chunk_get(1).chunk_replay(1)
                   .chunk_mutated([(300, ord("9")), (12, 0)]).chunk_get()
                   .chunk_textual(b"<plugin_id>1298610040</plugin_id>\r\n<param tag=\"37\">3</param>")
                   .chunk_bytes(b"\x01\x00\x00\x00" + b"\x00" * 128).process(256))

    specials = Session().prepare()
    for kind in range(16):
        for index in (0, P_INPUT, P_SCALE, P_OVERSAMPLING, P_BYPASS):
            specials.set_param(index, kind)
        specials.process(256, NOISE).get_param(P_OVERSAMPLING)
    s["parameter_values"] = specials

    s["host_flush_to_zero"] = (Session(2).prepare().set_param(P_BAND_1K, V_ONE).process(512, IMPULSE)
                               .process(512, DENORMAL).process(512, SILENCE).chunk_get())
    s["host_rounding_down"] = Session(5).prepare().set_param(P_OVERSAMPLING, V_ONE).process(1024, NOISE)

    every = Session().prepare()
    for opcode in OPCODES:
        if opcode not in (1, 4, 27, 51, 24):
            every.dispatch(opcode, index=1, value=1, opt=1.0)
    s["every_opcode"] = every.process(128).dispatch(1).process(128)

    s["bypass_glide_with_spikes"] = (Session().prepare().set_param(P_BYPASS, V_ONE).process(512)
                                     .process(512, FULL | NONFINITE, flags=0x09, seed=0x10000003)
                                     .set_param(P_BYPASS, V_ZERO).process(512).process(512))
    return s


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "corpus", "fuzz_host_calls")
    os.makedirs(out, exist_ok=True)
    for name, session in seeds().items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(session.b)


if __name__ == "__main__":
    main()
