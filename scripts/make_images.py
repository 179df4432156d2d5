#!/usr/bin/python3
"""Draws the game's images into Assets/GameData/Images/, and its desktop icons into
packaging/icons/, with Pillow.

Deterministic: every random choice comes from a generator seeded per image, and the PNGs
carry no metadata. Installs python3-pil and fonts-wqy-microhei when they are missing.
"""
import os
import subprocess
import sys

# Characters: name -> look. accent: the character table's colour (the glow behind the portrait);
# style: the hair (short, long, ponytail, braid, swept, bun, cap under a cap; creature: Qiro);
# hair, coat, inner: colours; collar: v, stand or round; wear: what goes on the clothes (buttons,
# sling, strap, satchel, spyglass, whistle, apron, cloak, plates, scarf); headwear: cap, band or
# goggles (in the colour cap); the face: eyes (narrow), brows (thickness), brow_tilt, mouth (calm,
# firm, smile), blush, stubble; shoulders: their width on the portrait; pen: one behind the ear.
CHARACTERS = {
    "危": {"accent": "#A8323E", "style": "short", "hair": "#2E2224", "coat": "#8E2C36", "inner": "#2E2A30",
          "collar": "stand", "eyes": "narrow", "mouth": "firm"},
    "慕": {"accent": "#7A5AA6", "style": "ponytail", "hair": "#1F1B2A", "coat": "#5E4684", "inner": "#E6DDEA",
          "collar": "stand", "wear": ("buttons", "sling"), "brows": 0.03, "brow_tilt": 0.03, "mouth": "firm"},
    "兵": {"accent": "#7B8740", "style": "short", "hair": "#2A241C", "coat": "#66713A", "collar": "round",
          "wear": ("plates",), "headwear": "band", "cap": "#A8463A", "brows": 0.035, "stubble": True,
          "shoulders": 450, "mouth": "firm"},
    "巡": {"accent": "#4A6E94", "style": "cap", "hair": "#2A2A30", "coat": "#3E5C7E", "collar": "v",
          "wear": ("cloak", "whistle"), "headwear": "cap", "cap": "#34506E"},
    "逻": {"accent": "#2F8582", "style": "swept", "hair": "#243A3A", "coat": "#2A6E6C", "collar": "stand",
          "wear": ("spyglass",), "headwear": "goggles", "mouth": "smile"},
    "营": {"accent": "#C8963A", "style": "bun", "hair": "#4A3020", "coat": "#B07E34", "collar": "round",
          "inner": "#F4E8D4", "wear": ("apron",), "mouth": "smile", "blush": True},
    "Qiro": {"accent": "#7CC9A6", "style": "creature", "coat": "#8CD6B4"},
    "林": {"accent": "#968A80", "style": "braid", "hair": "#4A3A32", "coat": "#7A6E66", "collar": "v",
          "inner": "#E8DCCB", "wear": ("scarf", "satchel"), "scarf": "#5C7A8C", "pen": True, "blush": True},
}

# Default portraits for lines without their own: faceless grey silhouettes.
DEFAULT_PORTRAITS = {
    "男": {"accent": "#8A8A8A", "silhouette": "#8A8A8A", "style": "short", "hair": "#555", "coat": "#888"},
    "女": {"accent": "#8F8F8F", "silhouette": "#8F8F8F", "style": "long", "hair": "#555", "coat": "#888"},
}

# The characters a scene script stands up: each gets a figure for the scene.
ON_STAGE = ("危", "慕", "兵", "巡", "逻", "营", "Qiro")

# Backgrounds: name -> (scene, sky colours top to horizon, seed).
LOCATIONS = {
    "旧城街道": ("street", ["#262A45", "#6E5573", "#E0966A"], 11),
    "雨夜小屋": ("rain_hut", ["#0C1322", "#1C2A40", "#34465C"], 12),
    "雨后小屋": ("after_rain", ["#0E1626", "#22324A", "#3A4C62"], 12),
    "钟楼": ("bell_tower", ["#0C1322", "#1C2A40", "#34465C"], 18),
    "城门": ("gate", ["#5E7396", "#B7AFA6", "#E6C69C"], 13),
    "营地": ("camp", ["#7E96B8", "#D8B8A8", "#F4D0A0"], 14),
    "荒野": ("wilds", ["#8FA6B6", "#D3C8B2", "#E8D6B2"], 15),
    "森林": ("forest", ["#27433F", "#62857A", "#B3C4A2"], 16),
    "旧钟楼": ("old_bell_tower", ["#9FB4B0", "#C8D2C2", "#E4E2CC"], 19),
    "东门内": ("gate_inside", ["#070A14", "#151A2C", "#2A2A3A"], 17),
}

# Interface sprites: name -> (drawing, size, parameters).
UI_SPRITES = {
    "DialogBox": ("panel", (1600, 300), {"radius": 30, "fill": (16, 18, 26, 196), "border": (255, 255, 255, 38)}),
    "NamePlate": ("pill", (360, 72), {"top": "#C27E46", "bottom": "#8E5130", "alpha": 235}),
    "Button": ("panel", (480, 110), {"radius": 26, "fill": (36, 34, 44, 222), "border": (217, 168, 108, 170)}),
    "ChoiceButton": ("panel", (900, 100), {"radius": 22, "fill": (28, 29, 38, 205), "border": (255, 255, 255, 64), "marker": (217, 168, 108, 220)}),
    "TipBg": ("pill", (900, 100), {"top": "#15151C", "bottom": "#0A0A10", "alpha": 185}),
    "SliderTrack": ("pill", (600, 20), {"top": "#3A3A46", "bottom": "#2A2A34", "alpha": 210}),
    "SliderFill": ("pill", (600, 20), {"top": "#E2A460", "bottom": "#B9713C", "alpha": 255}),
    "SliderHandle": ("knob", (56, 56), {"fill": "#F1E6D2", "ring": "#B9713C"}),
    "PanelBg": ("panel", (1200, 800), {"radius": 34, "fill": (22, 22, 30, 236), "border": (255, 255, 255, 44), "header": 96}),
    "SettingsPanel": ("panel", (1240, 880), {"radius": 34, "fill": (22, 22, 30, 252), "border": (255, 255, 255, 44), "header": 96}),
    "SlotBg": ("panel", (1120, 150), {"radius": 22, "fill": (255, 255, 255, 14), "border": (255, 255, 255, 34)}),
    "StartMenuBg": ("title", (1920, 1080), {"title": "余烬之约", "seed": 21}),
    "BookPage": ("parchment", (1920, 1080), {"seed": 22}),
    "White": ("solid", (4, 4), {"fill": (255, 255, 255, 255)}),
    "Icon": ("icon", (256, 256), {"glyph": "烬"}),
}

# Scene-staging sprites: name -> (drawing, size, parameters).
EFFECT_SPRITES = {
    "Bullet": ("glow", (64, 64), {"core": "#FFF6E0", "halo": "#FF9A4A"}),
    "Ring": ("ring", (256, 256), {"width": 6}),
    "Door": ("door", (300, 500), {"wood": "#6B4A34", "frame": "#3E2B20", "metal": "#2B2B2E"}),
    "PointTarget": ("marker", (128, 128), {"accent": "#FF7F27"}),
    "Halo": ("aura", (320, 320), {"inner": 0.46}),
    "Dot": ("glow", (48, 48), {"core": "#FFFFFF", "halo": "#FFFFFF"}),
    "InkDrop": ("blob", (64, 64), {"seed": 31}),
}

PORTRAIT_SIZE = (512, 768)
FIGURE_SIZE = (240, 300)
BACKGROUND_SIZE = (1920, 1080)
FONT_PATH = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
SYSTEM_PYTHON = "/usr/bin/python3"
PACKAGES = ["python3-pil", "fonts-wqy-microhei"]

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT_DIR = os.path.join(ROOT, "Assets", "GameData", "Images")
# The desktop's icons of the game, in the hicolor theme's sizes (installed by cmake/Install.cmake).
DESKTOP_ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)
DESKTOP_ICON = "packaging/icons/hicolor/%dx%d/apps/org.noltstory.NoltStory.png"


def log(message):
    """Prints one line of progress or failure to standard error."""
    print("make_images: " + message, file=sys.stderr)


def ensure_system_python():
    """Re-runs this script under Debian's python, whose Pillow the packages provide."""
    if os.path.realpath(sys.executable) == os.path.realpath(SYSTEM_PYTHON):
        return
    if not os.path.exists(SYSTEM_PYTHON):
        log("error: " + SYSTEM_PYTHON + " is missing")
        sys.exit(1)
    os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON, os.path.abspath(__file__)] + sys.argv[1:])


def ensure_packages():
    """Installs the missing Debian packages; apt-get update runs only when one is missing."""
    missing = []
    for package in PACKAGES:
        status = subprocess.run(["dpkg-query", "-W", "-f=${Status}", package],
                                capture_output=True, text=True, check=False)
        if "install ok installed" not in status.stdout:
            missing.append(package)
    if not missing:
        return
    log("installing " + " ".join(missing))
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    steps = [sudo + ["apt-get", "update", "-q"],
             sudo + ["apt-get", "install", "-y", "-q", "--no-install-recommends"] + missing]
    for step in steps:
        if subprocess.run(step, env=env, check=False).returncode != 0:
            log("error: '" + " ".join(step) + "' failed")
            sys.exit(1)


ensure_system_python()
ensure_packages()

import math  # noqa: E402  (the standard modules above are all the installer needs)
import random  # noqa: E402

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont  # noqa: E402

_fonts = {}


def font(size):
    """The Chinese UI font at a pixel size (cached)."""
    if size not in _fonts:
        _fonts[size] = ImageFont.truetype(FONT_PATH, size, index=0)
    return _fonts[size]


def rgb(colour):
    """'#RRGGBB' or an (r, g, b[, a]) tuple -> (r, g, b)."""
    if isinstance(colour, str):
        return tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))
    return tuple(colour[:3])


def mix(a, b, t):
    """Blends two colours: t = 0 gives a, t = 1 gives b."""
    a, b = rgb(a), rgb(b)
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def gradient(size, stops, alpha=255):
    """A vertical gradient through evenly spaced colour stops, as an RGBA image."""
    w, h = size
    column = Image.new("RGBA", (1, h))
    segments = len(stops) - 1
    pixels = []
    for y in range(h):
        pos = y / max(1, h - 1) * segments
        i = min(int(pos), segments - 1)
        pixels.append(mix(stops[i], stops[i + 1], pos - i) + (alpha,))
    column.putdata(pixels)
    return column.resize((w, h), Image.NEAREST)


def mask(size, draw, scale=4):
    """An anti-aliased 'L' mask: draw(ImageDraw, scale) paints at scale, then it is reduced."""
    w, h = size
    big = Image.new("L", (w * scale, h * scale), 0)
    draw(ImageDraw.Draw(big), scale)
    return big.resize((w, h), Image.LANCZOS)


def fill(base, paint, shape, opacity=1.0):
    """Composites paint (a colour or an image of base's size) onto base through shape."""
    if not isinstance(paint, Image.Image):
        paint = Image.new("RGBA", base.size, rgb(paint) + (255,))
    alpha = ImageChops.multiply(paint.getchannel("A"), shape)
    if opacity < 1.0:
        alpha = alpha.point(lambda v: round(v * opacity))
    layer = paint.copy()
    layer.putalpha(alpha)
    base.alpha_composite(layer)


