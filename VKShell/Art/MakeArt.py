#!/usr/bin/env python3
"""Draws the launcher's window art into a folder: the frame's caption pieces,
its button strips, its border colour and its corner masks, and the blended
pictures of the controls, as Windows bitmaps at the resource ids the resource
script names (NNN.bmp).

Usage: MakeArt.py OUTPUT_FOLDER
"""
import os
import struct
import sys

CAPTION_HEIGHT = 25
CAP_WIDTH = 34
BUTTON = 19
BUTTON_STATES = 4
CORNER_RADIUS = 7


def write_bmp(path, width, height, pixel):
    """A 24-bit bottom-up bitmap; pixel(x, y) gives (r, g, b) with y from the top."""
    row_size = (width * 3 + 3) & ~3
    rows = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((clamp(b), clamp(g), clamp(r)))
        rows += row + bytes(row_size - len(row))
    header = struct.pack('<2sIHHI', b'BM', 14 + 40 + len(rows), 0, 0, 14 + 40)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    with open(path, 'wb') as out:
        out.write(header + info + rows)


def write_alpha_bmp(path, width, height, pixel):
    """A 32-bit bottom-up bitmap premultiplied by its alpha, as the system's
    per-pixel blend expects; pixel(x, y) gives (r, g, b, a)."""
    rows = bytearray()
    for y in range(height - 1, -1, -1):
        for x in range(width):
            r, g, b, a = pixel(x, y)
            f = clamp(a) / 255.0
            rows += bytes((clamp(b * f), clamp(g * f), clamp(r * f), clamp(a)))
    header = struct.pack('<2sIHHI', b'BM', 14 + 40 + len(rows), 0, 0, 14 + 40)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 32, 0, len(rows), 2835, 2835, 0, 0)
    with open(path, 'wb') as out:
        out.write(header + info + rows)


def clamp(value):
    return max(0, min(255, int(round(value))))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


# The caption: a deep blue-grey band with a lit top edge and a thin gold rule
# along its foot; the highlighted set is a little brighter.
CAPTION_TOP = (62, 74, 98)
CAPTION_FOOT = (24, 28, 40)
GOLD = (196, 158, 84)


def caption_colour(y, lit):
    top, foot = CAPTION_TOP, CAPTION_FOOT
    if lit:
        top, foot = mix(top, (255, 255, 255), 0.12), mix(foot, (255, 255, 255), 0.06)
    if y == 0:
        return mix(top, (255, 255, 255), 0.35)
    if y == CAPTION_HEIGHT - 1:
        return GOLD
    return mix(top, foot, y / (CAPTION_HEIGHT - 2))


def outside_corner(x, y, left):
    """True for the pixels of a cap cut away by the rounded top corner."""
    cx = CORNER_RADIUS if left else CAP_WIDTH - 1 - CORNER_RADIUS
    if y >= CORNER_RADIUS or (left and x >= CORNER_RADIUS) or (not left and x <= cx):
        return False
    return (x - cx) ** 2 + (y - CORNER_RADIUS) ** 2 > CORNER_RADIUS ** 2


def cap(left, lit):
    def pixel(x, y):
        if outside_corner(x, y, left):
            return (0, 0, 0)
        colour = caption_colour(y, lit)
        # A small emblem in the left cap: a gold diamond.
        if left:
            d = abs(x - 17) + abs(y - 12)
            if d <= 6:
                colour = mix(GOLD, (255, 236, 180), max(0.0, (3 - d) / 3)) if d <= 5 else mix(colour, GOLD, 0.5)
        return colour
    return pixel


def middle(lit):
    return lambda x, y: caption_colour(y, lit)


def mask(left):
    """Black where the window is cut away, white where it stays."""
    return lambda x, y: (0, 0, 0) if outside_corner(x, y, left) else (255, 255, 255)


def button_strip(glyph, lit):
    faces = [
        (70, 84, 112),   # normal
        (34, 40, 58),    # pressed
        (104, 122, 160),  # hover
        (60, 62, 68),    # unchanged / disabled look
    ]
    if glyph == 'close':
        faces[2] = (178, 64, 58)
    inks = [(226, 230, 238), (200, 204, 214), (255, 255, 255), (128, 130, 136)]

    def pixel(x, y):
        state, ty = divmod(y, BUTTON)
        face = faces[state]
        if lit:
            face = mix(face, (255, 255, 255), 0.08)
        edge = x in (0, BUTTON - 1) or ty in (0, BUTTON - 1)
        if edge:
            light = (state != 1) == (x == 0 or ty == 0)
            return mix(face, (255, 255, 255) if light else (0, 0, 0), 0.35)
        shift = 1 if state == 1 else 0
        gx, gy = x - shift, ty - shift
        if glyph == 'min':
            ink = 5 <= gx <= 13 and 12 <= gy <= 13
        else:
            ink = 5 <= gx <= 13 and 5 <= gy <= 13 and (abs(gx - gy) <= 0.6 or abs(gx + gy - 18) <= 0.6)
        return inks[state] if ink else mix(face, (0, 0, 0), ty / (BUTTON * 4))
    return pixel


