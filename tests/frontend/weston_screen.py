#!/usr/bin/python3
"""What weston shows, read from the X server its output window is on, for the compositor test.

  weston_screen.py windows BACKGROUND
      prints "X Y WIDTH HEIGHT" for each window on the output, one a line: each area, larger
      than a pointer, of pixels that are not the background colour (six hex digits, RRGGBB)
  weston_screen.py digest X Y WIDTH HEIGHT
      prints a digest of the pixels of that rectangle, to tell whether it was drawn anew
The output is the X screen from its top left corner, as weston's output window covers it.
"""
import hashlib
import re
import sys

from Xlib import X, display

SMALLEST = 40  # wider and taller than a pointer


def screen_pixels(dpy):
    root = dpy.screen().root
    geometry = root.get_geometry()
    image = root.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xFFFFFFFF)
    return geometry.width, geometry.height, image.data


def foreground_runs(width, height, data, background):
    """Yields (y, start, end) for each run of pixels in a row that differ from the background."""
    blue, green, red = background & 0xFF, (background >> 8) & 0xFF, background >> 16
    tables = [bytes(0 if value == channel else 1 for value in range(256))
              for channel in (blue, green, red)]
    for y in range(height):
        row = data[y * width * 4:(y + 1) * width * 4]
        channels = [row[offset::4].translate(table) for offset, table in enumerate(tables)]
        flags = bytes(map(max, *channels))
        for run in re.finditer(b"\x01+", flags):
            yield y, run.start(), run.end()


def windows(background):
    width, height, data = screen_pixels(display.Display())
    boxes = []  # [left, top, right, bottom], bottom exclusive
    for y, start, end in foreground_runs(width, height, data, background):
        # The boxes this run joins: those that reached the row above or this one, side by side.
        touching = [box for box in boxes if box[3] >= y and box[0] < end and start < box[2]]
        boxes = [box for box in boxes if box not in touching]
        boxes.append([min([start] + [box[0] for box in touching]),
                      min([y] + [box[1] for box in touching]),
                      max([end] + [box[2] for box in touching]), y + 1])
    for left, top, right, bottom in sorted(boxes, key=lambda box: (box[1], box[0])):
        if right - left >= SMALLEST and bottom - top >= SMALLEST:
            print(left, top, right - left, bottom - top)


def digest(x, y, w, h):
    width, _, data = screen_pixels(display.Display())
    rows = (data[(row * width + x) * 4:(row * width + x + w) * 4] for row in range(y, y + h))
    print(hashlib.sha256(b"".join(rows)).hexdigest())


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "windows":
        windows(int(sys.argv[2], 16))
    elif len(sys.argv) == 6 and sys.argv[1] == "digest":
        digest(*map(int, sys.argv[2:]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
