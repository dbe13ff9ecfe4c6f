#!/usr/bin/env python3
"""Boots the star example and checks what its floating-point work left behind.

The expected results are worked out here, independently of the program: the
same steps in IEEE single precision, each result rounded to a single as the
FPU rounds it (a double holds every exact product of two singles, and double
rounding through it is harmless for + - * / and sqrt), and the perimeter in
doubles. n64shot compares them with the program's block at OUTBOX (--expect),
and the test reads the screen to see that the picture was drawn from them.

Usage: check_star.py --n64shot N64SHOT --image star.bin
"""
import argparse
import math
import os
import struct
import subprocess
import sys
import tempfile

OUTBOX = 0xA0300000
FRAMEBUFFER = 0xA0200000
WIDTH, HEIGHT = 320, 240
CENTRE_X, CENTRE_Y, RADIUS = 160, 108, 96
POINTS = 16


def f32(x):
    return struct.unpack(">f", struct.pack(">f", x))[0]


def rgb(r, g, b):
    return r << 11 | g << 6 | b << 1 | 1


def expected_results():
    """The block the program writes, and its pixel coordinates for the screen checks."""
    cos, sin = 0.0, 1.0  # a right angle, halved twice
    for _ in range(2):
        cos = f32(math.sqrt(f32(f32(1.0 + cos) * 0.5)))
        sin = f32(sin / f32(cos + cos))
    x, y = 0.0, float(-RADIUS)
    points, pixels = [], []
    for _ in range(POINTS):
        points.append((x, y))
        # cvt.w.s in round-to-nearest: ties to even, as Python's round.
        pixels.append((round(f32(x + CENTRE_X)), round(f32(y + CENTRE_Y))))
        x, y = f32(f32(x * cos) - f32(y * sin)), f32(f32(x * sin) + f32(y * cos))
    perimeter = 0.0
    for i in range(POINTS):
        (x0, y0), (x1, y1) = points[i], points[(i + 1) % POINTS]
        dx, dy = f32(x1 - x0), f32(y1 - y0)
        perimeter += f32(math.sqrt(f32(f32(dx * dx) + f32(dy * dy))))
    pi = perimeter / (2.0 * RADIUS)
    digits = round(pi * 10000.0)

    # The model itself must be near the mathematics it follows.
    step = math.pi / 8
    assert abs(cos - math.cos(step)) < 1e-6 and abs(sin - math.sin(step)) < 1e-6, (cos, sin)
    for i, (px, py) in enumerate(pixels):
        angle = i * step
        assert abs(px - (CENTRE_X + RADIUS * math.sin(angle))) <= 1, (i, px)
        assert abs(py - (CENTRE_Y - RADIUS * math.cos(angle))) <= 1, (i, py)
    assert abs(pi - POINTS * math.sin(math.pi / POINTS)) < 1e-5, pi
    assert digits == 31214, digits

    block = struct.pack(">2f", cos, sin)
    block += b"".join(struct.pack(">2f", *point) for point in points)
    block += b"".join(struct.pack(">2i", *pixel) for pixel in pixels)
    block += struct.pack(">2di", perimeter, pi, digits)
    return block, pixels


def rim_pixels():
    """The rim as the program draws it: sqrt.s, then trunc.w.s."""
    for dx in range(-RADIUS, RADIUS + 1):
        h = int(f32(math.sqrt(float(RADIUS * RADIUS - dx * dx))))
        yield from ((CENTRE_X + dx, CENTRE_Y + h), (CENTRE_X + dx, CENTRE_Y - h),
                    (CENTRE_X + h, CENTRE_Y + dx), (CENTRE_X - h, CENTRE_Y + dx))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--n64shot", required=True)
    parser.add_argument("--image", required=True)
    arguments = parser.parse_args()
    block, pixels = expected_results()

    with tempfile.TemporaryDirectory() as work:
        screen_file = os.path.join(work, "screen.bin")
        command = [arguments.n64shot, arguments.image,
                   "--expect", f"{OUTBOX:#x}={block.hex()}",
                   "--dump", f"{FRAMEBUFFER:#x}:{WIDTH * HEIGHT * 2}:{screen_file}"]
        run = subprocess.run(command, capture_output=True, text=True, timeout=300)
        print(run.stdout + run.stderr, end="")
        if run.returncode != 0 or ": idle loop at 0x80" not in run.stdout:
            print(f"check_star: n64shot exited with status {run.returncode}, not at the "
                  "program's final loop with every result as computed here", file=sys.stderr)
            return 1
        with open(screen_file, "rb") as f:
            screen = f.read()

    def pixel(x, y):
        at = (y * WIDTH + x) * 2
        return screen[at] << 8 | screen[at + 1]

    problems = []

    def expect(x, y, colour, what):
        if pixel(x, y) != colour:
            problems.append(f"{what} at {x},{y}: {pixel(x, y):#06x}, not {colour:#06x}")

    star, rim = rgb(31, 26, 4), rgb(10, 24, 31)
    for i, (x, y) in enumerate(pixels):
        expect(x, y, star, f"point {i} of the star")
    # Star lines meet the rim only at their points; elsewhere it shows.
    for x, y in rim_pixels():
        if all(abs(x - px) > 8 or abs(y - py) > 8 for px, py in pixels):
            expect(x, y, rim, "rim")
    expect(CENTRE_X, CENTRE_Y, rgb(3, 6, 16), "centre of the disc")
    expect(0, 0, rgb(1, 2, 7), "sky")
    for problem in problems:
        print(f"check_star: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
