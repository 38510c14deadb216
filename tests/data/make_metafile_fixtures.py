#!/usr/bin/env python3
"""Writes the small metafile fixtures of the image tests (no program here can
write WMF or EMF): a 40 x 30 page with a red filled rectangle covering
x 10..29, y 5..19 (device units, right and bottom edges excluded). The EMF page
is blank (white once drawn); the WMF page is filled blue first, because
metafile players map the drawn extent, not the declared one, to the picture."""
import struct


def wmf_record(function, *words):
    return struct.pack('<IH', 3 + len(words), function) + struct.pack('<%dh' % len(words), *words)


def make_wmf():
    records = b''.join([
        wmf_record(0x020B, 0, 0),            # SETWINDOWORG y, x
        wmf_record(0x020C, 30, 40),          # SETWINDOWEXT y, x
        # CREATEPENINDIRECT: null pen (style 5), width 0,0, colour
        struct.pack('<IHHhhI', 8, 0x02FA, 5, 0, 0, 0),
        wmf_record(0x012D, 0),               # SELECTOBJECT pen (object 0)
        # CREATEBRUSHINDIRECT: style solid, colour 0x00FF0000 (blue), hatch
        struct.pack('<IHHIH', 7, 0x02FC, 0, 0x00FF0000, 0),
        wmf_record(0x012D, 1),               # SELECTOBJECT brush (object 1)
        wmf_record(0x041B, 30, 40, 0, 0),    # RECTANGLE bottom, right, top, left
        wmf_record(0x01F0, 1),               # DELETEOBJECT brush
        struct.pack('<IHHIH', 7, 0x02FC, 0, 0x000000FF, 0),  # red brush, object 1 again
        wmf_record(0x012D, 1),
        wmf_record(0x041B, 20, 30, 5, 10),
        wmf_record(0x0000),                  # EOF
    ])
    # Placeable header: key, handle, bbox (left, top, right, bottom), inch, reserved, checksum
    # 72 units per inch: one unit per pixel at the usual 72 dpi.
    words = struct.pack('<IhhhhhHI', 0x9AC6CDD7, 0, 0, 0, 40, 30, 72, 0)
    checksum = 0
    for (w,) in struct.iter_unpack('<H', words):
        checksum ^= w
    placeable = words + struct.pack('<H', checksum)
    # type 1 (memory), 9-word header, version 3, size in words, 2 objects,
    # largest record in words, no parameters
    header = struct.pack('<HHHIHIH', 1, 9, 0x0300, (18 + len(records)) // 2, 2, 8, 0)
    return placeable + header + records


def emf_record(kind, body):
    return struct.pack('<II', kind, 8 + len(body)) + body


def make_emf():
    body = []
    body.append(emf_record(39, struct.pack('<IIII', 1, 0, 0x000000FF, 0)))  # CREATEBRUSHINDIRECT ih 1 solid red
    body.append(emf_record(37, struct.pack('<I', 1)))                     # SELECTOBJECT brush
    body.append(emf_record(37, struct.pack('<I', 0x80000008)))            # SELECTOBJECT NULL_PEN
    body.append(emf_record(43, struct.pack('<4i', 10, 5, 30, 20)))        # RECTANGLE
    body.append(emf_record(14, struct.pack('<III', 0, 16, 20)))           # EOF
    records = b''.join(body)
    header_size = 108
    total = header_size + len(records)
    header = struct.pack('<II4i4iIIIIHHIII2i2iIII2i',
                         1, header_size,
                         0, 0, 40, 30,                # bounds (device units)
                         0, 0, 1058, 794,             # frame (0.01 mm at 96 dpi)
                         0x464D4520, 0x10000, total, 1 + len(body), 2, 0,
                         0, 0, 0,                     # description, palette entries
                         1024, 768, 271, 203,         # device pixels, millimetres
                         0, 0, 0,                     # pixel format, OpenGL
                         271000, 203000)              # micrometres
    assert len(header) == header_size
    return header + records


open('rect.wmf', 'wb').write(make_wmf())
open('rect.emf', 'wb').write(make_emf())
