#!/usr/bin/python3
"""Draws the game's images into Assets/GameData/Images/, and its desktop icons into
packaging/icons/, with Pillow.

Deterministic: every random choice comes from a generator seeded per image, and the PNGs
carry no metadata. Installs python3-pil and fonts-wqy-microhei when they are missing.
"""
import os
import subprocess
import sys

# Characters: name -> (accent colour, text drawn on the portrait, portrait style).
CHARACTERS = {
    "危": ("#A8323E", "危", "short"),
    "慕": ("#7A5AA6", "慕", "long"),
    "兵": ("#7B8740", "兵", "cap"),
    "巡": ("#4A6E94", "巡", "cap"),
    "逻": ("#2F8582", "逻", "swept"),
    "营": ("#C8963A", "营", "bun"),
    "Qiro": ("#7CC9A6", "Qiro", "creature"),
    "林": ("#968A80", "林", "swept"),
}

# Default portraits for lines without their own: name -> (grey, style).
DEFAULT_PORTRAITS = {
    "男": ("#8A8A8A", "short"),
    "女": ("#8F8F8F", "long"),
}

# Backgrounds: name -> (scene, sky colours top to horizon, seed).
LOCATIONS = {
    "旧城街道": ("street", ["#262A45", "#6E5573", "#E0966A"], 11),
    "雨夜小屋": ("rain_hut", ["#0C1322", "#1C2A40", "#34465C"], 12),
    "城门": ("gate", ["#5E7396", "#B7AFA6", "#E6C69C"], 13),
    "营地": ("camp", ["#161A2E", "#433652", "#B06A56"], 14),
    "荒野": ("wilds", ["#8FA6B6", "#D3C8B2", "#E8D6B2"], 15),
    "森林": ("forest", ["#27433F", "#62857A", "#B3C4A2"], 16),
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
    "NpcDisc": ("disc", (160, 160), {}),
    "Halo": ("aura", (320, 320), {"inner": 0.46}),
    "Dot": ("glow", (48, 48), {"core": "#FFFFFF", "halo": "#FFFFFF"}),
    "InkDrop": ("blob", (64, 64), {"seed": 31}),
}

PORTRAIT_SIZE = (512, 768)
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


# Portraits -----------------------------------------------------------------------------

def portrait(accent, label, style, silhouette=False):
    """A 512 x 768 bust tinted with accent; a silhouette paints every part the same grey."""
    size = PORTRAIT_SIZE
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    if style == "creature":
        return creature(img, accent, label)
    dark = "#2A2630"
    skin = mix(accent, "#FFFFFF", 0.08) if silhouette else mix("#EDDCCD", accent, 0.12)
    hair = mix(accent, dark, 0.2) if silhouette else mix(accent, dark, 0.62)
    if not silhouette:
        glow(img, (256, 330), 250, accent, 0.35, 1.6)

    def ellipse(box):
        return lambda d, s: d.ellipse([v * s for v in box], fill=255)

    def rounded(box, radius):
        return lambda d, s: d.rounded_rectangle([v * s for v in box], radius * s, fill=255)

    if style in ("long",):
        fill(img, hair, mask(size, rounded((146, 170, 366, 560), 96), 2))
    body = gradient(size, [mix(accent, "#FFFFFF", 0.12), accent, mix(accent, dark, 0.45)])
    fill(img, body, mask(size, rounded((40, 462, 472, 1000), 170), 2))
    collar = [(206, 464), (256, 540), (306, 464)]
    fill(img, mix(accent, dark, 0.35), polygon_mask(size, [collar]), 0.8)
    fill(img, skin, mask(size, rounded((218, 370, 294, 490), 30), 2))
    fill(img, mix(skin, dark, 0.25), blur(mask(size, ellipse((214, 372, 298, 440)), 2), 8), 0.6)
    fill(img, skin, mask(size, ellipse((168, 176, 344, 410)), 2))
    if style in ("short", "long", "swept", "bun"):
        fill(img, hair, mask(size, lambda d, s: d.chord([v * s for v in (160, 150, 352, 352)], 180, 360, fill=255), 2))
    if style == "short":
        fill(img, hair, mask(size, ellipse((160, 196, 196, 300)), 2))
        fill(img, hair, mask(size, ellipse((316, 196, 352, 300)), 2))
    if style == "long":
        fill(img, hair, polygon_mask(size, [[(164, 240), (256, 224), (200, 300)]]))
    if style == "swept":
        fill(img, hair, polygon_mask(size, [[(352, 236), (250, 256), (180, 306), (162, 248)]]))
    if style == "bun":
        fill(img, hair, mask(size, ellipse((210, 106, 302, 198)), 2))
    if style == "cap":
        cap = mix(accent, dark, 0.3)
        fill(img, cap, mask(size, lambda d, s: d.chord([v * s for v in (158, 138, 354, 334)], 180, 360, fill=255), 2))
        fill(img, mix(cap, dark, 0.4), mask(size, rounded((150, 226, 362, 252), 12), 2))
        fill(img, mix(accent, "#FFFFFF", 0.35), mask(size, ellipse((242, 168, 270, 196)), 2), 0.9)
    if not silhouette:
        img.alpha_composite(text_layer(size, (256, 650), label, 120, "#FFFFFF", 54))
    return img