def glow(base, centre, radius, colour, strength=1.0, falloff=2.0):
    """Adds a soft round glow of a colour, brightest at centre."""
    size = max(2, int(radius * 2))
    ramp = Image.radial_gradient("L").resize((size, size), Image.BILINEAR)
    ramp = ramp.point(lambda v: round(255 * strength * max(0.0, 1 - v / 128) ** falloff))
    patch = Image.new("RGBA", (size, size), rgb(colour) + (0,))
    patch.putalpha(ramp)
    x0, y0 = int(centre[0] - radius), int(centre[1] - radius)
    left, top = max(0, x0), max(0, y0)
    right, bottom = min(base.width, x0 + size), min(base.height, y0 + size)
    if right > left and bottom > top:
        base.alpha_composite(patch, (left, top), (left - x0, top - y0, right - x0, bottom - y0))


def text_layer(size, xy, text, px, colour, alpha=255):
    """A transparent layer holding text centred on xy."""
    layer = Image.new("RGBA", size, (0, 0, 0, 0))
    ImageDraw.Draw(layer).text(xy, text, font=font(px), fill=rgb(colour) + (alpha,), anchor="mm")
    return layer


def vignette(img, strength):
    """Darkens the corners of an opaque image."""
    ramp = Image.radial_gradient("L").resize(img.size, Image.BILINEAR)
    ramp = ramp.point(lambda v: round(255 * (1 - strength * min(1.0, max(0.0, (v - 90) / 110)) ** 1.6)))
    shade = Image.merge("RGBA", (ramp, ramp, ramp, Image.new("L", img.size, 255)))
    return ImageChops.multiply(img, shade)


def ridge(width, base, amplitude, rng, waves=4, bottom=None):
    """The outline of a hill range: smooth waves plus jitter, closed along the bottom."""
    phases = [(rng.uniform(0.5, 1.5) * (k + 1), rng.uniform(0, math.tau)) for k in range(waves)]
    points = []
    for x in range(0, width + 17, 16):
        y = base
        for k, (freq, phase) in enumerate(phases):
            y -= amplitude / (k + 1) * math.sin(x / width * math.tau * freq + phase)
        points.append((x, y + rng.uniform(-2, 2)))
    floor = bottom if bottom is not None else 10_000
    return points + [(width + 16, floor), (0, floor)]


def polygon_mask(size, polygons, scale=2):
    """An anti-aliased mask of polygons given in image coordinates."""
    def draw(d, s):
        for poly in polygons:
            d.polygon([(x * s, y * s) for x, y in poly], fill=255)
    return mask(size, draw, scale)


def blur(layer_mask, radius):
    """A softened copy of a mask."""
    return layer_mask.filter(ImageFilter.GaussianBlur(radius))


# Portraits and stage figures ------------------------------------------------------------
#
# Both are drawn from a character's look (CHARACTERS): the portrait a 512 x 768 bust for the
# dialogue box, the figure a 240 x 300 whole body for the scene, its feet on the bottom edge.
# Shapes are given in the drawing's own units and scaled by the painter, so the two share
# their parts (hair, clothes, accessories) and differ only in proportions.

DARK = "#2A2630"
SKIN = "#EFD9C6"


class Painter:
    """Paints anti-aliased shapes onto an RGBA image in units of scale pixels."""

    def __init__(self, img, scale=1.0, dx=0.0, dy=0.0):
        self.img, self.k, self.dx, self.dy = img, scale, dx, dy

    def _xy(self, x, y):
        return (self.dx + x * self.k, self.dy + y * self.k)

    def _box(self, box):
        x0, y0 = self._xy(box[0], box[1])
        x1, y1 = self._xy(box[2], box[3])
        return (x0, y0, x1, y1)

    def ellipse(self, box, colour, opacity=1.0, soft=0):
        b = self._box(box)
        m = mask(self.img.size, lambda d, s: d.ellipse([v * s for v in b], fill=255), 2)
        fill(self.img, colour, blur(m, soft * self.k) if soft else m, opacity)

    def rounded(self, box, radius, colour, opacity=1.0, soft=0):
        b = self._box(box)
        m = mask(self.img.size, lambda d, s: d.rounded_rectangle([v * s for v in b], radius * self.k * s, fill=255), 2)
        fill(self.img, colour, blur(m, soft * self.k) if soft else m, opacity)

    def polygon(self, points, colour, opacity=1.0, soft=0):
        m = polygon_mask(self.img.size, [[self._xy(x, y) for x, y in points]])
        fill(self.img, colour, blur(m, soft * self.k) if soft else m, opacity)

    def line(self, points, width, colour, opacity=1.0):
        pts = [self._xy(x, y) for x, y in points]
        m = mask(self.img.size, lambda d, s: d.line([(x * s, y * s) for x, y in pts], fill=255,
                                                   width=max(1, round(width * self.k * s)), joint="curve"), 2)
        fill(self.img, colour, m, opacity)

    def arc(self, box, start, end, width, colour, opacity=1.0):
        b = self._box(box)
        m = mask(self.img.size, lambda d, s: d.arc([v * s for v in b], start, end, fill=255,
                                                  width=max(1, round(width * self.k * s))), 2)
        fill(self.img, colour, m, opacity)

    def chord(self, box, start, end, colour, opacity=1.0, soft=0):
        b = self._box(box)
        m = mask(self.img.size, lambda d, s: d.chord([v * s for v in b], start, end, fill=255), 2)
        fill(self.img, colour, blur(m, soft * self.k) if soft else m, opacity)

    def shaded(self, shape, stops, opacity=1.0):
        """Fills a shape drawn by shape(painter-like draw, s) with a vertical gradient."""
        m = mask(self.img.size, lambda d, s: shape(d, s), 2)
        fill(self.img, gradient(self.img.size, stops), m, opacity)


def face(p, look, cx, cy, w, h):
    """Eyes, brows, nose and mouth on a face of width w and height h centred at (cx, cy)."""
    ex, ey = w * 0.21, cy + h * 0.04
    eye_w, eye_h = w * 0.085, h * 0.075
    ink = mix(look["hair"], DARK, 0.5)
    for side in (-1, 1):
        x = cx + side * ex
        if look.get("eyes") == "narrow":
            p.arc((x - eye_w, ey - eye_h * 0.6, x + eye_w, ey + eye_h * 0.9), 200, 340, max(2, w * 0.025), ink)
            p.ellipse((x - eye_w * 0.45, ey - eye_h * 0.15, x + eye_w * 0.45, ey + eye_h * 0.55), ink)
        else:
            p.ellipse((x - eye_w * 0.62, ey - eye_h * 0.7, x + eye_w * 0.62, ey + eye_h * 0.7), ink)
            p.ellipse((x - eye_w * 0.1, ey - eye_h * 0.5, x + eye_w * 0.3, ey - eye_h * 0.1), "#FFFFFF", 0.9)
        brow = look.get("brows", 0.022)
        tilt = look.get("brow_tilt", 0)
        by = ey - h * 0.12
        inner, outer = (x - side * eye_w * 0.9, by + tilt * h), (x + side * eye_w * 1.1, by - h * 0.01)
        p.line([inner, outer], max(2, w * brow), mix(look["hair"], DARK, 0.3))
    p.line([(cx + w * 0.01, cy + h * 0.12), (cx - w * 0.02, cy + h * 0.2), (cx + w * 0.02, cy + h * 0.21)],
           max(1.5, w * 0.014), mix(SKIN, "#8A5A48", 0.55), 0.8)
    mouth = look.get("mouth", "calm")
    my = cy + h * 0.31
    if mouth == "smile":
        p.arc((cx - w * 0.11, my - h * 0.07, cx + w * 0.11, my + h * 0.04), 20, 160, max(2, w * 0.02), "#9A4A44")
    elif mouth == "firm":
        p.line([(cx - w * 0.08, my), (cx + w * 0.08, my)], max(2, w * 0.02), "#8A4A44")
    else:
        p.arc((cx - w * 0.08, my - h * 0.04, cx + w * 0.08, my + h * 0.02), 30, 150, max(2, w * 0.018), "#9A4A44")
    if look.get("blush"):
        for side in (-1, 1):
            p.ellipse((cx + side * w * 0.3 - w * 0.07, cy + h * 0.17, cx + side * w * 0.3 + w * 0.07, cy + h * 0.24),
                      "#E39A8E", 0.45, soft=3)
    if look.get("stubble"):
        p.chord((cx - w * 0.36, cy + h * 0.12, cx + w * 0.36, cy + h * 0.5), 20, 160, mix(SKIN, DARK, 0.35), 0.16, soft=3)


def hair_back(p, look, cx, top, w, h):
    """The hair behind the head: long hair, a ponytail."""
    colour = look["hair"]
    style = look["style"]
    if style == "long":
        p.rounded((cx - w * 0.56, top + h * 0.1, cx + w * 0.56, top + h * 1.45), w * 0.4, colour)
    if style == "ponytail":
        p.polygon([(cx + w * 0.2, top + h * 0.12), (cx + w * 0.62, top + h * 0.05), (cx + w * 0.78, top + h * 0.5),
                   (cx + w * 0.66, top + h * 1.35), (cx + w * 0.42, top + h * 0.95), (cx + w * 0.36, top + h * 0.3)],
                  colour)
    if style == "braid":
        for k in range(5):
            y = top + h * (0.75 + 0.17 * k)
            p.ellipse((cx + w * 0.34, y, cx + w * 0.6, y + h * 0.2), mix(colour, "#FFFFFF", 0.06 * (k % 2)))
    if style == "bun":
        p.ellipse((cx - w * 0.26, top - h * 0.22, cx + w * 0.26, top + h * 0.22), colour)
        p.line([(cx - w * 0.34, top - h * 0.02), (cx + w * 0.34, top - h * 0.14)], w * 0.035, "#D9B56A")


def hair_front(p, look, cx, top, w, h):
    """The hair over the head: a cap of hair and its fringe in the character's style."""
    colour = look["hair"]
    style = look["style"]
    if style == "cap":
        return
    p.chord((cx - w * 0.54, top - h * 0.04, cx + w * 0.54, top + h * 0.82), 180, 360, colour)
    if style == "short":
        spikes = [(cx - w * 0.52, top + h * 0.42)]
        for k in range(6):
            x = cx - w * 0.46 + k * w * 0.18
            spikes += [(x, top + h * 0.2), (x + w * 0.1, top + h * (0.3 + 0.05 * (k % 2)))]
        spikes += [(cx + w * 0.52, top + h * 0.42), (cx + w * 0.5, top + h * 0.16), (cx - w * 0.5, top + h * 0.16)]
        p.polygon(spikes, colour)
        p.ellipse((cx - w * 0.56, top + h * 0.2, cx - w * 0.38, top + h * 0.58), colour)
        p.ellipse((cx + w * 0.38, top + h * 0.2, cx + w * 0.56, top + h * 0.58), colour)
        p.polygon([(cx - w * 0.1, top - h * 0.01), (cx + w * 0.04, top - h * 0.08), (cx + w * 0.08, top + h * 0.06)], colour)
    elif style in ("long", "ponytail", "braid"):
        p.polygon([(cx - w * 0.52, top + h * 0.42), (cx - w * 0.4, top + h * 0.16), (cx + w * 0.1, top + h * 0.12),
                   (cx + w * 0.52, top + h * 0.3), (cx + w * 0.5, top + h * 0.5), (cx + w * 0.12, top + h * 0.3),
                   (cx - w * 0.2, top + h * 0.4)], colour)
        if style == "long":
            p.rounded((cx - w * 0.56, top + h * 0.3, cx - w * 0.4, top + h * 1.05), w * 0.08, colour)
            p.rounded((cx + w * 0.4, top + h * 0.3, cx + w * 0.56, top + h * 1.05), w * 0.08, colour)
    elif style == "swept":
        p.polygon([(cx - w * 0.54, top + h * 0.46), (cx - w * 0.5, top + h * 0.16), (cx + w * 0.2, top + h * 0.02),
                   (cx + w * 0.56, top + h * 0.3), (cx + w * 0.54, top + h * 0.42), (cx - w * 0.1, top + h * 0.24)],
                  colour)
    elif style == "bun":
        p.polygon([(cx - w * 0.52, top + h * 0.4), (cx - w * 0.3, top + h * 0.16), (cx, top + h * 0.26),
                   (cx + w * 0.3, top + h * 0.16), (cx + w * 0.52, top + h * 0.4), (cx + w * 0.5, top + h * 0.2),
                   (cx - w * 0.5, top + h * 0.2)], colour)


