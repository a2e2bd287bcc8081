#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the seed corpora of the LV2 atom fuzz targets, spelling atoms with
the URIDs that FuzzUrids.h hands out first (in the order of k_aszUris).

    fuzz/lv2/make_corpus.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SEQUENCE, OBJECT, VECTOR, FLOAT, STRING, REQUEST, FRAMES, FRAMES_KEY, PATCH_KEY = range(1, 10)


def padded(data):
    return data + b"\0" * (-len(data) % 8)


def atom(atom_type, body):
    return struct.pack("<II", len(body), atom_type) + body


def obj(otype, properties=b""):
    return atom(OBJECT, struct.pack("<II", 0, otype) + properties)


def prop(key, value):
    return padded(struct.pack("<II", key, 0) + value)


def float_vector(values, child_size=4, child_type=FLOAT):
    return atom(VECTOR, struct.pack("<II", child_size, child_type) + struct.pack("<%df" % len(values), *values))


def frames(pairs):
    return obj(FRAMES, prop(FRAMES_KEY, float_vector([v for pair in pairs for v in pair])))


def event(body, time=0):
    return padded(struct.pack("<q", time) + body)


def requests(frames_capacity, block, events, sequence_tail=b""):
    """The requests target's input: the frames buffer's size, the block length, the sequence body."""
    return struct.pack("<HHII", frames_capacity, block, 0, 0) + b"".join(events) + sequence_tail


def write(target, name, data):
    folder = os.path.join(HERE, "..", "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


PAIRS = [(0.5, 0.25), (-0.5, -0.125), (0.0, 1.0), (0.75, 0.5)]

write("fuzz_lv2_requests", "request", requests(32832, 512, [event(obj(REQUEST))]))
write("fuzz_lv2_requests", "request_among_others",
      requests(200, 300, [event(obj(FRAMES)), event(atom(FLOAT, struct.pack("<f", 1.0)), 10), event(obj(REQUEST), 20)]))
write("fuzz_lv2_requests", "request_small_buffer", requests(71, 64, [event(obj(REQUEST))]))
write("fuzz_lv2_requests", "event_past_the_end", requests(32832, 128, [struct.pack("<qII", 0, 4096, OBJECT)]))

write("fuzz_lv2_frames", "four_frames", frames(PAIRS))
write("fuzz_lv2_frames", "other_property_first",
      obj(FRAMES, prop(PATCH_KEY, atom(FLOAT, struct.pack("<f", 2.0))) + prop(FRAMES_KEY, float_vector([0.5, 0.5]))))
write("fuzz_lv2_frames", "odd_float_count", obj(FRAMES, prop(FRAMES_KEY, float_vector([0.5, 0.25, 0.125]))))
write("fuzz_lv2_frames", "vector_of_ints", obj(FRAMES, prop(FRAMES_KEY, float_vector([1.0, 2.0], child_type=STRING))))