def creature(img, accent, label):
    """Qiro's portrait: a small round creature with antennae and big eyes."""
    size = img.size
    dark = "#24322C"
    glow(img, (256, 470), 250, accent, 0.35, 1.6)

    def ellipse(box):
        return lambda d, s: d.ellipse([v * s for v in box], fill=255)

    stalk = lambda d, s: (d.line([(200 * s, 330 * s), (168 * s, 236 * s)], fill=255, width=10 * s),
                          d.line([(312 * s, 330 * s), (344 * s, 236 * s)], fill=255, width=10 * s))
    fill(img, mix(accent, dark, 0.35), mask(size, stalk, 2))
    fill(img, mix(accent, "#FFFFFF", 0.3), mask(size, ellipse((146, 208, 190, 252)), 2))
    fill(img, mix(accent, "#FFFFFF", 0.3), mask(size, ellipse((322, 208, 366, 252)), 2))
    body = gradient(size, [mix(accent, "#FFFFFF", 0.35), accent, mix(accent, dark, 0.35)])
    fill(img, body, mask(size, ellipse((96, 300, 416, 690)), 2))
    fill(img, "#FFFFFF", blur(mask(size, ellipse((150, 330, 300, 430)), 2), 18), 0.35)
    for cx in (204, 308):
        fill(img, "#FFFFFF", mask(size, ellipse((cx - 34, 420, cx + 34, 500)), 2))
        fill(img, dark, mask(size, ellipse((cx - 18, 440, cx + 18, 486)), 2))
        fill(img, "#FFFFFF", mask(size, ellipse((cx - 8, 446, cx + 4, 458)), 2))
    fill(img, "#E8A0A0", blur(mask(size, ellipse((150, 500, 196, 526)), 2), 4), 0.6)
    fill(img, "#E8A0A0", blur(mask(size, ellipse((316, 500, 362, 526)), 2), 4), 0.6)
    fill(img, dark, mask(size, lambda d, s: d.arc([v * s for v in (236, 494, 276, 530)], 20, 160, fill=255, width=5 * s), 2))
    img.alpha_composite(text_layer(size, (256, 616), label, 52, "#FFFFFF", 64))
    return img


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


def scene_rain_hut(img, stops, rng):
    """A rainy night: hills, pines, a hut with a warm window and its reflection, rain."""
    w, h = img.size
    glow(img, (w * 0.8, h * 0.18), 160, "#9FB3CC", 0.25)
    layer_of(img, mix(stops[1], stops[2], 0.4), [ridge(w, h * 0.62, 50, rng)])
    trees = []
    for x in range(-40, w + 60, 70):
        trees += pine(x + rng.uniform(-20, 20), h * 0.74, rng.uniform(180, 300), rng.uniform(90, 130))
    layer_of(img, mix(stops[0], stops[1], 0.5), trees)
    layer_of(img, "#0A0F18", [ridge(w, h * 0.8, 14, rng)])
    hx, hy = 760, int(h * 0.8)
    hut = [[(hx, hy), (hx, hy - 230), (hx + 420, hy - 230), (hx + 420, hy)],
           [(hx - 50, hy - 222), (hx + 210, hy - 400), (hx + 470, hy - 222)],
           [(hx + 300, hy - 330), (hx + 300, hy - 400), (hx + 340, hy - 400), (hx + 340, hy - 300)]]
    layer_of(img, "#080B12", hut)
    glow(img, (hx + 140, hy - 130), 200, "#E8A058", 0.5)
    ImageDraw.Draw(img).rectangle((hx + 100, hy - 170, hx + 180, hy - 90), fill=(240, 176, 100, 255))
    ImageDraw.Draw(img).rectangle((hx + 137, hy - 170, hx + 143, hy - 90), fill=(8, 11, 18, 255))
    puddle = Image.new("L", img.size, 0)
    ImageDraw.Draw(puddle).rectangle((hx + 100, hy + 20, hx + 180, h - 60), fill=255)
    fill(img, "#E8A058", blur(puddle, 22), 0.25)
    rain = Image.new("L", img.size, 0)
    d = ImageDraw.Draw(rain)
    for _ in range(1400):
        x, y, length = rng.uniform(-100, w), rng.uniform(-60, h), rng.uniform(30, 80)
        d.line((x, y, x + length * 0.22, y + length), fill=rng.randint(40, 120), width=1)
    fill(img, "#B8CBE0", blur(rain, 0.6), 0.8)
    fog(img, h * 0.8, 120, stops[2], 0.2)