def headwear(p, look, cx, top, w, h):
    """Caps and bands over the hair."""
    wear = look.get("headwear")
    if wear == "cap":
        cap = look["cap"]
        p.chord((cx - w * 0.55, top - h * 0.06, cx + w * 0.55, top + h * 0.74), 180, 360, cap)
        p.rounded((cx - w * 0.58, top + h * 0.28, cx + w * 0.68, top + h * 0.38), w * 0.05, mix(cap, DARK, 0.4))
        p.ellipse((cx - w * 0.07, top + h * 0.06, cx + w * 0.07, top + h * 0.18), mix(cap, "#FFFFFF", 0.45), 0.9)
        p.ellipse((cx - w * 0.56, top + h * 0.34, cx - w * 0.4, top + h * 0.55), look["hair"])
        p.ellipse((cx + w * 0.4, top + h * 0.34, cx + w * 0.56, top + h * 0.55), look["hair"])
    elif wear == "band":
        band = look["cap"]
        p.rounded((cx - w * 0.53, top + h * 0.22, cx + w * 0.53, top + h * 0.32), w * 0.04, band)
        p.polygon([(cx + w * 0.5, top + h * 0.26), (cx + w * 0.78, top + h * 0.36), (cx + w * 0.7, top + h * 0.44),
                   (cx + w * 0.5, top + h * 0.32)], band)
    elif wear == "goggles":
        strap = "#3A3230"
        p.rounded((cx - w * 0.54, top + h * 0.2, cx + w * 0.54, top + h * 0.27), w * 0.03, strap)
        for side in (-1, 1):
            x = cx + side * w * 0.2
            p.ellipse((x - w * 0.15, top + h * 0.1, x + w * 0.15, top + h * 0.34), "#B8893E")
            p.ellipse((x - w * 0.1, top + h * 0.14, x + w * 0.1, top + h * 0.3), "#8FD3D0")
            p.ellipse((x - w * 0.05, top + h * 0.15, x + w * 0.01, top + h * 0.21), "#FFFFFF", 0.8)


def outfit(p, look, cx, top, w, bottom):
    """The clothes from the shoulder line top down to bottom (w the shoulder width): the body in the
    coat's colours, the collar and the straps and buttons on it (kept inside the body), then what
    sits over the shoulders (a scarf, shoulder plates, a cloak)."""
    coat = look["coat"]
    inner = look.get("inner", mix(coat, DARK, 0.55))
    worn = look.get("wear", ())
    box = p._box((cx - w / 2, top, cx + w / 2, bottom))
    radius = min(w * 0.3, (bottom - top) / 2) * p.k
    shape = mask(p.img.size, lambda d, s: d.rounded_rectangle([v * s for v in box], radius * s, fill=255), 2)
    fill(p.img, gradient(p.img.size, [mix(coat, "#FFFFFF", 0.14), coat, mix(coat, DARK, 0.42)]), shape)
    layer = Image.new("RGBA", p.img.size, (0, 0, 0, 0))
    q = Painter(layer, p.k, p.dx, p.dy)
    collar = look.get("collar", "v")
    if collar == "v":
        q.polygon([(cx - w * 0.16, top - 2), (cx, top + w * 0.3), (cx + w * 0.16, top - 2)], inner)
    elif collar == "stand":
        q.polygon([(cx - w * 0.14, top - 2), (cx - w * 0.06, top + w * 0.28), (cx + w * 0.06, top + w * 0.28),
                   (cx + w * 0.14, top - 2)], inner)
        for side in (-1, 1):
            q.polygon([(cx + side * w * 0.2, top - 2), (cx + side * w * 0.1, top + w * 0.02),
                       (cx + side * w * 0.02, top + w * 0.3), (cx + side * w * 0.24, top + w * 0.12)],
                      mix(coat, DARK, 0.25))
    elif collar == "round":
        q.chord((cx - w * 0.18, top - w * 0.12, cx + w * 0.18, top + w * 0.14), 0, 180, inner)
    belt = [(cx - w * 0.42, top), (cx - w * 0.3, top - w * 0.04), (cx + w * 0.48, top + w * 0.9), (cx + w * 0.34, top + w * 0.94)]
    mirrored = [(2 * cx - x, y) for x, y in belt]
    if "apron" in worn:
        q.rounded((cx - w * 0.28, top + w * 0.22, cx + w * 0.28, bottom + w), w * 0.08, "#F1E4CC")
        for side in (-1, 1):
            q.line([(cx + side * w * 0.27, top + w * 0.26), (cx + side * w * 0.14, top - w * 0.02)], w * 0.03, "#F1E4CC")
    if "buttons" in worn:
        for k in range(3):
            y = top + w * (0.32 + 0.16 * k)
            for side in (-1, 1):
                q.ellipse((cx + side * w * 0.2 - w * 0.022, y, cx + side * w * 0.2 + w * 0.022, y + w * 0.044), "#D8C07A")
    if "sling" in worn:
        q.polygon(belt, "#6B4A30")
        q.rounded((cx + w * 0.1, top + w * 0.46, cx + w * 0.2, top + w * 0.56), w * 0.015, "#C9A24A")
    if "satchel" in worn:
        q.polygon(belt, "#6E5440")
    if "spyglass" in worn:
        q.polygon(mirrored, "#4A3A30")
        q.rounded((cx - w * 0.36, top + w * 0.58, cx - w * 0.08, top + w * 0.68), w * 0.03, "#B8893E")
    if "whistle" in worn:
        q.line([(cx - w * 0.12, top), (cx, top + w * 0.34), (cx + w * 0.12, top)], w * 0.012, "#D9D0B8")
        q.rounded((cx - w * 0.035, top + w * 0.32, cx + w * 0.035, top + w * 0.42), w * 0.015, "#C9A24A")
    layer.putalpha(ImageChops.multiply(layer.getchannel("A"), shape))
    p.img.alpha_composite(layer)
    if "cloak" in worn:
        p.polygon([(cx - w * 0.5, top + w * 0.06), (cx - w * 0.22, top - w * 0.05), (cx + w * 0.22, top - w * 0.05),
                   (cx + w * 0.5, top + w * 0.06), (cx + w * 0.54, top + w * 0.36), (cx, top + w * 0.22),
                   (cx - w * 0.54, top + w * 0.36)], mix(coat, "#D8E0E8", 0.22))
        p.ellipse((cx - w * 0.04, top + w * 0.15, cx + w * 0.04, top + w * 0.23), "#C9A24A")
    if "plates" in worn:
        metal = mix(coat, "#9A9C90", 0.5)
        for side in (-1, 1):
            x = cx + side * w * 0.38
            p.chord((x - w * 0.14, top - w * 0.02, x + w * 0.14, top + w * 0.2), 180, 360, metal)
            p.chord((x - w * 0.14, top + w * 0.03, x + w * 0.14, top + w * 0.25), 180, 360, mix(metal, DARK, 0.25))
            p.ellipse((x - w * 0.018, top + w * 0.04, x + w * 0.018, top + w * 0.076), "#D8D4C0")
    if "scarf" in worn:
        scarf = look.get("scarf", "#B9A58C")
        p.rounded((cx - w * 0.24, top - w * 0.07, cx + w * 0.24, top + w * 0.1), w * 0.08, scarf)
        p.polygon([(cx + w * 0.06, top + w * 0.04), (cx + w * 0.2, top + w * 0.04), (cx + w * 0.24, top + w * 0.46),
                   (cx + w * 0.1, top + w * 0.42)], mix(scarf, DARK, 0.15))


def bust(look):
    """A 512 x 768 portrait: the head, the shoulders and the clothes of a character."""
    img = Image.new("RGBA", PORTRAIT_SIZE, (0, 0, 0, 0))
    p = Painter(img)
    accent = look["accent"]
    glow(img, (256, 360), 250, accent, 0.32, 1.6)
    if look["style"] == "creature":
        creature_bust(p, look)
        return img
    grey = look.get("silhouette")
    cx, top, w, h = 256, 168, 176, 236
    shoulders = look.get("shoulders", 400)
    if grey:
        look = dict(look, hair=mix(grey, DARK, 0.25), coat=grey, inner=mix(grey, DARK, 0.3), cap=mix(grey, DARK, 0.2))
    hair_back(p, look, cx, top, w, h)
    outfit(p, look, cx, 456, shoulders, 1000)
    skin = mix(grey, "#FFFFFF", 0.08) if grey else mix(SKIN, accent, 0.06)
    p.rounded((cx - 34, top + h - 50, cx + 34, 476), 24, skin)
    p.ellipse((cx - 40, top + h - 54, cx + 40, top + h + 10), mix(skin, DARK, 0.3), 0.45, soft=8)
    for side in (-1, 1):
        p.ellipse((cx + side * w * 0.5 - 14, top + h * 0.44, cx + side * w * 0.5 + 14, top + h * 0.64), skin)
    p.ellipse((cx - w / 2, top, cx + w / 2, top + h), skin)
    if not grey:
        face(p, look, cx, top + h * 0.5, w, h)
    hair_front(p, look, cx, top, w, h)
    headwear(p, look, cx, top, w, h)
    if not grey and look.get("pen"):
        p.line([(cx - w * 0.46, top + h * 0.62), (cx - w * 0.66, top + h * 0.3)], 8, "#3A2A22")
        p.line([(cx - w * 0.64, top + h * 0.33), (cx - w * 0.68, top + h * 0.27)], 8, "#E8DCCB")
    return img


def figure(look):
    """A 240 x 300 whole figure for the scene, feet on the bottom edge: a big head over a small
    body, in the clothes and colours of the portrait."""
    img = Image.new("RGBA", FIGURE_SIZE, (0, 0, 0, 0))
    p = Painter(img)
    W, H = FIGURE_SIZE
    p.ellipse((W * 0.2, H - 18, W * 0.8, H - 2), "#000000", 0.35, soft=4)
    if look["style"] == "creature":
        creature_figure(p, look)
        return img
    cx = W / 2
    head_w, head_h = 112, 124
    head_top = 30
    shoulder_y = head_top + head_h - 8
    body_w = look.get("shoulders", 400) * 0.36
    hair_back(p, look, cx, head_top, head_w, head_h)
    legs = mix(look["coat"], DARK, 0.6)
    for side in (-1, 1):
        p.rounded((cx + side * 22 - 15, H - 70, cx + side * 22 + 15, H - 10), 10, legs)
        p.rounded((cx + side * 24 - 20, H - 24, cx + side * 24 + 22, H - 6), 8, "#2A2224")
    coat = look["coat"]
    small = dict(look, wear=tuple(x for x in look.get("wear", ()) if x not in ("buttons", "whistle")))
    outfit(p, small, cx, shoulder_y, body_w, H - 52)
    for side in (-1, 1):
        x = cx + side * (body_w / 2 + 2)
        p.rounded((x - 13, shoulder_y + 14, x + 13, H - 78), 13, mix(coat, DARK, 0.22))
        p.ellipse((x - 11, H - 90, x + 11, H - 68), mix(SKIN, look["accent"], 0.06))
    skin = mix(SKIN, look["accent"], 0.06)
    for side in (-1, 1):
        p.ellipse((cx + side * head_w * 0.5 - 9, head_top + head_h * 0.46, cx + side * head_w * 0.5 + 9,
                   head_top + head_h * 0.66), skin)
    p.ellipse((cx - head_w / 2, head_top, cx + head_w / 2, head_top + head_h), skin)
    face(p, dict(look, brows=look.get("brows", 0.022) * 1.3), cx, head_top + head_h * 0.54, head_w, head_h)
    hair_front(p, look, cx, head_top, head_w, head_h)
    headwear(p, look, cx, head_top, head_w, head_h)
    return img


