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
        (192, 300, 66, logo_panel(300, 66)),
        (164, 289, 8, ornament(289, 8)),
        (191, 205, 26, panel(205, 26, 90)),
        (194, 261, 15, bar_frame),
        (197, 10, 19, bar_overlay),
        (198, 34, 32, percent_backdrop),
    ]


def bar_frame(x, y):
    """A dark trough with a gold rim around the fill's place (3 pixels in)."""
    inner = 3 <= x < 257 and 3 <= y < 12
    if inner:
        return (6, 8, 12, 230)
    rim = x in (0, 260) or y in (0, 14)
    return (GOLD + (230,)) if rim else ((30, 34, 44) + (220,))


def bar_overlay(x, y):
    """A soft light at the fill's end."""
    d = (((x - 4.5) / 5.0) ** 2 + ((y - 9.0) / 9.5) ** 2) ** 0.5
    return (255, 240, 200, max(0.0, 1.0 - d) * 230)


def bar_fill(low, high):
    """A fill that is lighter at its top edge."""
    return lambda x, y: mix(high, low, y / 8.0) if y else mix(high, (255, 255, 255), 0.4)


def fill_art():
    """(resource id, width, height, pixel function) of the bars' fills, copied unblended."""
    return [
        (195, 254, 9, bar_fill((20, 70, 140), (80, 160, 230))),
        (196, 254, 9, bar_fill((120, 80, 20), (230, 180, 80))),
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


# The skinned controls. Each state triple is normal, hover, pressed; a
# disabled control shows its pressed picture, so the third is the quiet one.
# Faces are dark glass with a gold rim: the hover picture lights the rim and
# the face, the pressed one sinks the face and dims the rim.
STATE_LIGHT = (0.0, 0.22, -0.18)
FACE_TOP = (58, 72, 100)
FACE_FOOT = (18, 22, 34)
RIM_LIGHT = (255, 226, 150)
INK = (240, 232, 210)


def lit(colour, amount):
    """colour brightened (amount > 0) or darkened (amount < 0)."""
    return mix(colour, (255, 255, 255) if amount > 0 else (0, 0, 0), abs(amount))


def rim_colour(state):
    return (GOLD, mix(GOLD, RIM_LIGHT, 0.6), lit(GOLD, -0.25))[state]


HOVER_LIGHT = (110, 150, 215)


def face_colour(state, t):
    """The face at height fraction t (0 top, 1 foot); the hover face glows
    blue, the pressed face is lit from below."""
    if state == 2:
        t = 1.0 - t * 0.6
    colour = mix(FACE_TOP, FACE_FOOT, t)
    if state == 1:
        return mix(colour, HOVER_LIGHT, 0.3)
    return lit(colour, STATE_LIGHT[state])


def coverage(d, radius):
    """How much of a pixel at distance d from a centre lies inside radius (a soft edge)."""
    return max(0.0, min(1.0, radius - d + 0.5))


def round_rect_distance(x, y, width, height, radius):
    """Distance outside the rounded rectangle's corner circles (0 inside the straight part)."""
    dx = max(radius - x - 0.5, 0, x + 0.5 - (width - radius))
    dy = max(radius - y - 0.5, 0, y + 0.5 - (height - radius))
    return (dx * dx + dy * dy) ** 0.5


def framed_face(width, height, state, radius, glyph=None):
    """A rounded face with a gold rim; glyph(x, y) gives the ink's coverage."""
    def pixel(x, y):
        d = round_rect_distance(x, y, width, height, radius)
        outer = coverage(d, radius) if d > 0 else 1.0
        if outer <= 0.0:
            return (0, 0, 0, 0)
        edge = min(x, y, width - 1 - x, height - 1 - y)
        if edge == 0 or d > radius - 1.0:
            colour = rim_colour(state)
        else:
            colour = face_colour(state, y / max(1, height - 1))
            if edge == 1 and y <= height // 2:
                colour = mix(colour, (255, 255, 255), 0.18 if state != 2 else 0.0)
        if glyph is not None:
            ink = glyph(x, y)
            if ink > 0.0:
                colour = mix(colour, lit(INK, STATE_LIGHT[state] * 0.5), ink)
        return colour + (255 * outer,)
    return pixel


def round_button(size, state):
    """LOGIN: a round gem with a double gold ring and a soft shine."""
    c = (size - 1) / 2.0
    outer_radius = size / 2.0 - 0.5

    def pixel(x, y):
        d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
        cover = coverage(d, outer_radius)
        if cover <= 0.0:
            return (0, 0, 0, 0)
        ring = outer_radius - 3.0
        if d > ring:
            colour = mix(rim_colour(state), lit(GOLD, -0.5), (d - ring) / 3.0 * 0.6)
        else:
            colour = face_colour(state, y / size)
            glow = max(0.0, 1.0 - d / ring)
            colour = mix(colour, lit((70, 110, 170), STATE_LIGHT[state]), glow * 0.5)
            if state != 2:
                shine = max(0.0, 1.0 - (((x - c) / 16.0) ** 2 + ((y - c + 11) / 8.0) ** 2))
                colour = mix(colour, (255, 255, 255), shine * 0.28)
            # A dark groove inside the ring, soft on both sides.
            colour = mix(colour, lit(FACE_FOOT, -0.4), max(0.0, 1.0 - abs(d - (ring - 1.0)) / 1.2))
        return colour + (255 * cover,)
    return pixel


def graph_glyph(x, y):
    """Three rising bars (the peer-to-peer monitor)."""
    for left, top in ((3, 7), (6, 5), (9, 3)):
        if left <= x <= left + 1 and top <= y <= 9:
            return 1.0
    return 0.0


def check_box(state, checked):
    """A small framed box; the checked one holds a gold tick."""
    width, height = 19, 17
    box = framed_face(15, 15, state, 3)

    def tick(x, y):
        # Two strokes: down from (3, 7) to (6, 10), then up to (11, 3).
        def stroke(ax, ay, bx, by):
            vx, vy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / float(vx * vx + vy * vy)))
            return ((x - ax - t * vx) ** 2 + (y - ay - t * vy) ** 2) ** 0.5
        d = min(stroke(3, 7, 6, 10), stroke(6, 10, 11, 3))
        return coverage(d, 1.3)

    def pixel(x, y):
        bx, by = x - 2, y - 1
        if not (0 <= bx < 15 and 0 <= by < 15):
            return (0, 0, 0, 0)
        r, g, b, a = box(bx, by)
        if checked:
            ink = tick(bx, by)
            if ink > 0.0 and 1 <= bx <= 13 and 1 <= by <= 13:
                r, g, b = mix((r, g, b), lit(mix(GOLD, RIM_LIGHT, 0.5), STATE_LIGHT[state] * 0.6), ink)
        return (r, g, b, a)
    return pixel