def scene_gate(img, stops, rng):
    """A city wall with a gate tower and its arch, a road leading in."""
    w, h = img.size
    glow(img, (w * 0.5, h * 0.66), 600, stops[-1], 0.5)
    layer_of(img, mix(stops[1], stops[2], 0.3), [ridge(w, h * 0.6, 40, rng)])
    wall_top, ground = int(h * 0.5), int(h * 0.82)
    wall_colour, tower_colour = mix(stops[0], "#2A2630", 0.55), mix(stops[0], "#1E1B22", 0.7)
    wall = [[(0, ground), (0, wall_top), (w, wall_top), (w, ground)]]
    for x in range(0, w, 64):
        wall.append([(x, wall_top), (x, wall_top - 26), (x + 36, wall_top - 26), (x + 36, wall_top)])
    layer_of(img, wall_colour, wall)
    cx = w / 2
    tower = [[(cx - 320, ground), (cx - 320, wall_top - 40), (cx + 320, wall_top - 40), (cx + 320, ground)],
             [(cx - 420, wall_top - 30), (cx - 300, wall_top - 130), (cx + 300, wall_top - 130), (cx + 420, wall_top - 30), (cx + 440, wall_top - 50), (cx, wall_top - 80)],
             [(cx - 230, wall_top - 126), (cx - 230, wall_top - 210), (cx + 230, wall_top - 210), (cx + 230, wall_top - 126)],
             [(cx - 320, wall_top - 200), (cx - 200, wall_top - 290), (cx + 200, wall_top - 290), (cx + 320, wall_top - 200), (cx + 340, wall_top - 222), (cx, wall_top - 250), (cx - 340, wall_top - 222)]]
    layer_of(img, tower_colour, tower)
    arch = mask(img.size, lambda d, s: (d.rectangle([(cx - 130) * s, (ground - 250) * s, (cx + 130) * s, ground * s], fill=255),
                                        d.ellipse([(cx - 130) * s, (ground - 380) * s, (cx + 130) * s, (ground - 120) * s], fill=255)), 2)
    fill(img, "#0C0B10", arch)
    glow(img, (cx, ground - 40), 170, "#E9B877", 0.35)
    for x in range(180, w, 260):
        if abs(x - cx) > 400:
            ImageDraw.Draw(img).rectangle((x, wall_top + 70, x + 26, wall_top + 110), fill=rgb(mix(wall_colour, "#000000", 0.35)) + (255,))
    ground_img = gradient((w, h - ground), [mix(stops[2], "#5A4A3A", 0.6), "#2E261F"])
    img.alpha_composite(ground_img, (0, ground))
    layer_of(img, mix(stops[2], "#6A5844", 0.5), [[(cx - 120, ground), (cx + 120, ground), (cx + 520, h), (cx - 520, h)]], opacity=0.7)
    fog(img, ground, 90, stops[-1], 0.3)