def creature_parts(p, look, cx, cy, r):
    """Qiro: a round body, two pairs of long ears (one up, one drooping aside), big green eyes."""
    body = look["coat"]
    dark = "#24322C"
    inner = mix(body, "#F4C8C8", 0.5)
    def ear(base, angle, length, width, colour):
        """A long rounded ear from base, pointing at angle (degrees, 0 = right, 90 = up)."""
        a = math.radians(angle)
        ux, uy = math.cos(a), -math.sin(a)
        nx, ny = -uy, ux
        points = []
        for k in range(25):
            t = k / 24
            along = length * t
            half = width * math.sin(math.pi * min(1.0, t * 1.08)) ** 0.7 * (1 - 0.35 * t)
            points.append((base[0] + ux * along + nx * half, base[1] + uy * along + ny * half))
        for k in range(24, -1, -1):
            t = k / 24
            along = length * t
            half = width * math.sin(math.pi * min(1.0, t * 1.08)) ** 0.7 * (1 - 0.35 * t)
            points.append((base[0] + ux * along - nx * half, base[1] + uy * along - ny * half))
        p.polygon(points, colour)

    for side in (-1, 1):
        ear((cx + side * r * 0.7, cy - r * 0.05), 90 - side * 118, r * 1.35, r * 0.22, mix(body, dark, 0.15))
        ear((cx + side * r * 0.74, cy - r * 0.05), 90 - side * 118, r * 1.1, r * 0.11, inner)
    for side in (-1, 1):
        ear((cx + side * r * 0.34, cy - r * 0.6), 90 - side * 14, r * 1.6, r * 0.24, body)
        ear((cx + side * r * 0.34, cy - r * 0.68), 90 - side * 14, r * 1.3, r * 0.12, inner)
    p.shaded(lambda d, s: d.ellipse([v * s for v in p._box((cx - r, cy - r * 0.85, cx + r, cy + r * 1.05))], fill=255),
             [mix(body, "#FFFFFF", 0.35), body, mix(body, dark, 0.3)])
    p.ellipse((cx - r * 0.55, cy - r * 0.6, cx - r * 0.05, cy - r * 0.15), "#FFFFFF", 0.3, soft=6)
    for side in (-1, 1):
        x = cx + side * r * 0.38
        p.ellipse((x - r * 0.27, cy - r * 0.2, x + r * 0.27, cy + r * 0.36), dark)
        p.ellipse((x - r * 0.2, cy - r * 0.12, x + r * 0.2, cy + r * 0.3), "#7CF0B0")
        p.ellipse((x - r * 0.1, cy - r * 0.02, x + r * 0.1, cy + r * 0.22), "#0E2A1E")
        p.ellipse((x - r * 0.04, cy - r * 0.1, x + r * 0.1, cy + r * 0.03), "#FFFFFF", 0.95)
        p.ellipse((x - r * 0.18 + side * r * 0.05, cy + r * 0.42, x + r * 0.12 + side * r * 0.05, cy + r * 0.56),
                  "#E8A0A0", 0.6, soft=2)
    p.arc((cx - r * 0.12, cy + r * 0.36, cx + r * 0.12, cy + r * 0.56), 20, 160, max(2, r * 0.05), dark)
    for side in (-1, 1):
        p.ellipse((cx + side * r * 0.5 - r * 0.22, cy + r * 0.82, cx + side * r * 0.5 + r * 0.22, cy + r * 1.1),
                  mix(body, dark, 0.2))


def creature_bust(p, look):
    creature_parts(p, look, 256, 470, 150)


def creature_figure(p, look):
    W, H = FIGURE_SIZE
    creature_parts(p, look, W / 2, H - 82, 62)


# Backgrounds ---------------------------------------------------------------------------

def sky(stops):
    """The sky of a background: the colours run from the top down to the horizon at 75 %."""
    w, h = BACKGROUND_SIZE
    horizon = int(h * 0.75)
    img = gradient((w, horizon), stops)
    full = Image.new("RGBA", (w, h), rgb(stops[-1]) + (255,))
    full.paste(img, (0, 0))
    return full


def stars(img, rng, count, top):
    """Scatters faint stars above the height top."""
    d = ImageDraw.Draw(img)
    for _ in range(count):
        x, y = rng.uniform(0, img.width), rng.uniform(0, top)
        a = rng.randint(60, 200)
        r = rng.choice((1, 1, 1, 2))
        d.ellipse((x - r, y - r, x + r, y + r), fill=(255, 250, 235, a))


def layer_of(img, colour, polys, softness=0, opacity=1.0):
    """Fills polygons onto img in one colour, optionally softened."""
    m = polygon_mask(img.size, polys)
    if softness:
        m = blur(m, softness)
    fill(img, colour, m, opacity)


def fog(img, y, height, colour, opacity):
    """A soft horizontal band of haze centred at y."""
    m = Image.new("L", img.size, 0)
    ImageDraw.Draw(m).rectangle((0, y - height / 2, img.width, y + height / 2), fill=255)
    fill(img, colour, blur(m, height / 2), opacity)


def pine(x, base, height, width):
    """Polygons of a pine tree: stacked tiers and a trunk."""
    polys = [[(x - width * 0.06, base), (x + width * 0.06, base), (x + width * 0.06, base - height * 0.2), (x - width * 0.06, base - height * 0.2)]]
    for k in range(4):
        top = base - height * (0.35 + 0.22 * k) - height * 0.14
        bottom = base - height * (0.12 + 0.22 * k)
        half = width / 2 * (1 - 0.2 * k)
        polys.append([(x - half, bottom), (x, top), (x + half, bottom)])
    return polys


def branch(polys, x, y, angle, length, thick, depth, rng):
    """Adds the polygons of a bare branching tree."""
    x2, y2 = x + math.cos(angle) * length, y - math.sin(angle) * length
    nx, ny = math.sin(angle) * thick / 2, math.cos(angle) * thick / 2
    polys.append([(x - nx, y - ny), (x + nx, y + ny), (x2 + nx * 0.6, y2 + ny * 0.6), (x2 - nx * 0.6, y2 - ny * 0.6)])
    if depth == 0:
        return
    for turn in (-1, 1):
        branch(polys, x2, y2, angle + turn * rng.uniform(0.3, 0.7), length * rng.uniform(0.6, 0.78), thick * 0.62, depth - 1, rng)


def scene_street(img, stops, rng):
    """Dusk over an old street: two rows of houses with lit windows, street lamps."""
    w, h = img.size
    street_y = int(h * 0.8)
    glow(img, (w * 0.62, h * 0.72), 760, stops[-1], 0.55)
    rows = [(mix(stops[1], stops[2], 0.35), (260, 520), (90, 170), 0.0),
            (mix(stops[0], "#151520", 0.4), (170, 420), (150, 260), 0.3)]
    for colour, (lo, hi), (narrow, wide), lit in rows:
        blocks, windows = [], []
        x = -40
        while x < w:
            bw, bh = rng.randint(narrow, wide), rng.randint(lo, hi)
            top = street_y - bh
            blocks.append([(x, street_y + 4), (x, top), (x + bw, top), (x + bw, street_y + 4)])
            blocks.append([(x - 20, top + 4), (x - 28, top - 6), (x + bw / 2, top - bw * 0.3), (x + bw + 28, top - 6), (x + bw + 20, top + 4)])
            for wy in range(top + 36, street_y - 60, 72):
                for wx in range(x + 22, x + bw - 40, 56):
                    if rng.random() < lit:
                        windows.append((wx, wy))
            x += bw + rng.randint(0, 24)
        layer_of(img, colour, blocks)
        d = ImageDraw.Draw(img)
        for wx, wy in windows:
            glow(img, (wx + 11, wy + 15), 40, "#F2B86E", 0.3)
            d.rectangle((wx, wy, wx + 22, wy + 30), fill=(242, 196, 128, 235))
    img.alpha_composite(gradient((w, h - street_y), [mix(stops[0], "#101018", 0.5), "#0E0E14"]), (0, street_y))
    for lx in (240, 980, 1700):
        layer_of(img, "#121218", [[(lx - 5, h), (lx - 5, h * 0.5), (lx + 5, h * 0.5), (lx + 5, h)], [(lx - 22, h * 0.5), (lx + 22, h * 0.5), (lx + 14, h * 0.48), (lx - 14, h * 0.48)]])
        glow(img, (lx, h * 0.51), 150, "#F6C27A", 0.6)
        glow(img, (lx, h * 0.9), 260, "#F6C27A", 0.14)
    fog(img, street_y - 10, 160, stops[-1], 0.22)


def battlements(img, colour, top, bottom, spacing, merlon):
    """A wall across the whole image from top down to bottom, with merlons (width, height) every
    spacing along its top."""
    w = img.width
    wall = [[(0, bottom), (0, top), (w, top), (w, bottom)]]
    for x in range(0, w, spacing):
        wall.append([(x, top), (x, top - merlon[1]), (x + merlon[0], top - merlon[1]), (x + merlon[0], top)])
    layer_of(img, colour, wall)


def masonry(size, box, course, brick, start, shift, ink):
    """The mortar lines of brickwork inside box (left, top, right, bottom), as a mask of value ink:
    courses course high, bricks brick wide, the joints of a course start at left + start, every
    other course shifted by shift."""
    left, top, right, bottom = box
    lines = Image.new("L", size, 0)
    d = ImageDraw.Draw(lines)
    for row, y in enumerate(range(top, bottom, course)):
        d.line((left, y, right, y), fill=ink, width=2)
        for x in range(left + start + (row % 2) * shift, right, brick):
            d.line((x, y, x, y + course), fill=ink, width=2)
    clipped = Image.new("L", size, 0)
    clipped.paste(lines.crop(box), box[:2])
    return clipped


def hut(img, stops, rng):
    """The watch's barracks at night: hills, pines and a hut with a warm window; the ground line."""
    w, h = img.size
    layer_of(img, mix(stops[1], stops[2], 0.4), [ridge(w, h * 0.62, 50, rng)])
    trees = []
    for x in range(-40, w + 60, 70):
        trees += pine(x + rng.uniform(-20, 20), h * 0.74, rng.uniform(180, 300), rng.uniform(90, 130))
    layer_of(img, mix(stops[0], stops[1], 0.5), trees)
    layer_of(img, "#0A0F18", [ridge(w, h * 0.8, 14, rng)])
    hx, hy = 760, int(h * 0.8)
    outline = [[(hx, hy), (hx, hy - 230), (hx + 420, hy - 230), (hx + 420, hy)],
               [(hx - 50, hy - 222), (hx + 210, hy - 400), (hx + 470, hy - 222)],
               [(hx + 300, hy - 330), (hx + 300, hy - 400), (hx + 340, hy - 400), (hx + 340, hy - 300)]]
    layer_of(img, "#080B12", outline)
    glow(img, (hx + 140, hy - 130), 200, "#E8A058", 0.5)
    ImageDraw.Draw(img).rectangle((hx + 100, hy - 170, hx + 180, hy - 90), fill=(240, 176, 100, 255))
    ImageDraw.Draw(img).rectangle((hx + 137, hy - 170, hx + 143, hy - 90), fill=(8, 11, 18, 255))
    return hx, hy


