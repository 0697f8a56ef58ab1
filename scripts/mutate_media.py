#!/usr/bin/python3
"""Mutated audio files for scripts/fuzz-device.sh.

    mutate_media.py SEED_DIR OUT_DIR COUNT [RANDOM_SEED]

Writes COUNT files to OUT_DIR, each made from the seed files in SEED_DIR
(MP3, WAV, WMA, MID) by one to three mutations, in turn:
  flip      a few bytes changed (in the first 4 KB more often: the headers)
  truncate  the file cut at a random length
  length    a chunk length field corrupted: RIFF/WAVE chunk sizes, MIDI MThd
            and MTrk lengths, ASF object sizes, the ID3v2 tag size, an MPEG
            audio frame header; values near 0, near the file's end, huge
  splice    the head of one seed joined to the tail of another (the file keeps
            the first one's extension)
Each file is named NNNN-KINDS.EXT; the same RANDOM_SEED gives the same files.
"""
import os
import random
import struct
import sys

HEADER_BYTES = 4096


def flip(data, rng, seeds):
    data = bytearray(data)
    for _ in range(rng.randint(1, 16)):
        limit = min(len(data), HEADER_BYTES) if rng.random() < 0.7 else len(data)
        at = rng.randrange(limit)
        data[at] = rng.choice([data[at] ^ (1 << rng.randrange(8)), rng.randrange(256), 0x00, 0xFF])
    return bytes(data)


def truncate(data, rng, seeds):
    if rng.random() < 0.5:
        return data[:rng.randrange(min(len(data), HEADER_BYTES))]
    return data[:rng.randrange(len(data))]


def odd_length(rng, size, width):
    top = (1 << (8 * width)) - 1
    return rng.choice([0, 1, 2, 3, 7, size // 2, size - 1, size, size + 1, size * 2,
                       top // 2, top - 1, top, rng.randrange(top + 1)]) & top


def riff_fields(data):
    """(offset, width, endian) of every chunk size of a RIFF file."""
    fields = [(4, 4, "<")] if data[:4] == b"RIFF" else []
    at = 12
    while at + 8 <= len(data):
        fields.append((at + 4, 4, "<"))
        size = struct.unpack_from("<I", data, at + 4)[0]
        at += 8 + size + (size & 1)
    return fields


def midi_fields(data):
    fields = []
    at = 0
    while at + 8 <= len(data) and data[at:at + 4] in (b"MThd", b"MTrk"):
        fields.append((at + 4, 4, ">"))
        if data[at:at + 4] == b"MThd":
            fields += [(at + 8, 2, ">"), (at + 10, 2, ">"), (at + 12, 2, ">")]  # format, tracks, division
        at += 8 + struct.unpack_from(">I", data, at + 4)[0]
    return fields


def asf_fields(data):
    """The 64-bit size after each object's GUID: the top objects and the header's children."""
    fields = []
    at = 0
    while at + 24 <= len(data) and len(fields) < 64:
        fields.append((at + 16, 8, "<"))
        size = struct.unpack_from("<Q", data, at + 16)[0]
        if at == 0 and size > 30:  # the header object: its children follow its 30 bytes
            child = 30
            while child + 24 <= min(size, len(data)) and len(fields) < 64:
                fields.append((child + 16, 8, "<"))
                child_size = struct.unpack_from("<Q", data, child + 16)[0]
                if child_size < 24:
                    break
                child += child_size
        if size < 24:
            break
        at += size
    return fields


def mpeg_fields(data):
    fields = []
    if data[:3] == b"ID3":
        fields.append((6, 4, "syncsafe"))
        start = 10 + sum((b & 0x7F) << (7 * (3 - i)) for i, b in enumerate(data[6:10]))
    else:
        start = 0
    at = data.find(b"\xff", start)
    if at >= 0 and at + 4 <= len(data):
        fields.append((at + 1, 3, ">"))  # version, layer, bit rate, sample rate, channels
    return fields


def length(data, rng, seeds):
    fields = riff_fields(data) or midi_fields(data) or asf_fields(data) or mpeg_fields(data)
    fields = [f for f in fields if f[0] + f[1] <= len(data)]
    if not fields:
        return flip(data, rng, seeds)
    data = bytearray(data)
    offset, width, endian = rng.choice(fields)
    if endian == "syncsafe":
        value = odd_length(rng, len(data), 3) & 0x0FFFFFFF
        data[offset:offset + 4] = bytes((value >> (7 * (3 - i))) & 0x7F for i in range(4))
    elif width == 3:
        data[offset:offset + 3] = bytes(rng.randrange(256) for _ in range(3))
    else:
        value = odd_length(rng, len(data), width)
        fmt = {2: "H", 4: "I", 8: "Q"}[width]
        struct.pack_into(endian + fmt, data, offset, value)
    return bytes(data)


def splice(data, rng, seeds):
    other = rng.choice(seeds)[1]
    return data[:rng.randrange(len(data) + 1)] + other[rng.randrange(len(other) + 1):]


MUTATIONS = [("flip", flip), ("truncate", truncate), ("length", length), ("splice", splice)]


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    seed_dir, out_dir, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    rng = random.Random(int(sys.argv[4]) if len(sys.argv) == 5 else 1)
    seeds = []
    for name in sorted(os.listdir(seed_dir)):
        with open(os.path.join(seed_dir, name), "rb") as f:
            seeds.append((name, f.read()))
    if not seeds:
        sys.exit("mutate_media.py: no seed files in " + seed_dir)
    os.makedirs(out_dir, exist_ok=True)
    for n in range(count):
        name, data = seeds[n % len(seeds)]
        kinds = []
        for step in range(rng.choice([1, 1, 2, 3])):
            kind, mutate = MUTATIONS[(n // len(seeds) + step) % len(MUTATIONS)] if step == 0 else rng.choice(MUTATIONS)
            data = mutate(data, rng, seeds) if data else data
            kinds.append(kind)
        extension = os.path.splitext(name)[1]
        with open(os.path.join(out_dir, "%04d-%s%s" % (n, "-".join(kinds), extension)), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