def scene_camp(img, stops, rng):
    """A camp under the stars: mountains, tents, a campfire and its sparks."""
    w, h = img.size
    stars(img, rng, 260, h * 0.45)
    layer_of(img, mix(stops[1], stops[2], 0.25), [ridge(w, h * 0.6, 90, rng, 3)])
    layer_of(img, mix(stops[0], stops[1], 0.4), [ridge(w, h * 0.7, 40, rng)])
    ground = int(h * 0.8)
    img.alpha_composite(gradient((w, h - ground + 40), ["#1A1420", "#0C0A10"]), (0, ground - 40))
    fx, fy = w * 0.5, ground + 60
    glow(img, (fx, fy), 620, "#E07A3A", 0.45)
    tents = []
    for tx, tw, th in ((360, 380, 260), (760, 300, 210), (1260, 320, 220), (1600, 400, 280)):
        tents.append([(tx - tw / 2, ground + 30), (tx, ground + 30 - th), (tx + tw / 2, ground + 30)])
    layer_of(img, "#120E16", tents)
    for tx, tw, th in ((360, 380, 260), (1600, 400, 280)):
        layer_of(img, "#E08A48", [[(tx - 30, ground + 30), (tx, ground + 30 - th * 0.45), (tx + 30, ground + 30)]], opacity=0.45)
    layer_of(img, "#2A1A14", [[(fx - 70, fy + 10), (fx + 70, fy - 10), (fx + 74, fy + 4), (fx - 66, fy + 24)], [(fx + 70, fy + 10), (fx - 70, fy - 10), (fx - 74, fy + 4), (fx + 66, fy + 24)]])
    layer_of(img, "#F08A3A", [[(fx - 44, fy), (fx - 10, fy - 120), (fx + 4, fy - 60), (fx + 24, fy - 150), (fx + 46, fy)]], softness=3)
    layer_of(img, "#FFD27A", [[(fx - 22, fy), (fx, fy - 70), (fx + 22, fy)]], softness=2)
    glow(img, (fx, fy - 40), 140, "#FFC070", 0.6)
    d = ImageDraw.Draw(img)
    for _ in range(70):
        x, y = fx + rng.gauss(0, 70), fy - rng.uniform(80, 480)
        r = rng.uniform(1.2, 3.0)
        d.ellipse((x - r, y - r, x + r, y + r), fill=(255, rng.randint(150, 210), 100, rng.randint(90, 220)))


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
    wall = [[(0, ground), (0, wall_top), (w, wall_top), (w, ground)]]
    for x in range(0, w, 80):
        wall.append([(x, wall_top), (x, wall_top - 34), (x + 46, wall_top - 34), (x + 46, wall_top)])
    layer_of(img, stone, wall)
    bricks = Image.new("L", img.size, 0)
    d = ImageDraw.Draw(bricks)
    for row, y in enumerate(range(wall_top + 30, ground, 46)):
        d.line((0, y, w, y), fill=150, width=2)
        for x in range(-60 + (row % 2) * 60, w, 120):
            d.line((x, y, x, y + 46), fill=150, width=2)
    fill(img, "#0A0A10", bricks, 0.5)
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
    "street": scene_street, "rain_hut": scene_rain_hut, "gate": scene_gate,
    "camp": scene_camp, "wilds": scene_wilds, "forest": scene_forest, "gate_inside": scene_gate_inside,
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


def draw_disc(size, p):
    """A round badge in greys with a light rim and a soft shadow, to be tinted by a character's colour."""
    w, h = size
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    fill(img, "#000000", blur(mask(size, lambda d, s: d.ellipse((10 * s, 14 * s, (w - 10) * s, (h - 6) * s), fill=255)), 4), 0.45)
    disc = mask(size, lambda d, s: d.ellipse((10 * s, 8 * s, (w - 10) * s, (h - 12) * s), fill=255))
    fill(img, gradient(size, ["#FFFFFF", "#D8D8D8", "#9A9A9A"]), disc)
    fill(img, "#FFFFFF", mask(size, lambda d, s: d.ellipse((14 * s, 12 * s, (w - 14) * s, (h - 16) * s), outline=255, width=4 * s)), 0.8)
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
    "disc": draw_disc, "aura": draw_aura, "blob": draw_blob,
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
    for name, (accent, label, style) in CHARACTERS.items():
        out.append(("%s/Npc/%s.png" % (images, name), lambda a=accent, l=label, s=style: portrait(a, l, s)))
    for name, (grey, style) in DEFAULT_PORTRAITS.items():
        out.append(("%s/Npc/%s.png" % (images, name), lambda g=grey, s=style: portrait(g, "", s, silhouette=True)))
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