def puddle_glow(img, hx, hy, opacity):
    """The window's light lying in the wet ground below it."""
    puddle = Image.new("L", img.size, 0)
    ImageDraw.Draw(puddle).rectangle((hx + 100, hy + 20, hx + 180, img.height - 60), fill=255)
    fill(img, "#E8A058", blur(puddle, 22), opacity)


def scene_rain_hut(img, stops, rng):
    """A rainy night: hills, pines, a hut with a warm window and its reflection, rain."""
    w, h = img.size
    glow(img, (w * 0.8, h * 0.18), 160, "#9FB3CC", 0.25)
    hx, hy = hut(img, stops, rng)
    puddle_glow(img, hx, hy, 0.25)
    rain = Image.new("L", img.size, 0)
    d = ImageDraw.Draw(rain)
    for _ in range(1400):
        x, y, length = rng.uniform(-100, w), rng.uniform(-60, h), rng.uniform(30, 80)
        d.line((x, y, x + length * 0.22, y + length), fill=rng.randint(40, 120), width=1)
    fill(img, "#B8CBE0", blur(rain, 0.6), 0.8)
    fog(img, h * 0.8, 120, stops[2], 0.2)


def scene_after_rain(img, stops, rng):
    """The same hut after the rain, past midnight: the clouds part round a moon, the eaves drip,
    the wet ground holds the window's light; no rain falls."""
    w, h = img.size
    glow(img, (w * 0.78, h * 0.17), 260, "#C9D6E6", 0.35)
    fill(img, "#EEF2F6", mask(img.size, lambda d, s: d.ellipse(((w * 0.78 - 34) * s, (h * 0.17 - 34) * s,
                                                                (w * 0.78 + 34) * s, (h * 0.17 + 34) * s), fill=255), 2))
    for cx, cy, cw in ((w * 0.66, h * 0.16, 380), (w * 0.9, h * 0.24, 300), (w * 0.25, h * 0.12, 460), (w * 0.46, h * 0.27, 340)):
        cloud = mask(img.size, lambda d, s: [d.ellipse(((cx + dx - cw * r) * s, (cy + dy - cw * r * 0.32) * s,
                                                         (cx + dx + cw * r) * s, (cy + dy + cw * r * 0.32) * s), fill=255)
                                               for dx, dy, r in ((0, 0, 0.5), (-cw * 0.3, 12, 0.34), (cw * 0.32, 10, 0.32))], 2)
        fill(img, mix(stops[1], "#0C1220", 0.35), blur(cloud, 10), 0.85)
        fill(img, "#B8C8DC", blur(cloud, 30), 0.08)
    stars(img, random.Random(rng.random()), 60, h * 0.3)
    hx, hy = hut(img, stops, random.Random(12))
    puddle_glow(img, hx, hy, 0.32)
    d = ImageDraw.Draw(img)
    for k in range(9):
        x = hx - 40 + k * 60 + rng.uniform(-8, 8)
        y = hy - 218 + rng.uniform(10, 60)
        d.ellipse((x - 2, y - 3, x + 2, y + 3), fill=(200, 214, 232, 200))
    ripples = Image.new("L", img.size, 0)
    r = ImageDraw.Draw(ripples)
    for _ in range(14):
        x, y = rng.uniform(200, w - 200), rng.uniform(hy + 30, h - 40)
        rw = rng.uniform(30, 70)
        r.ellipse((x - rw, y - rw * 0.18, x + rw, y + rw * 0.18), outline=140, width=2)
    fill(img, "#9FB3CC", blur(ripples, 0.8), 0.45)
    fog(img, h * 0.8, 120, stops[2], 0.16)


def bell(img, cx, top, width, colour, tongue=None):
    """A great bronze bell hanging from top, width wide; tongue: 'chained' (bound with iron chains)
    or None (the bell hangs empty)."""
    height = width * 1.05

    def half(t):
        """The bell's half width at t (0 the crown, 1 the lip), as a fraction of width."""
        if t < 0.14:
            return 0.13 + 0.17 * math.sin(t / 0.14 * math.pi / 2)
        if t < 0.72:
            return 0.3 + 0.04 * (t - 0.14) / 0.58
        return 0.34 + 0.22 * ((t - 0.72) / 0.28) ** 1.8

    profile = [(half(k / 40), k / 40) for k in range(41)]
    shape = [(cx + width * a, top + height * t) for a, t in profile]
    shape += [(cx - width * a, top + height * t) for a, t in reversed(profile)]
    fill(img, mix(colour, "#120C08", 0.5), mask(img.size, lambda d, s: d.ellipse(((cx - width * 0.08) * s, (top - width * 0.1) * s,
                                                                                  (cx + width * 0.08) * s, (top + width * 0.04) * s),
                                                                                 outline=255, width=round(width * 0.03) * s), 2))
    m = polygon_mask(img.size, [shape])
    fill(img, gradient(img.size, [mix(colour, "#FFE6B0", 0.35), colour, mix(colour, "#120C08", 0.6)]), m)
    sheen = polygon_mask(img.size, [[(cx - width * 0.16, top + height * 0.12), (cx - width * 0.08, top + height * 0.12),
                                     (cx - width * 0.18, top + height * 0.92), (cx - width * 0.36, top + height * 0.92)]])
    fill(img, "#FFE8C0", blur(sheen, 12), 0.25)
    for y in (0.2, 0.78, 0.9):
        band = polygon_mask(img.size, [[(cx - width * half(y), top + height * y), (cx + width * half(y), top + height * y),
                                        (cx + width * half(y + 0.03), top + height * (y + 0.03)),
                                        (cx - width * half(y + 0.03), top + height * (y + 0.03))]])
        fill(img, mix(colour, "#120C08", 0.45), band)
    fill(img, "#0A0706", mask(img.size, lambda d, s: d.ellipse(((cx - width * 0.55) * s, (top + height * 0.96) * s,
                                                                (cx + width * 0.55) * s, (top + height * 1.06) * s), fill=255), 2))
    if tongue == "chained":
        fill(img, "#3A2E22", mask(img.size, lambda d, s: d.rounded_rectangle(((cx - 12) * s, (top + height * 0.55) * s,
                                                                             (cx + 12) * s, (top + height * 1.12) * s),
                                                                            10 * s, fill=255), 2))
        d = ImageDraw.Draw(img)
        for k in range(7):
            y = top + height * (0.66 + k * 0.06)
            d.ellipse((cx - 22, y - 8, cx + 22, y + 8), outline=(90, 92, 98, 255), width=4)
        for side in (-1, 1):
            d.line((cx, top + height * 0.7, cx + side * width * 0.48, top + height * 0.98), fill=(80, 82, 88, 255), width=5)


def scene_bell_tower(img, stops, rng):
    """The town's bell tower on a rainy night: beams, the great bell with its tongue chained, a wet
    iron ladder, a lantern's glow, rain through the arches."""
    w, h = img.size
    for ax in (300, 1620):
        arch = mask(img.size, lambda d, s: (d.rectangle(((ax - 190) * s, 300 * s, (ax + 190) * s, 900 * s), fill=255),
                                            d.ellipse(((ax - 190) * s, 110 * s, (ax + 190) * s, 490 * s), fill=255)), 2)
        fill(img, gradient(img.size, ["#0A1020", "#1A2638", "#24324A"]), arch)
        rain = Image.new("L", img.size, 0)
        d = ImageDraw.Draw(rain)
        for _ in range(260):
            x, y, length = ax + rng.uniform(-200, 180), rng.uniform(100, 900), rng.uniform(24, 60)
            d.line((x, y, x + length * 0.2, y + length), fill=rng.randint(60, 150), width=1)
        fill(img, "#B8CBE0", ImageChops.multiply(blur(rain, 0.6), arch), 0.8)
    stone = Image.new("L", img.size, 255)
    for ax in (300, 1620):
        ImageDraw.Draw(stone).rectangle((ax - 190, 300, ax + 190, 900), fill=0)
        ImageDraw.Draw(stone).ellipse((ax - 190, 110, ax + 190, 490), fill=0)
    walls = gradient(img.size, ["#241E22", "#2E2628", "#1A1618"])
    fill(img, walls, stone)
    bricks = masonry(img.size, (0, 30, w, h), 54, 140, -80, 70, 120)
    fill(img, "#0C0A0C", ImageChops.multiply(bricks, stone), 0.45)
    beam = "#3A2818"
    layer_of(img, beam, [[(0, 70), (w, 70), (w, 120), (0, 120)], [(820, 120), (850, 120), (850, 176), (820, 176)],
                         [(1070, 120), (1100, 120), (1100, 176), (1070, 176)]])
    layer_of(img, mix(beam, "#000000", 0.4), [[(0, 112), (w, 112), (w, 120), (0, 120)]])
    glow(img, (960, 460), 520, "#E09A50", 0.28)
    bell(img, 960, 170, 500, "#8A6236", tongue="chained")
    for x in (1390, 1460):
        layer_of(img, "#4A4C52", [[(x - 6, 460), (x + 6, 460), (x + 6, h), (x - 6, h)]])
    for y in range(500, h, 70):
        layer_of(img, "#5A5C62", [[(1384, y), (1466, y), (1466, y + 8), (1384, y + 8)]])
    layer_of(img, "#1A1412", [[(0, 900), (w, 900), (w, h), (0, h)]])
    lx, ly = 520, 820
    layer_of(img, "#2A2220", [[(lx - 30, ly + 40), (lx + 30, ly + 40), (lx + 24, ly - 20), (lx - 24, ly - 20)]])
    glow(img, (lx, ly + 10), 260, "#F6C27A", 0.5)
    fill(img, "#FFE2A8", mask(img.size, lambda d, s: d.rounded_rectangle(((lx - 16) * s, (ly - 10) * s, (lx + 16) * s,
                                                                         (ly + 34) * s), 8 * s, fill=255), 2))
    fog(img, 900, 60, "#3A3440", 0.3)


