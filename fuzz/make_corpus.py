#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the seed corpora of the fuzz targets: a few valid inputs each."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OWN_ID = 0x4D673778  # "Mg7x"
OTHER_ID = 0x41626364  # "Abcd"


def text_patch(values, preset=False):
    lines = [
        "<patch_format>textual</patch_format>",
        "<patch_version>1</patch_version>",
        "<app_title>Mavix Graviq</app_title>",
        "<app_version>1.0.0.0</app_version>",
        "<plugin_id>%d</plugin_id>" % OWN_ID,
        "<patch_name>Mavix Graviq %s</patch_name>" % ("Patch" if preset else "State"),
    ]
    lines += ['<param tag="%d" >%.3f</param>' % (tag, value) for tag, value in values]
    return "".join(line + "\r\n" for line in lines).encode()


def new_instance_values():
    tags = list(range(2, 37)) + [38, 37, 39]
    return [(tag, 0.5 if tag <= 34 else 0.0) for tag in tags]


def record(entries, name="Warm Mix", trailing=0):
    units = [ord(c) for c in name][:32]
    units += [0] * (32 - len(units))
    data = struct.pack("<i", 1) + struct.pack("<32I", *units) + struct.pack("<if", -1, 0.0)
    data += b"".join(struct.pack("<if", tag, value) for tag, value in entries)
    return data + b"\xee" * trailing


def fxp(plugin_id, chunk):
    header = b"CcnK" + struct.pack(">I", len(chunk) + 52) + b"FPCh" + struct.pack(">IiII", 1, plugin_id, 1, 1)
    header += b"Preset".ljust(28, b"\0") + struct.pack(">I", len(chunk))
    return header + chunk


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


edited = [(5, 0.25), (20, 0.875), (37, 2.0), (39, 1.0)]
write("fuzz_chunk_set", "new_state.txt", text_patch(new_instance_values()) + b"\0")
write("fuzz_chunk_set", "edited_preset.txt", text_patch(edited, preset=True))
write("fuzz_chunk_set", "record_5_5_99.bin", record([(5, 0.25), (5, 0.8), (99, 0.5)]))
write("fuzz_chunk_set", "record_151.bin", record([(37, 3.0)], name="Trailing", trailing=3))

write("fuzz_fxp2txp", "own.fxp", fxp(OWN_ID, record([(5, 0.25), (37, 2.0)])))
write("fuzz_fxp2txp", "other.fxp", fxp(OTHER_ID, record([(2, 1.0)])))
write("fuzz_fxp2txp", "one_entry.fxp", fxp(OWN_ID, record([(39, 1.0)], name="\u00e9t\u00e9")))

write("fuzz_txp_apply", "new_state.txt", text_patch(new_instance_values()))
write("fuzz_txp_apply", "edited_preset.txt", text_patch(edited, preset=True))
write("fuzz_txp_apply", "minimal.txt",
      b'<plugin_id>1298610040</plugin_id>\r\n<param tag="7" >0.125</param>\r\n<param tag="-3" >1</param>')


def riff_chunk(chunk_id, body):
    return chunk_id + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")


def wav(chunks):
    fmt = riff_chunk(b"fmt ", struct.pack("<HHIIHH", 1, 2, 44100, 176400, 4, 16))
    body = b"WAVE" + fmt + b"".join(chunks) + riff_chunk(b"data", b"\0" * 16)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def cue_text(kind, cue, text):
    return riff_chunk(kind, struct.pack("<I", cue) + text + b"\0")


def flac(blocks):
    streaminfo = bytes(34)
    data = b"fLaC" + bytes([0]) + len(streaminfo).to_bytes(3, "big") + streaminfo
    for i, (kind, body) in enumerate(blocks):
        data += bytes([kind | (0x80 if i == len(blocks) - 1 else 0)]) + len(body).to_bytes(3, "big") + body
    return data + b"\xff\xf8"


def vorbis_comments(comments):
    vendor = b"reference libFLAC"
    body = struct.pack("<I", len(vendor)) + vendor + struct.pack("<I", len(comments))
    return body + b"".join(struct.pack("<I", len(c)) + c for c in comments)


write("fuzz_container_extras", "cue_texts.wav", wav([
    riff_chunk(b"LIST", b"INFO" + riff_chunk(b"INAM", b"Take\0") + riff_chunk(b"IENG", b"Sound\0")),
    riff_chunk(b"LIST", b"adtl" + cue_text(b"labl", 1, b"Intro") + cue_text(b"note", 2, b"Verse")
               + riff_chunk(b"ltxt", struct.pack("<IIIHHHH", 1, 100, 0, 0, 0, 0, 0))),
    riff_chunk(b"iXML", b"<BWFXML/>")]))
write("fuzz_container_extras", "tags.flac", flac([
    (4, vorbis_comments([b"TITLE=Night", b"ISRC=USXYZ2600001", b"Lyricist=A"])), (6, b"\0" * 32)]))

# Target curves of every format; the first byte chooses the CSV column or not.
write("fuzz_target_read", "columns.txt", b"\0# headphone\n20 1.5\n100\t-2 # low\n1e4,+3\n20000;0\n")
write("fuzz_target_read", "csv.txt", b"\1frequency,raw,error,equalization\n20,1,2,-3\n40,1,2,-4\n")
write("fuzz_target_read", "graphiceq.txt", b"\0Preamp: -6.5 dB\nGraphicEQ: 20 -1.5; 21 -1.4; 1000 2;\n")

# The LV2 state's patch text (the atom seeds come from fuzz/lv2/make_corpus.py).
write("fuzz_lv2_state", "new_state.txt", text_patch(new_instance_values()))
write("fuzz_lv2_state", "edited_preset.txt", text_patch(edited, preset=True))
write("fuzz_lv2_state", "other_plugin.txt", text_patch(edited).replace(b"%d" % OWN_ID, b"%d" % OTHER_ID))