def combo_face(width, height, state):
    """A list's closed face: a framed field with a separated arrow at its right."""
    arrow_left = width - 18

    def arrow(x, y):
        if x == arrow_left:
            return 0.6
        cx, top = arrow_left + 8.5, 8
        row = y - top
        if 0 <= row <= 4 and abs(x - cx) <= 4.5 - row:
            return 1.0
        return 0.0
    return framed_face(width, height, state, 4, arrow)


LIST_ITEM_WIDTH = 198
LIST_ITEM_HEIGHT = 20


def list_item(position):
    """An item of the open list: opaque dark glass framed in gold, the frame
    closed at the top of the first item and at the foot of the last."""
    def pixel(x, y):
        colour = mix((26, 32, 46), (14, 17, 26), y / float(LIST_ITEM_HEIGHT))
        side = x == 0 or x == LIST_ITEM_WIDTH - 1
        top = y == 0 and position == 'first'
        foot = y == LIST_ITEM_HEIGHT - 1 and position == 'last'
        if side or top or foot:
            colour = GOLD
        elif y == LIST_ITEM_HEIGHT - 1:
            colour = mix(colour, GOLD, 0.25)
        return colour + (255,)
    return pixel


def highlight(width, height):
    """The selected item's light: a gold wash, strongest along its middle."""
    def pixel(x, y):
        across = 1.0 - abs(y - (height - 1) / 2.0) / (height / 2.0)
        along = min(1.0, x / 12.0, (width - 1 - x) / 12.0)
        alpha = 70 + 90 * across * along
        return mix(GOLD, RIM_LIGHT, across * 0.5) + (alpha,)
    return pixel


def logo_panel(width, height):
    """The logos' panel: the glass panel with two gold emblems where the
    publisher's and the maker's logo buttons lie, each a ring around a
    diamond with a rule fading out to either side."""
    base = panel(width, height, 120)
    emblems = ((66, 36), (226, 36))

    def pixel(x, y):
        r, g, b, a = base(x, y)
        if a == 0:
            return (r, g, b, a)
        for cx, cy in emblems:
            dx, dy = x - cx, y - cy
            d = (dx * dx + dy * dy) ** 0.5
            ink = max(coverage(abs(d - 13.0), 1.0), coverage(abs(dx) + abs(dy), 7.0))
            if abs(dy) <= 0.5 and 16 <= abs(dx) <= 50:
                ink = max(ink, 1.0 - (abs(dx) - 16) / 34.0)
            if ink > 0.0:
                colour = mix(GOLD, RIM_LIGHT, max(0.0, 1.0 - d / 8.0) * 0.6)
                r, g, b = mix((r, g, b), colour, ink)
                a = a + (255 - a) * ink
        return (r, g, b, a)
    return pixel


def skin_art():
    """(resource id, width, height, pixel function) of the buttons, boxes and lists."""
    art = []
    for state in range(3):
        art.append((168 + state, 15, 13, framed_face(15, 13, state, 2, graph_glyph)))
        art.append((171 + state, 75, 22, framed_face(75, 22, state, 5)))
        art.append((174 + state, 55, 55, round_button(55, state)))
        art.append((185 + state, 19, 17, check_box(state, False)))
        art.append((188 + state, 19, 17, check_box(state, True)))
        art.append((179 + state, 122, 20, combo_face(122, 20, state)))
    for offset, position in enumerate(('first', 'middle', 'last')):
        art.append((182 + offset, LIST_ITEM_WIDTH, LIST_ITEM_HEIGHT, list_item(position)))
    art.append((178, LIST_ITEM_WIDTH - 2, LIST_ITEM_HEIGHT - 2, highlight(LIST_ITEM_WIDTH - 2, LIST_ITEM_HEIGHT - 2)))
    return art


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for resource, width, height, pixel in frame_art() + background_art() + fill_art():
        write_bmp(os.path.join(folder, '%d.bmp' % resource), width, height, pixel)
    for resource, width, height, pixel in control_art() + skin_art():
        write_alpha_bmp(os.path.join(folder, '%d.bmp' % resource), width, height, pixel)


if __name__ == '__main__':
    main()