def scene_camp(img, stops, rng):
    """The camp at dawn: a pale sky warming at the horizon, the low sun behind the hills, tents,
    a fire burnt down to smoke, flags blown west by the east wind."""
    w, h = img.size
    glow(img, (w * 0.78, h * 0.64), 560, "#FFD9A0", 0.65)
    glow(img, (w * 0.78, h * 0.64), 150, "#FFF2D8", 0.8)
    fill(img, "#FFF6E4", mask(img.size, lambda d, s: d.ellipse(((w * 0.78 - 46) * s, (h * 0.64 - 46) * s,
                                                                (w * 0.78 + 46) * s, (h * 0.64 + 46) * s), fill=255), 2))
    for y, length, alpha in ((h * 0.22, 420, 0.25), (h * 0.3, 300, 0.2), (h * 0.16, 520, 0.15)):
        streak = Image.new("L", img.size, 0)
        ImageDraw.Draw(streak).ellipse((w * 0.55 - length, y - 16, w * 0.55 + length, y + 16), fill=255)
        fill(img, "#FFF0E0", blur(streak, 14), alpha)
    layer_of(img, mix(stops[0], "#8A8498", 0.4), [ridge(w, h * 0.64, 60, rng, 3)], opacity=0.9)
    layer_of(img, mix(stops[0], "#4A4A58", 0.55), [ridge(w, h * 0.72, 30, rng)])
    ground = int(h * 0.8)
    img.alpha_composite(gradient((w, h - ground + 40), ["#5A5048", "#3A322E"]), (0, ground - 40))
    fx, fy = w * 0.5, ground + 60
    tents = []
    for tx, tw, th in ((360, 380, 260), (760, 300, 210), (1260, 320, 220), (1600, 400, 280)):
        tents.append([(tx - tw / 2, ground + 30), (tx, ground + 30 - th), (tx + tw / 2, ground + 30)])
    layer_of(img, "#4A3E3A", tents)
    for tx, tw, th in ((360, 380, 260), (760, 300, 210), (1260, 320, 220), (1600, 400, 280)):
        layer_of(img, "#6E5C52", [[(tx, ground + 30 - th), (tx + tw / 2, ground + 30), (tx + tw * 0.12, ground + 30)]], opacity=0.7)
        layer_of(img, "#2A2220", [[(tx - 26, ground + 30), (tx, ground + 30 - th * 0.42), (tx + 26, ground + 30)]])
    for px, top in ((560, ground - 300), (1450, ground - 340)):
        layer_of(img, "#2A2420", [[(px - 4, ground + 20), (px + 4, ground + 20), (px + 4, top), (px - 4, top)]])
        flag = [(px + 4, top + 6)]
        for k in range(9):
            flag.append((px + 4 - k * 17, top + 6 + 8 * math.sin(k * 0.9)))
        for k in range(8, -1, -1):
            flag.append((px + 4 - k * 17, top + 56 + 8 * math.sin(k * 0.9 + 0.6)))
        layer_of(img, "#A8463A", [flag])
    layer_of(img, "#2A1A14", [[(fx - 70, fy + 10), (fx + 70, fy - 10), (fx + 74, fy + 4), (fx - 66, fy + 24)],
                              [(fx + 70, fy + 10), (fx - 70, fy - 10), (fx - 74, fy + 4), (fx + 66, fy + 24)]])
    glow(img, (fx, fy), 70, "#E07A3A", 0.5)
    smoke = Image.new("L", img.size, 0)
    d = ImageDraw.Draw(smoke)
    for k in range(14):
        y = fy - 20 - k * 36
        x = fx - k * k * 2.2
        r = 18 + k * 5
        d.ellipse((x - r, y - r * 0.6, x + r, y + r * 0.6), fill=150)
    fill(img, "#D8D0C8", blur(smoke, 14), 0.45)
    fog(img, h * 0.72, 160, "#F2DCC6", 0.3)


def scene_gate(img, stops, rng):
    """The east gate in the afternoon. Its tower stands left of the middle: the roof ridge (image
    y 250, the scene's y 290) is where chapter 4's creature sits, the seam of its doors (image x
    660, the scene's x -300) where chapter 2's target is; the wall runs on to the right, its walk
    at image y 325 (the scene's 215) where the watch stands."""
    w, h = img.size
    glow(img, (w * 0.62, h * 0.6), 640, stops[-1], 0.5)
    layer_of(img, mix(stops[1], stops[2], 0.3), [ridge(w, h * 0.6, 40, rng)])
    wall_top, ground = 325, int(h * 0.82)
    wall_colour = mix(stops[0], "#2A2630", 0.5)
    battlements(img, wall_colour, wall_top, ground, 64, (36, 24))
    layer_of(img, mix(wall_colour, "#000000", 0.3), [[(0, wall_top), (w, wall_top), (w, wall_top + 12), (0, wall_top + 12)]])
    fill(img, "#12101A", masonry(img.size, (0, wall_top + 40, w, ground), 52, 120, -60, 60, 110), 0.35)
    cx, body_top, half = 660, 300, 250
    tower_colour = mix(stops[0], "#1E1B22", 0.62)
    layer_of(img, tower_colour, [[(cx - half, ground), (cx - half, body_top), (cx + half, body_top), (cx + half, ground)]])
    fill(img, "#0C0A10", masonry(img.size, (cx - half, body_top + 30, cx + half, ground), 44, 100, -40, 50, 120), 0.4)
    roof = mix(tower_colour, "#0C0A10", 0.45)
    ridge_y = 250
    layer_of(img, roof, [[(cx - 330, body_top + 14), (cx - 300, ridge_y + 24), (cx - 200, ridge_y + 4), (cx + 200, ridge_y + 4),
                          (cx + 300, ridge_y + 24), (cx + 330, body_top + 14), (cx + 350, body_top - 8), (cx, body_top - 24),
                          (cx - 350, body_top - 8)]])
    tiles = Image.new("L", img.size, 0)
    d = ImageDraw.Draw(tiles)
    for x in range(cx - 300, cx + 300, 22):
        d.line((x, ridge_y + 8, x + (x - cx) * 0.12, body_top + 4), fill=150, width=2)
    fill(img, "#000000", tiles, 0.35)
    layer_of(img, mix(roof, "#000000", 0.35), [[(cx - 210, ridge_y - 6), (cx + 210, ridge_y - 6), (cx + 210, ridge_y + 6), (cx - 210, ridge_y + 6)]])
    for side in (-1, 1):
        layer_of(img, mix(roof, "#000000", 0.35), [[(cx + side * 206, ridge_y - 4), (cx + side * 236, ridge_y - 30),
                                                    (cx + side * 226, ridge_y + 6)]])
        layer_of(img, roof, [[(cx + side * 340, body_top - 6), (cx + side * 380, body_top - 30), (cx + side * 350, body_top + 10)]])
    for x in (cx - 170, cx + 130):
        ImageDraw.Draw(img).rectangle((x, body_top + 40, x + 40, body_top + 78), fill=rgb(mix(tower_colour, "#000000", 0.55)) + (255,))
    arch_top, arch_w = 420, 150
    arch = mask(img.size, lambda d, s: (d.rectangle(((cx - arch_w) * s, (arch_top + arch_w) * s, (cx + arch_w) * s, ground * s), fill=255),
                                        d.ellipse(((cx - arch_w) * s, arch_top * s, (cx + arch_w) * s, (arch_top + 2 * arch_w) * s), fill=255)), 2)
    fill(img, "#120E0C", arch)
    doors = gradient(img.size, ["#6A4A34", "#54382A", "#3A261C"])
    inner = mask(img.size, lambda d, s: (d.rectangle(((cx - arch_w + 14) * s, (arch_top + arch_w) * s, (cx + arch_w - 14) * s, ground * s), fill=255),
                                         d.ellipse(((cx - arch_w + 14) * s, (arch_top + 14) * s, (cx + arch_w - 14) * s, (arch_top + 2 * arch_w - 14) * s), fill=255)), 2)
    fill(img, doors, inner)
    d = ImageDraw.Draw(img)
    for x in range(cx - arch_w + 40, cx + arch_w - 20, 34):
        d.line((x, arch_top + 30, x, ground), fill=(30, 20, 14, 160), width=3)
    d.line((cx, arch_top + 16, cx, ground), fill=(14, 10, 8, 255), width=6)
    for k, (y, tilt) in enumerate(((arch_top + 130, 14), (arch_top + 250, -10), (arch_top + 370, 8))):
        d.polygon([(cx - arch_w + 18, y), (cx + arch_w - 18, y + tilt), (cx + arch_w - 18, y + tilt + 22), (cx - arch_w + 18, y + 22)],
                  fill=(120, 92, 64, 255) if k % 2 else (104, 78, 54, 255))
    bar_y = arch_top + 200
    d.rectangle((cx - arch_w - 10, bar_y, cx - 10, bar_y + 28), fill=(60, 44, 32, 255))
    d.polygon([(cx + 6, bar_y + 4), (cx + arch_w + 10, bar_y - 6), (cx + arch_w + 10, bar_y + 22), (cx + 6, bar_y + 30)], fill=(60, 44, 32, 255))
    for x in (cx - 24, cx - 8, cx + 10):
        d.line((x, bar_y - 10, x + 6, bar_y + 38), fill=(196, 170, 120, 255), width=4)
    for x in range(80, w, 260):
        if abs(x - cx) > half + 60:
            d.rectangle((x, wall_top + 90, x + 26, wall_top + 130), fill=rgb(mix(wall_colour, "#000000", 0.35)) + (255,))
    ground_img = gradient((w, h - ground), [mix(stops[2], "#5A4A3A", 0.6), "#2E261F"])
    img.alpha_composite(ground_img, (0, ground))
    layer_of(img, mix(stops[2], "#6A5844", 0.5), [[(cx - 120, ground), (cx + 120, ground), (cx + 420, h), (cx - 520, h)]], opacity=0.7)
    fog(img, ground, 90, stops[-1], 0.3)


def scene_old_bell_tower(img, stops, rng):
    """The old bell tower at the forest's end, half fallen, in morning mist: a great bell hangs in
    it with nothing inside, stone steps before it."""
    w, h = img.size
    glow(img, (w * 0.3, h * 0.2), 420, "#FFF6E0", 0.45)
    for index, (base, lightness, spacing, lo, hi) in enumerate(((0.6, 0.55, 60, 160, 240), (0.7, 0.32, 80, 220, 340))):
        polys = [[(-10, h * base - 4), (w + 10, h * base - 4), (w + 10, h), (-10, h)]]
        x = -60
        while x < w + 60:
            tall = rng.uniform(lo, hi)
            if not 1000 < x < 1500 or index == 0:
                polys += pine(x, h * base, tall, tall * 0.42)
            x += spacing * rng.uniform(0.8, 1.6)
        layer_of(img, mix("#0E1A17", stops[2], lightness), polys)
        fog(img, h * base - 20, 140, stops[2], 0.3)
    ground = int(h * 0.78)
    img.alpha_composite(gradient((w, h - ground), [mix(stops[2], "#5A6048", 0.55), "#2A2E24"]), (0, ground))
    tx = 1180
    stone = mix(stops[1], "#3A3A36", 0.55)
    dark = mix(stone, "#000000", 0.4)
    # The bell hangs high, above where the narration box stands, so the line that tells of it
    # does not hide it.
    top = 110
    left = [(tx - 230, ground), (tx - 230, top + 30), (tx - 150, top), (tx - 150, ground)]
    right = [(tx + 150, ground), (tx + 150, 420), (tx + 190, 380), (tx + 214, 470), (tx + 230, 460), (tx + 230, ground)]
    lintel = [(tx - 236, top), (tx + 60, top), (tx + 96, top + 20), (tx + 40, top + 42), (tx - 236, top + 42)]
    layer_of(img, stone, [left, right, lintel])
    cracks = Image.new("L", img.size, 0)
    d = ImageDraw.Draw(cracks)
    for y in range(top + 50, ground, 48):
        for x0, x1 in ((tx - 230, tx - 150), (tx + 150, tx + 230)):
            if x0 > tx and y < 440:
                continue
            d.line((x0, y, x1, y), fill=140, width=2)
    fill(img, "#101210", cracks, 0.5)
    layer_of(img, dark, [[(tx - 150, top + 42), (tx + 40, top + 42), (tx + 40, top + 56), (tx - 150, top + 56)]])
    d = ImageDraw.Draw(img)
    d.line((tx - 40, top + 56, tx - 40, top + 80), fill=(40, 36, 32, 255), width=8)
    bell(img, tx - 40, top + 80, 170, "#5E7A52")
    rubble = [[(tx + 150, ground), (tx + 260, ground - 40), (tx + 330, ground - 30), (tx + 400, ground)],
              [(tx + 60, ground), (tx + 110, ground - 24), (tx + 160, ground)]]
    layer_of(img, dark, rubble)
    for k in range(4):
        y = ground + 18 + k * 34
        half = 260 + k * 60
        layer_of(img, mix(stone, "#FFFFFF", 0.08 * (3 - k)), [[(tx - 40 - half, y), (tx - 40 + half, y), (tx - 40 + half + 20, y + 26), (tx - 40 - half - 20, y + 26)]])
    vines = Image.new("L", img.size, 0)
    d = ImageDraw.Draw(vines)
    for _ in range(26):
        x = tx - 230 + rng.uniform(0, 80)
        y = rng.uniform(260, ground)
        d.ellipse((x - 10, y - 6, x + 10, y + 6), fill=200)
    fill(img, "#4A6A3E", blur(vines, 1.5), 0.8)
    fog(img, ground, 110, "#E8EEDC", 0.3)
    fog(img, h * 0.45, 260, "#F2F0E0", 0.12)