def frame_art():
    """(resource id, width, height, pixel function) of the frame's pictures."""
    return [
        (121, CAP_WIDTH, CAPTION_HEIGHT, cap(True, False)),
        (122, 1, CAPTION_HEIGHT, middle(False)),
        (123, CAP_WIDTH, CAPTION_HEIGHT, mask(True)),
        (124, CAP_WIDTH, CAPTION_HEIGHT, cap(False, False)),
        (125, CAP_WIDTH, CAPTION_HEIGHT, cap(True, True)),
        (126, 1, CAPTION_HEIGHT, middle(True)),
        (127, CAP_WIDTH, CAPTION_HEIGHT, mask(False)),
        (128, CAP_WIDTH, CAPTION_HEIGHT, cap(False, True)),
        (129, BUTTON, BUTTON * BUTTON_STATES, button_strip('min', False)),
        (130, BUTTON, BUTTON * BUTTON_STATES, button_strip('min', True)),
        (131, BUTTON, BUTTON * BUTTON_STATES, button_strip('close', False)),
        (132, BUTTON, BUTTON * BUTTON_STATES, button_strip('close', True)),
        (133, 1, 1, lambda x, y: GOLD),
    ]


def percent_backdrop(x, y):
    """A soft dark glow with a thin gold ring, behind the background figure."""
    cx, cy = 16.5, 15.5
    d = ((x - cx) ** 2 + ((y - cy) * 1.1) ** 2) ** 0.5
    if abs(d - 14.5) < 1.0:
        return GOLD + (200 * (1.0 - abs(d - 14.5)),)
    alpha = max(0.0, 1.0 - d / 15.5) ** 0.6 * 190
    return (16, 20, 30, alpha)


def panel(width, height, alpha=150):
    """A dark glass panel with rounded corners and a thin gold edge."""
    radius = 6

    def pixel(x, y):
        dx = max(radius - x, 0, x - (width - 1 - radius))
        dy = max(radius - y, 0, y - (height - 1 - radius))
        d = (dx * dx + dy * dy) ** 0.5
        if d > radius:
            return (0, 0, 0, 0)
        edge = x == 0 or y == 0 or x == width - 1 or y == height - 1 or d > radius - 1
        if edge:
            return GOLD + (210,)
        shade = mix((20, 24, 36), (8, 10, 16), y / height)
        return shade + (alpha,)
    return pixel


def ornament(width, height):
    """A gold rule that fades out towards both ends."""
    def pixel(x, y):
        fade = 1.0 - abs(x - width / 2) / (width / 2)
        core = 1.0 - abs(y - (height - 1) / 2) / (height / 2)
        return GOLD + (255 * fade * max(core, 0.0),)
    return pixel


def control_art():
    """(resource id, width, height, pixel function) of the blended pictures."""
    return [
        (161, 290, 440, panel(290, 440)),
        (162, 289, 236, panel(289, 236)),
        (192, 300, 66, panel(300, 66, 120)),
        (164, 289, 8, ornament(289, 8)),
        (191, 205, 26, panel(205, 26, 90)),
        (198, 34, 32, percent_backdrop),
    ]


# The window's background per theme: a deep gradient with a soft glow behind
# the account panel and a faint diagonal weave.
BACKGROUND_WIDTH = 728
BACKGROUND_HEIGHT = 457
THEMES = [
    ((38, 52, 78), (10, 14, 24), (92, 120, 170)),   # night
    ((30, 64, 44), (8, 18, 12), (96, 150, 96)),     # forest
    ((84, 44, 30), (22, 10, 8), (200, 110, 60)),    # embers
]


def background(theme):
    top, foot, glow = THEMES[theme]

    def pixel(x, y):
        colour = mix(top, foot, y / BACKGROUND_HEIGHT)
        d = (((x - 470) / 260.0) ** 2 + ((y - 180) / 200.0) ** 2) ** 0.5
        colour = mix(colour, glow, max(0.0, 1.0 - d) * 0.35)
        if (x + y) % 9 == 0:
            colour = mix(colour, (0, 0, 0), 0.12)
        return colour
    return pixel


def background_art():
    return [(150 + theme, BACKGROUND_WIDTH, BACKGROUND_HEIGHT, background(theme)) for theme in range(len(THEMES))]


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for resource, width, height, pixel in frame_art() + background_art():
        write_bmp(os.path.join(folder, '%d.bmp' % resource), width, height, pixel)
    for resource, width, height, pixel in control_art():
        write_alpha_bmp(os.path.join(folder, '%d.bmp' % resource), width, height, pixel)


if __name__ == '__main__':
    main()
