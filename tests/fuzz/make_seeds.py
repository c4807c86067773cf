#!/usr/bin/env python3
"""Writes the seed inputs of the Qt-linked fuzz targets into corpus/<target>/.

Run it again after changing an input layout; the files are in the tree.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
USB2DYN, CM5, RBC, DIRECT = range(4)
CHECK, REG_READ, REG_WRITE, CAPTURE, LUT_WRITE, LUT_READ, REGIONS, GRID, GVG = range(9)
GONE = 0x40


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(bytes(data))


def status(data, error=0):
    packet = [0xFF, 0xFF, 0x64, len(data) + 2, error] + list(data)
    packet.append(~sum(packet[2:]) & 0xFF)
    return packet


def segment(data):
    """One answer; long ones are split into 255-byte pieces that go on."""
    out = []
    data = list(data)
    while len(data) >= 255:
        out += [255] + data[:254]
        data = data[254:]
    return out + [len(data)] + data


def link_input(kind, operation, answers, read_limit=0, model=1, count=0, flags=0, first=()):
    data = [kind | operation << 2 | flags, read_limit | model << 3 | count << 5]
    data += segment(first)
    for answer in answers:
        data += segment(answer)
    return data


def link_seeds():
    t = "fuzz_link_replies"
    write(t, "check_usb2dyn", link_input(USB2DYN, CHECK, [status([0x42], 20)]))
    # Noise ahead of the status reply: the model must come from after the header.
    write(t, "check_after_stray_bytes", link_input(USB2DYN, CHECK, [[0x5A, 0xA5, 0xFF] + status([0x42], 20)]))
    write(t, "check_short_commands", link_input(DIRECT, CHECK, [[0x41], [0xA2]]))
    regs = list(range(0x10, 0x10 + 32))
    write(t, "registers_cm5_after_stray",
          link_input(CM5, REG_READ, [[0x0A, 0x14] + status(regs)], read_limit=3, count=1))
    write(t, "registers_rbc", link_input(RBC, REG_READ, [regs], count=1))
    write(t, "register_write_headerless", link_input(USB2DYN, REG_WRITE, [[0x02, 0x00, 0xFD]]))
    picture = [(i * 7) & 0xFF for i in range(19200)]
    write(t, "capture_usb2dyn", link_input(USB2DYN, CAPTURE, [picture]))
    write(t, "capture_cm5_register16", link_input(CM5, CAPTURE, [status([]), picture, status([])]))
    # The camera vanishes part-way through a picture: the capture ends at once.
    write(t, "capture_cm5_device_gone", link_input(CM5, CAPTURE, [status([]), picture[:5000]], flags=GONE))
    write(t, "capture_direct_short", link_input(DIRECT, CAPTURE, [picture[:19199]], model=2))
    # Noise ahead of the picture: its last bytes come after the picture's length.
    write(t, "capture_usb2dyn_after_noise", link_input(USB2DYN, CAPTURE, [[0x5A, 0xA5] + picture]))
    write(t, "capture_rbc_after_noise", link_input(RBC, CAPTURE, [[0x5A, 0xA5, 0x00] + picture], model=2))
    acks = [[0x2A], [0x41], [], [], [0x41]]
    for b in range(64):
        acks += [[], [], [0x41]] * 32 + [[], [], [0x41], [0x41]]
    write(t, "lut_write_whole", link_input(USB2DYN, LUT_WRITE, acks))
    write(t, "lut_write_dropped_ack", link_input(RBC, LUT_WRITE, acks[:300]))
    words = [[0x2A], [], [], [0x41]] + [[i & 0xFF, (i * 3) & 0xFF] for i in range(2048)]
    write(t, "lut_read_whole", link_input(CM5, LUT_READ, words, read_limit=1))
    write(t, "lut_read_device_gone", link_input(USB2DYN, LUT_READ, words[:700], flags=GONE))
    ready = status([])
    blocks = [status([(k * 16 + i) & 0xFF for i in range(16)]) for k in range(48)]
    write(t, "regions_usb2dyn", link_input(USB2DYN, REGIONS, [[], [0xFF, 0xFF, 0x64, 0x02, 0x01, 0x98], ready] + blocks[:15]))
    write(t, "grid_cm5_busy_then_ready", link_input(CM5, GRID, [[], status([], 1), ready] + blocks))
    write(t, "gvg_rbc", link_input(RBC, GVG, [[], [0, 0]] + [b[5:21] for b in blocks[:20]]))


def factory_seeds():
    t = "fuzz_factory_file"
    write(t, "pairs", b"50 80\n51 81\r\n0x52 -1\n")
    # A register beyond a byte would wrap to register 0: nothing may be written.
    write(t, "register_beyond_a_byte", b"5A 10\n100 05\n")
    write(t, "negative_register", b"-1 7\n")
    write(t, "text_ends_the_pairs", b"10 20 zz 30\n")
    # A value beyond a byte would be cut to its lowest byte: nothing may be written.
    write(t, "value_beyond_a_byte", b"10 20\n11 180\n")
    write(t, "empty", b"")
    write(t, "more_pairs_than_registers", b"".join(b"%x 1\n" % (i % 256) for i in range(257)))


def lut_file_seeds():
    t = "fuzz_lut_file"
    write(t, "whole_table", [i % 8 for i in range(4096)])
    write(t, "ten_bytes", list(range(10)))
    write(t, "longer_than_a_table", [9] * 4100)
    write(t, "values_without_class", [(i * 37) % 256 for i in range(4096)])


def lumeye_args_seeds():
    t = "fuzz_lumeye_args"
    for name, args in {
        "check": ["--link", "cm510", "--port", "3", "check"],
        "regions_png": ["--port=3", "regions", "--png", "r.png"],
        "reg_read": ["reg-read", "0x10", "4"],
        "reg_write_beyond_a_byte": ["reg-write", "0x100", "1"],
        "png_with_capture": ["--png", "a.png", "capture", "b.png"],
        "double_dash": ["--port", "3", "--", "capture", "-x.raw"],
        "capture_count": ["--port", "3", "capture", "--count", "5", "field.clip"],
        "capture_count_into_png": ["capture", "--count=1000", "x.PNG"],
        "overlay_clip_without_png": ["overlay", "--lut", "t.lut", "--frame", "field.clip"],
        "settings_file": ["--port", "3", "settings", "robot.camera.txt"],
        "lock_over_rbc": ["--link=rbc", "lock", "--port", "3"],
        "teach": ["teach", "--frame", "field.clip", "--box", "17,25,37,45", "--class", "1", "ball.lut"],
        "teach_exact_with_tolerance": ["teach", "--frame=f.raw", "--box=159,119,0,0", "--class=7", "--exact",
                                       "--tolerance", "100", "-"],
        "teach_box_beyond_the_picture": ["teach", "--lut", "t.lut", "--frame", "f.raw", "--box", "0,0,160,120",
                                         "--class", "3", "out.lut"],
    }.items():
        write(t, name, b"\0".join(a.encode() for a in args))


link_seeds()
factory_seeds()
lut_file_seeds()
lumeye_args_seeds()