def scene_wilds(img, stops, rng):
    """Open wilderness: a pale sun, low hills, bare trees, rocks, distant birds."""
    w, h = img.size
    glow(img, (w * 0.28, h * 0.3), 240, "#FFF4DC", 0.6)
    layer_of(img, mix(stops[1], "#8A9AA8", 0.4), [ridge(w, h * 0.66, 30, rng, 3)], opacity=0.7)
    layer_of(img, mix(stops[2], "#8C7E62", 0.45), [ridge(w, h * 0.72, 22, rng)])
    plain = gradient((w, h), ["#9A8A66", "#6C5E46", "#4A3F30"])
    ground = polygon_mask(img.size, [ridge(w, h * 0.8, 12, rng)])
    fill(img, plain, ground)
    trees = []
    for x, scale in ((340, 1.0), (1480, 0.75), (1660, 0.5)):
        branch(trees, x, h * 0.82, math.pi / 2 + rng.uniform(-0.08, 0.08), 150 * scale, 22 * scale, 5, rng)
    layer_of(img, "#2E2820", trees)
    rocks = [[(900, h * 0.86), (930, h * 0.83), (990, h * 0.825), (1030, h * 0.86)], [(1080, h * 0.87), (1100, h * 0.85), (1130, h * 0.87)]]
    layer_of(img, "#3A3226", rocks)
    d = ImageDraw.Draw(img)
    for _ in range(7):
        bx, by, s = rng.uniform(800, 1500), rng.uniform(150, 380), rng.uniform(10, 18)
        d.line((bx - s, by - s * 0.4, bx, by, bx + s, by - s * 0.4), fill=(60, 58, 60, 200), width=3, joint="curve")
    fog(img, h * 0.74, 120, "#F2E6CC", 0.35)


def scene_forest(img, stops, rng):
    """A misty pine forest in receding layers with light shafts."""
    w, h = img.size
    glow(img, (w * 0.7, h * 0.15), 400, "#F4F0D8", 0.4)
    rays = Image.new("L", img.size, 0)
    d = ImageDraw.Draw(rays)
    for k in range(6):
        x = w * 0.45 + k * 120
        d.polygon([(x, -20), (x + 60, -20), (x - 300 + k * 40, h), (x - 420 + k * 40, h)], fill=120)
    rays = blur(rays, 30)
    layers = [(0.62, 0.6, 56, 150, 230), (0.7, 0.4, 70, 200, 320), (0.8, 0.2, 110, 280, 440), (0.97, 0.04, 260, 520, 760)]
    for index, (base, lightness, spacing, lo, hi) in enumerate(layers):
        polys = [[(-10, h * base - 4), (w + 10, h * base - 4), (w + 10, h), (-10, h)]]
        x = -60
        while x < w + 60:
            tall = rng.uniform(lo, hi)
            polys += pine(x, h * base, tall, tall * 0.42)
            x += spacing * rng.uniform(0.8, 1.6)
        colour = mix("#0E1A17", stops[2], lightness)
        layer_of(img, colour, polys)
        fog(img, h * base - 20, 140, stops[2], 0.28 if index < len(layers) - 1 else 0.1)
        if index == 1:
            fill(img, "#F6F0D0", rays, 0.22)


def scene_gate_inside(img, stops, rng):
    """Midnight inside the east wall: torch-lit stone, and the patched side door where chapter 3's
    door target stands (its rectangle is the scene's (347, 137), 202 x 274, in screen pixels)."""
    w, h = img.size
    stars(img, rng, 180, h * 0.2)
    wall_top, ground = int(h * 0.2), 556
    stone = mix(stops[2], "#3A3440", 0.5)
    battlements(img, stone, wall_top, ground, 80, (46, 34))
    fill(img, "#0A0A10", masonry(img.size, (0, wall_top + 30, w, ground), 46, 120, -60, 60, 150), 0.5)
    left, top, right, bottom = 1206, 266, 1408, 540
    fill(img, "#0B0A0E", mask(img.size, lambda d, s: d.rectangle(((left - 26) * s, (top - 26) * s, (right + 26) * s, (bottom + 8) * s), fill=255), 2))
    planks = gradient((right - left, bottom - top), ["#5E4230", "#4A3324", "#2E2018"])
    img.alpha_composite(planks, (left, top))
    d = ImageDraw.Draw(img)
    for x in range(left + 40, right, 40):
        d.line((x, top, x, bottom), fill=(20, 14, 10, 200), width=3)
    for y in (top + 60, bottom - 70):
        d.rectangle((left, y, right, y + 16), fill=(30, 30, 34, 255))
    d.polygon([(left + 20, top + 120), (right - 10, top + 96), (right - 10, top + 112), (left + 20, top + 136)], fill=(96, 70, 48, 255))
    glow(img, (right + 6, (top + bottom) / 2), 90, "#FFB060", 0.35)
    d.line((right + 2, top + 10, right + 2, bottom - 10), fill=(255, 196, 120, 220), width=3)
    for tx in (420, 980, 1660):
        layer_of(img, "#141018", [[(tx - 6, wall_top + 160), (tx + 6, wall_top + 160), (tx + 4, wall_top + 240), (tx - 4, wall_top + 240)]])
        layer_of(img, "#F08A3A", [[(tx - 16, wall_top + 160), (tx, wall_top + 104), (tx + 16, wall_top + 160)]], softness=3)
        glow(img, (tx, wall_top + 140), 260, "#F4A05A", 0.42)
    img.alpha_composite(gradient((w, h - ground), ["#34302E", "#1A1718", "#0E0C0E"]), (0, ground))
    cobbles = Image.new("L", img.size, 0)
    d = ImageDraw.Draw(cobbles)
    for row, y in enumerate(range(ground + 18, h, 34 + 0)):
        spread = 1 + (y - ground) / 260
        step = int(70 * spread)
        for x in range(-step + (row % 2) * step // 2, w + step, step):
            d.rounded_rectangle((x + 4, y, x + step - 4, y + int(24 * spread)), radius=8, outline=120, width=2)
    fill(img, "#0A090B", cobbles, 0.55)
    glow(img, ((left + right) / 2, ground + 40), 420, "#F4A05A", 0.16)
    fog(img, ground, 60, "#3A3440", 0.3)


SCENES = {
    "street": scene_street, "rain_hut": scene_rain_hut, "after_rain": scene_after_rain, "bell_tower": scene_bell_tower,
    "gate": scene_gate, "camp": scene_camp, "wilds": scene_wilds, "forest": scene_forest,
    "old_bell_tower": scene_old_bell_tower, "gate_inside": scene_gate_inside,
}


def background(scene, stops, seed):
    """A 1920 x 1080 opaque scene: sky, layered silhouettes, light, a vignette."""
    img = sky(stops)
    SCENES[scene](img, stops, random.Random(seed))
    return vignette(img, 0.45).convert("RGB")


# Interface and staging sprites ---------------------------------------------------------

def draw_panel(size, p):
    """A translucent rounded panel with a border; optional header band and choice marker."""
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    w, h, r = size[0], size[1], p["radius"]
    shape = mask(size, lambda d, s: d.rounded_rectangle((0, 0, w * s - 1, h * s - 1), r * s, fill=255))
    base = p["fill"]
    body = gradient(size, [mix(base, "#FFFFFF", 0.06), base, mix(base, "#000000", 0.15)], base[3])
    fill(img, body, shape)
    if "header" in p:
        band = mask(size, lambda d, s: d.rectangle((0, 0, w * s, p["header"] * s), fill=255))
        fill(img, "#FFFFFF", ImageChops.multiply(band, shape), 0.05)
        line = mask(size, lambda d, s: d.rectangle((r * s, p["header"] * s, (w - r) * s, (p["header"] + 2) * s), fill=255))
        fill(img, "#FFFFFF", line, 0.12)
    if "marker" in p:
        cy = h / 2
        diamond = polygon_mask(size, [[(34, cy), (46, cy - 12), (58, cy), (46, cy + 12)]], 4)
        fill(img, p["marker"], diamond, p["marker"][3] / 255)
    border = mask(size, lambda d, s: d.rounded_rectangle((s, s, w * s - s - 1, h * s - s - 1), r * s, outline=255, width=2 * s))
    fill(img, p["border"], border, p["border"][3] / 255)
    return img


def draw_pill(size, p):
    """A fully rounded bar in a vertical gradient."""
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    w, h = size
    shape = mask(size, lambda d, s: d.rounded_rectangle((0, 0, w * s - 1, h * s - 1), h * s / 2, fill=255))
    fill(img, gradient(size, [p["top"], p["bottom"]], p["alpha"]), shape)
    return img


def draw_knob(size, p):
    """A round slider handle with a coloured centre and a soft shadow."""
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    w, h = size
    shadow = mask(size, lambda d, s: d.ellipse((4 * s, 6 * s, (w - 4) * s, (h - 2) * s), fill=255))
    fill(img, "#000000", blur(shadow, 2), 0.4)
    fill(img, p["fill"], mask(size, lambda d, s: d.ellipse((4 * s, 3 * s, (w - 4) * s, (h - 5) * s), fill=255)))
    fill(img, p["ring"], mask(size, lambda d, s: d.ellipse((17 * s, 16 * s, (w - 17) * s, (h - 18) * s), fill=255)))
    return img


def draw_solid(size, p):
    """A plain block of one colour."""
    return Image.new("RGBA", size, p["fill"])


def draw_title(size, p):
    """The start menu: ember-lit night over a ruined skyline, the title large and glowing."""
    w, h = size
    rng = random.Random(p["seed"])
    img = gradient(size, ["#120D12", "#24161A", "#3E231C"])
    glow(img, (w / 2, h * 1.05), 900, "#C2542A", 0.55, 1.5)
    city = []
    x = -20
    while x < w:
        bw, bh = rng.randint(60, 170), rng.randint(60, 260)
        top = h - 120 - bh
        city.append([(x, h), (x, top), (x + bw * 0.3, top - rng.randint(0, 40)), (x + bw, top + rng.randint(0, 30)), (x + bw, h)])
        x += bw
    layer_of(img, "#0B080B", city)
    d = ImageDraw.Draw(img)
    embers = Image.new("RGBA", size, (0, 0, 0, 0))
    e = ImageDraw.Draw(embers)
    for _ in range(220):
        x, y = rng.uniform(0, w), h - rng.random() ** 1.6 * h * 0.95
        r = rng.uniform(1.0, 3.6)
        e.ellipse((x - r, y - r, x + r, y + r), fill=(255, rng.randint(120, 200), 70, rng.randint(90, 230)))
    img.alpha_composite(embers.filter(ImageFilter.GaussianBlur(3)))
    img.alpha_composite(embers)
    halo = text_layer(size, (w / 2, h * 0.32), p["title"], 200, "#FF8A3A", 200).filter(ImageFilter.GaussianBlur(18))
    img.alpha_composite(halo)
    img.alpha_composite(text_layer(size, (w / 2, h * 0.32), p["title"], 200, "#F4E4C8"))
    d.line((w / 2 - 260, h * 0.43, w / 2 + 260, h * 0.43), fill=(226, 170, 110, 150), width=2)
    d.ellipse((w / 2 - 6, h * 0.43 - 6, w / 2 + 6, h * 0.43 + 6), fill=(240, 160, 90, 220))
    return vignette(img, 0.5).convert("RGB")


def draw_parchment(size, p):
    """An opaque parchment page with grain, fibres, darkened edges and a thin frame."""
    w, h = size
    rng = random.Random(p["seed"])
    img = Image.new("RGBA", size, (233, 220, 192, 255))
    small = Image.new("L", (w // 8, h // 8))
    small.putdata([rng.randint(0, 255) for _ in range(small.width * small.height)])
    grain = small.resize(size, Image.BICUBIC).filter(ImageFilter.GaussianBlur(6))
    fill(img, "#8A6A40", grain, 0.12)
    fibres = Image.new("L", size, 0)
    d = ImageDraw.Draw(fibres)
    for _ in range(900):
        x, y, length = rng.uniform(0, w), rng.uniform(0, h), rng.uniform(20, 90)
        d.line((x, y, x + length, y + rng.uniform(-4, 4)), fill=rng.randint(30, 90), width=1)
    fill(img, "#7A5A34", blur(fibres, 0.8), 0.18)
    edge = Image.radial_gradient("L").resize(size, Image.BILINEAR).point(lambda v: round(255 * min(1.0, max(0.0, (v - 110) / 90)) ** 1.4))
    fill(img, "#8C6234", edge, 0.75)
    frame = Image.new("RGBA", size, (0, 0, 0, 0))
    f = ImageDraw.Draw(frame)
    f.rectangle((70, 60, w - 70, h - 60), outline=(120, 86, 50, 110), width=3)
    f.rectangle((86, 76, w - 86, h - 76), outline=(120, 86, 50, 70), width=1)
    for cx, cy in ((86, 76), (w - 86, 76), (86, h - 76), (w - 86, h - 76)):
        f.polygon([(cx, cy - 14), (cx + 14, cy), (cx, cy + 14), (cx - 14, cy)], fill=(120, 86, 50, 130))
    img.alpha_composite(frame)
    return img.convert("RGB")


def draw_icon(size, p):
    """The game icon: a rounded square with a glowing glyph, laid out on 256 px and scaled."""
    w, h = size
    k = w / 256
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    shape = mask(size, lambda d, s: d.rounded_rectangle((8 * k * s, 8 * k * s, (w - 8 * k) * s, (h - 8 * k) * s),
                                                        56 * k * s, fill=255))
    art = gradient(size, ["#2A1A1C", "#3C2220", "#5A2E1E"])
    glow(art, (w / 2, h * 0.62), 120 * k, "#E0662E", 0.7)
    halo = text_layer(size, (w / 2, h / 2), p["glyph"], round(150 * k), "#FF8A3A", 220)
    art.alpha_composite(halo.filter(ImageFilter.GaussianBlur(8 * k)))
    art.alpha_composite(text_layer(size, (w / 2, h / 2), p["glyph"], round(150 * k), "#F6E6CA"))
    fill(img, art, shape)
    return img


def desktop_icon(px):
    """The game icon for the desktop's hicolor theme at px: drawn at 512 px and reduced below it."""
    params = UI_SPRITES["Icon"][2]
    if px >= 256:
        return draw_icon((px, px), params)
    return draw_icon((512, 512), params).resize((px, px), Image.LANCZOS)


def draw_glow(size, p):
    """A round glowing shot: a bright core in a warm halo."""
    w, h = size
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    glow(img, (w / 2, h / 2), w / 2, p["halo"], 1.0, 1.0)
    glow(img, (w / 2, h / 2), w * 0.34, p["core"], 1.0, 0.9)
    fill(img, p["core"], mask(size, lambda d, s: d.ellipse((w * 0.34 * s, h * 0.34 * s, w * 0.66 * s, h * 0.66 * s), fill=255)))
    return img


def draw_ring(size, p):
    """A thin white ring with a faint glow, for tinting."""
    w, h = size
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    width = p["width"]
    soft = mask(size, lambda d, s: d.ellipse((10 * s, 10 * s, (w - 10) * s, (h - 10) * s), outline=255, width=(width + 6) * s))
    fill(img, "#FFFFFF", blur(soft, 5), 0.35)
    fill(img, "#FFFFFF", mask(size, lambda d, s: d.ellipse((12 * s, 12 * s, (w - 12) * s, (h - 12) * s), outline=255, width=width * s)))
    return img


def draw_door(size, p):
    """An arched wooden door with planks, iron bands and a ring handle."""
    w, h = size
    img = Image.new("RGBA", size, (0, 0, 0, 0))

    def arch(inset):
        return lambda d, s: (d.ellipse((inset * s, inset * s, (w - inset) * s, (w - inset) * s), fill=255),
                             d.rectangle((inset * s, (w / 2) * s, (w - inset) * s, h * s), fill=255))
    fill(img, p["frame"], mask(size, arch(0), 2))
    inner = mask(size, arch(18), 2)
    wood = gradient(size, [mix(p["wood"], "#FFFFFF", 0.1), p["wood"], mix(p["wood"], "#000000", 0.3)])
    fill(img, wood, inner)
    grooves = mask(size, lambda d, s: [d.rectangle((x * s, 0, (x + 3) * s, h * s), fill=255) for x in range(66, w - 30, 56)], 2)
    fill(img, "#000000", ImageChops.multiply(grooves, inner), 0.35)
    bands = mask(size, lambda d, s: [d.rectangle((18 * s, y * s, (w - 18) * s, (y + 18) * s), fill=255) for y in (200, 400)], 2)
    fill(img, p["metal"], ImageChops.multiply(bands, inner), 0.95)
    ring = mask(size, lambda d, s: d.ellipse(((w - 86) * s, 280 * s, (w - 46) * s, 320 * s), outline=255, width=6 * s))
    fill(img, "#B8A070", ring)
    fill(img, "#B8A070", mask(size, lambda d, s: d.ellipse(((w - 74) * s, 268 * s, (w - 58) * s, 284 * s), fill=255)))
    return img


def draw_marker(size, p):
    """A tap-target marker: a ring with ticks around a bright centre."""
    w, h = size
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    glow(img, (w / 2, h / 2), w / 2, p["accent"], 0.35, 1.4)
    fill(img, "#FFFFFF", mask(size, lambda d, s: d.ellipse((14 * s, 14 * s, (w - 14) * s, (h - 14) * s), outline=255, width=5 * s)), 0.9)
    ticks = mask(size, lambda d, s: [d.rectangle(box, fill=255) for box in (
        ((w / 2 - 3) * s, 2 * s, (w / 2 + 3) * s, 22 * s), ((w / 2 - 3) * s, (h - 22) * s, (w / 2 + 3) * s, (h - 2) * s),
        (2 * s, (h / 2 - 3) * s, 22 * s, (h / 2 + 3) * s), ((w - 22) * s, (h / 2 - 3) * s, (w - 2) * s, (h / 2 + 3) * s))])
    fill(img, "#FFFFFF", ticks, 0.9)
    fill(img, p["accent"], mask(size, lambda d, s: d.ellipse((46 * s, 46 * s, (w - 46) * s, (h - 46) * s), fill=255)))
    fill(img, "#FFFFFF", mask(size, lambda d, s: d.ellipse((56 * s, 56 * s, (w - 56) * s, (h - 56) * s), fill=255)), 0.85)
    return img


def draw_blob(size, p):
    """A white splash of ink: an uneven round drop with a few satellite specks, to be tinted."""
    w, h = size
    rng = random.Random(p["seed"])
    points = []
    for k in range(18):
        angle = 2 * math.pi * k / 18
        radius = w * rng.uniform(0.26, 0.36)
        points.append((w / 2 + math.cos(angle) * radius, h / 2 + math.sin(angle) * radius))
    drop = polygon_mask(size, [points], 4)
    for _ in range(5):
        angle, reach, r = rng.uniform(0, 2 * math.pi), rng.uniform(0.36, 0.45) * w, rng.uniform(2, 4.5)
        x, y = w / 2 + math.cos(angle) * reach, h / 2 + math.sin(angle) * reach
        drop = ImageChops.lighter(drop, mask(size, lambda d, s: d.ellipse(((x - r) * s, (y - r) * s, (x + r) * s, (y + r) * s), fill=255)))
    img = Image.new("RGBA", size, (255, 255, 255, 0))
    img.putalpha(blur(drop, 0.8))
    return img


def draw_aura(size, p):
    """A soft white ring of light: clear inside the inner radius (a fraction of the half width), fading outside."""
    w, h = size
    inner = p["inner"]
    ramp = Image.radial_gradient("L").resize(size, Image.BILINEAR)
    # The gradient reaches 255 at the corners: v / 180 is the distance from the centre as a
    # fraction of the half width.
    ramp = ramp.point(lambda v: round(210 * math.sin(math.pi * (v / 180 - inner) / (1 - inner)) ** 1.6)
                      if inner < v / 180 < 1 else 0)
    img = Image.new("RGBA", size, (255, 255, 255, 0))
    img.putalpha(ramp)
    return img


DRAWERS = {
    "panel": draw_panel, "pill": draw_pill, "knob": draw_knob, "solid": draw_solid,
    "title": draw_title, "parchment": draw_parchment, "icon": draw_icon,
    "glow": draw_glow, "ring": draw_ring, "door": draw_door, "marker": draw_marker,
    "aura": draw_aura, "blob": draw_blob,
}


def save(img, relative):
    """Writes a PNG below the project root, without metadata, and reports it."""
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, "PNG", optimize=True)
    log("wrote %s (%d x %d %s, %d KB)" % (relative, img.width, img.height, img.mode, (os.path.getsize(path) + 1023) // 1024))


def jobs():
    """Every image to write: (path from the project root, a function that draws it)."""
    out = []
    images = os.path.relpath(OUT_DIR, ROOT)
    for name, look in list(CHARACTERS.items()) + list(DEFAULT_PORTRAITS.items()):
        out.append(("%s/Npc/%s.png" % (images, name), lambda lk=look: bust(lk)))
    for name in ON_STAGE:
        out.append(("%s/Figure/%s.png" % (images, name), lambda lk=CHARACTERS[name]: figure(lk)))
    for name, (scene, stops, seed) in LOCATIONS.items():
        out.append(("%s/Location/%s.png" % (images, name), lambda sc=scene, st=stops, sd=seed: background(sc, st, sd)))
    for folder, table in (("UI", UI_SPRITES), ("Effect", EFFECT_SPRITES)):
        for name, (kind, size, params) in table.items():
            out.append(("%s/%s/%s.png" % (images, folder, name), lambda k=kind, sz=size, pr=params: DRAWERS[k](sz, pr)))
    for px in DESKTOP_ICON_SIZES:
        out.append((DESKTOP_ICON % (px, px), lambda n=px: desktop_icon(n)))
    return out


def main():
    if not os.path.exists(FONT_PATH):
        log("error: font " + FONT_PATH + " is missing")
        return 1
    for relative, draw in jobs():
        try:
            save(draw(), relative)
        except (OSError, ValueError, KeyError) as err:
            log("error: could not write %s: %s" % (relative, err))
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
