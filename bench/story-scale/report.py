#!/usr/bin/env python3
"""The story-scale table and charts from run.sh's results (one JSON object a line).

  report.py build/story-scale/results.jsonl [--charts DIR]

Prints the Markdown table of every cost at every size, ours beside the peer's with the ratio, and
the growth of each cost with story size (the slope of log cost against log size between the
smallest and the largest story: 1.0 is linear). With --charts, writes one SVG chart a cost into
DIR, drawn here without any plotting library.
"""
import argparse
import json
import math
import os
import statistics
from collections import defaultdict


def load(path):
    runs = defaultdict(list)
    for line in open(path, encoding="utf-8"):
        line = line.strip()
        if not line:
            continue
        d = json.loads(line)
        if "error" in d:
            runs[(d["side"], d["items"], "error")].append(d)
            continue
        measure = d.get("measure", "generate")
        if measure == "play" and d.get("autosave"):
            measure = "play-autosave"
        # The switch-heavy stories have a table of their own.
        if d.get("shape", "written") != "written":
            measure = "heavy-" + measure
        runs[(d["side"], d["items"], measure)].append(d)
    return runs


def pick(runs, side, items, measure, *path):
    """The median over the runs of one field (a path into the JSON object); None when absent."""
    values = []
    for d in runs.get((side, items, measure), []):
        v = d
        for key in path:
            v = v.get(key) if isinstance(v, dict) else None
        if isinstance(v, (int, float)) and not isinstance(v, bool) and v >= 0:
            values.append(float(v))
    return statistics.median(values) if values else None


def rate(items, ms):
    return items / (ms / 1000.0) if ms else None


# Each cost: its name, unit, how to read ours and the peer's from the runs, whether more is better.
def costs(runs, n):
    ours_play = pick(runs, "ours", n, "play", "stepping_ms")
    peer_play = pick(runs, "peer", n, "play", "stepping_ms")
    return [
        ("Load the story (binary table / compiled JSON) into the runtime", "ms",
         pick(runs, "ours", n, "load-binary", "load_ms"), pick(runs, "peer", n, "play", "load_ms"), False),
        ("Load the story from PlotData.xml (developer mode)", "ms",
         pick(runs, "ours", n, "load-xml", "load_ms"), None, False),
        ("Boot to the start menu, headless (the table read in the background)", "ms",
         pick(runs, "ours", n, "boot", "boot_ms"), None, False),
        ("Boot until the story's table is in (read on the load worker)", "ms",
         pick(runs, "ours", n, "boot", "table_ready_ms"), None, False),
        ("Enter a chapter (fade, intro skipped, first line; frames run flat out)", "ms",
         pick(runs, "ours", n, "play", "enter_chapter_ms"), None, False),
        ("Step through the story without the autosave", "items/s", rate(n, ours_play), rate(n, peer_play), True),
        ("Step through the story with the autosave", "items/s",
         rate(n, pick(runs, "ours", n, "play-autosave", "stepping_ms")), None, True),
        ("Save the story state (ours: a slot, written durably)", "ms", pick(runs, "ours", n, "save-load", "save_ms"),
         pick(runs, "peer", n, "play", "save_ms"), False),
        ("Load a saved state (ours: the slot, the story window rebuilt)", "ms",
         pick(runs, "ours", n, "save-load", "load_ms"), pick(runs, "peer", n, "play", "restore_ms"), False),
        ("Resident memory, story loaded (before play)", "MB", pick(runs, "ours", n, "boot", "booted", "rss_mb"), pick(runs, "peer", n, "play", "loaded", "rss_mb"),
         False),
        ("Peak resident memory, story loaded and played through", "MB",
         pick(runs, "ours", n, "play", "played", "peak_mb"), pick(runs, "peer", n, "play", "played", "peak_mb"), False),
        ("Pack (nolt-pack, clean) / compile (inkjs compiler)", "ms",
         pick(runs, "ours", n, "generate", "pack_ms"), pick(runs, "peer", n, "compile", "compile_ms"), False),
        ("Story on disk (binary table / compiled JSON)", "MB",
         mb(pick(runs, "ours", n, "generate", "table_bytes")), mb(pick(runs, "peer", n, "compile", "json_bytes")), False),
    ]


def mb(b):
    return b / 1e6 if b is not None else None


def fmt(v, unit):
    if v is None:
        return "—"
    if isinstance(v, str):
        return v
    if unit == "items/s":
        return f"{v:,.0f}"
    if v >= 100:
        return f"{v:,.0f}"
    if v >= 10:
        return f"{v:.1f}"
    return f"{v:.2f}"


def ratio(ours, peer, higher_better):
    if not isinstance(ours, (int, float)) or not isinstance(peer, (int, float)) or ours == 0 or peer == 0:
        return "—"
    # Always "how many times better ours is" (above 1: ours is better).
    r = ours / peer if higher_better else peer / ours
    return f"{r:.2f}×"


def table(runs, sizes):
    out = []
    for n in sizes:
        out.append(f"\n#### {n:,} items ({math.ceil(n / 500)} chapters)\n")
        out.append("| cost | unit | ours | peer (inkjs) | ours better by |")
        out.append("| --- | --- | ---: | ---: | ---: |")
        for name, unit, ours, peer, higher in costs(runs, n):
            out.append(f"| {name} | {unit} | {fmt(ours, unit)} | {fmt(peer, unit)} | {ratio(ours, peer, higher)} |")
    return "\n".join(out)


def autosave_table(runs):
    """The switch-heavy stories: the play with and without the save system, what the autosave
    costs the main thread and the disk, and the kills of autosaving plays."""
    sizes = sorted({n for (side, n, m) in runs if m.startswith("heavy-")})
    if not sizes:
        return ""

    def heavy(n, measure, *path):
        return pick(runs, "ours", n, "heavy-" + measure, *path)

    def per_step_us(n, measure):
        ms = heavy(n, measure, "stepping_ms")
        steps = (heavy(n, measure, "taps") or 0) + (heavy(n, measure, "choices") or 0)
        return ms * 1000 / steps if ms and steps else None

    def finished(n):
        ds = runs.get(("ours", n, "heavy-play-autosave"), [])
        return "—" if not ds else "yes" if all(d.get("finished") for d in ds) else "no"

    def kills(n):
        ds = runs.get(("ours", n, "heavy-autosave-kills"), [])
        if not ds:
            return "—"
        return f"{sum(d['torn'] for d in ds)} torn of {sum(d['checked'] for d in ds)} checked ({sum(d['kills'] for d in ds)} kills)"

    rows = [
        ("Switches at the end of the play", "", lambda n: heavy(n, "play", "switches")),
        ("Play without the save system", "ms", lambda n: heavy(n, "play", "play_ms")),
        ("Play with the autosave", "ms", lambda n: heavy(n, "play-autosave", "play_ms")),
        ("With the autosave / without", "×", lambda n: (heavy(n, "play-autosave", "play_ms") or 0) /
         heavy(n, "play", "play_ms") if heavy(n, "play", "play_ms") else None),
        ("Main thread per tap or choice, without / with the autosave", "µs",
         lambda n: f"{fmt(per_step_us(n, 'play'), 'µs')} / {fmt(per_step_us(n, 'play-autosave'), 'µs')}"),
        ("Process CPU over the play, without / with (the writer thread included)", "ms",
         lambda n: f"{fmt(heavy(n, 'play', 'cpu_ms'), 'ms')} / {fmt(heavy(n, 'play-autosave', 'cpu_ms'), 'ms')}"),
        ("Written by the autosave over the play", "MB", lambda n: heavy(n, "play-autosave", "written_mb")),
        ("Save file at the end", "KB", lambda n: heavy(n, "play-autosave", "save_file_kb")),
        ("Every play with the autosave reached \"end\"", "", finished),
        ("Autosaving plays killed at random: save files torn", "", kills),
    ]
    out = ["\n#### The autosave on the switch-heavy stories\n",
           "| cost | unit | " + " | ".join(f"{n:,} items" for n in sizes) + " |",
           "| --- | --- |" + " ---: |" * len(sizes)]
    for name, unit, value in rows:
        out.append(f"| {name} | {unit} | " + " | ".join(fmt(value(n), unit) for n in sizes) + " |")
    return "\n".join(out)


def growth(runs, sizes):
    """How each cost grows: the slope of log(cost) against log(items) between the two largest
    sizes (1.00 is linear; fixed costs such as the first images decoded pull the small sizes
    down), and the cost each further item adds there."""
    out = ["\n#### Growth with story size, between the two largest stories\n",
           "Slope of log cost against log size (1.00: linear) and what one more item costs.\n",
           "| cost | ours: slope | ours: per item | peer: slope | peer: per item |",
           "| --- | ---: | ---: | ---: | ---: |"]
    rows = defaultdict(dict)
    units = {}
    for n in sizes:
        for name, unit, ours, peer, higher in costs(runs, n):
            if unit == "items/s":
                ours = n / ours * 1000 if ours else None  # the whole play-through, in ms
                peer = n / peer * 1000 if peer else None
                name = name.replace("Step through", "Play through")
                unit = "ms"
            rows[name][n] = (ours, peer)
            units[name] = unit
    for name, by_size in rows.items():
        cells = []
        for side in (0, 1):
            pts = [(n, v[side]) for n, v in sorted(by_size.items()) if isinstance(v[side], (int, float)) and v[side]]
            if len(pts) >= 2:
                (n0, c0), (n1, c1) = pts[-2], pts[-1]
                per = (c1 - c0) / (n1 - n0)
                unit = units[name]
                per_text = f"{per * 1000:.2f} µs" if unit == "ms" else f"{per * 1e3:.2f} KB" if unit == "MB" else f"{per:.3g}"
                cells += [f"{math.log(c1 / c0) / math.log(n1 / n0):.2f}", per_text]
            else:
                cells += ["—", "—"]
        out.append(f"| {name} | " + " | ".join(cells) + " |")
    return "\n".join(out)


def chart(path, title, unit, series):
    """A log-log chart of cost against story size, one line per side, with a linear guide."""
    w, h, left, right, top, bottom = 640, 400, 70, 150, 40, 50
    pts = [(n, v) for s in series.values() for n, v in s if v]
    if not pts:
        return
    xs = [math.log10(n) for n, _ in pts]
    ys = [math.log10(v) for _, v in pts]
    x0, x1 = math.floor(min(xs)), math.ceil(max(xs))
    y0, y1 = math.floor(min(ys)), math.ceil(max(ys))
    if x1 == x0:
        x1 += 1
    if y1 == y0:
        y1 += 1

    def px(n):
        return left + (math.log10(n) - x0) / (x1 - x0) * (w - left - right)

    def py(v):
        return h - bottom - (math.log10(v) - y0) / (y1 - y0) * (h - top - bottom)

    svg = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" font-family="sans-serif" font-size="12">',
           f'<rect width="{w}" height="{h}" fill="white"/>',
           f'<text x="{w / 2}" y="22" text-anchor="middle" font-size="14">{title}</text>']
    for e in range(x0, x1 + 1):
        x = px(10 ** e)
        svg.append(f'<line x1="{x}" y1="{top}" x2="{x}" y2="{h - bottom}" stroke="#ddd"/>')
        svg.append(f'<text x="{x}" y="{h - bottom + 18}" text-anchor="middle">{10 ** e:,}</text>')
    for e in range(y0, y1 + 1):
        y = py(10 ** e)
        svg.append(f'<line x1="{left}" y1="{y}" x2="{w - right}" y2="{y}" stroke="#ddd"/>')
        svg.append(f'<text x="{left - 6}" y="{y + 4}" text-anchor="end">{10 ** e:g}</text>')
    svg.append(f'<text x="{(left + w - right) / 2}" y="{h - 12}" text-anchor="middle">story size (items)</text>')
    svg.append(f'<text x="16" y="{(top + h - bottom) / 2}" transform="rotate(-90 16 {(top + h - bottom) / 2})" '
               f'text-anchor="middle">{unit}</text>')
    colours = {"ours": "#c0392b", "peer (inkjs)": "#2c6fbb"}
    for i, (name, s) in enumerate(series.items()):
        s = [(n, v) for n, v in s if v]
        if not s:
            continue
        colour = colours.get(name, "#555")
        svg.append('<polyline fill="none" stroke="%s" stroke-width="2" points="%s"/>'
                   % (colour, " ".join(f"{px(n):.1f},{py(v):.1f}" for n, v in s)))
        for n, v in s:
            svg.append(f'<circle cx="{px(n):.1f}" cy="{py(v):.1f}" r="3.5" fill="{colour}"/>')
        # The linear guide through the side's largest story, back to the smallest size its value
        # stays on the chart: where the line runs parallel to it, cost grows in proportion to size.
        n1, v1 = s[-1]
        n0 = max(s[0][0], n1 * 10 ** y0 / v1)
        if n1 > n0:
            svg.append(f'<line x1="{px(n0):.1f}" y1="{py(v1 * n0 / n1):.1f}" x2="{px(n1):.1f}" y2="{py(v1):.1f}" '
                       f'stroke="{colour}" stroke-dasharray="4 4" stroke-opacity="0.6"/>')
        ly = top + 20 + 36 * i
        svg.append(f'<line x1="{w - right + 12}" y1="{ly}" x2="{w - right + 36}" y2="{ly}" stroke="{colour}" stroke-width="2"/>')
        svg.append(f'<text x="{w - right + 42}" y="{ly + 4}">{name}</text>')
        svg.append(f'<text x="{w - right + 42}" y="{ly + 18}" fill="#777" font-size="10">dashed: ∝ size</text>')
    svg.append("</svg>")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(svg) + "\n")


def charts(runs, sizes, folder):
    os.makedirs(folder, exist_ok=True)
    figures = [
        ("load", "Load the story into the runtime", "ms", ("load-binary", "load_ms"), ("play", "load_ms")),
        ("play-through", "Play the whole story through (stepping time)", "ms", ("play", "stepping_ms"),
         ("play", "stepping_ms")),
        ("peak-memory", "Peak resident memory, loaded and played", "MB", ("play", "played", "peak_mb"),
         ("play", "played", "peak_mb")),
        ("pack", "Pack (ours) / compile (peer)", "ms", ("generate", "pack_ms"), ("compile", "compile_ms")),
        ("boot", "Boot to the start menu (ours)", "ms", ("boot", "boot_ms"), None),
        ("table-in", "Boot until the story's table is in (ours, read in the background)", "ms",
         ("boot", "table_ready_ms"), None),
    ]
    for name, title, unit, ours, peer in figures:
        series = {"ours": [(n, pick(runs, "ours", n, *ours)) for n in sizes]}
        if peer:
            series["peer (inkjs)"] = [(n, pick(runs, "peer", n, *peer)) for n in sizes]
        chart(os.path.join(folder, f"{name}.svg"), title, unit, series)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("results")
    ap.add_argument("--charts", help="folder for the SVG charts")
    a = ap.parse_args()
    runs = load(a.results)
    sizes = sorted({items for (_, items, m) in runs if not m.startswith("heavy-")})
    print(table(runs, sizes))
    print(growth(runs, sizes))
    print(autosave_table(runs))
    failures = [d for (side, n, m), ds in runs.items() if m == "error" for d in ds]
    if failures:
        print("\n#### Runs that failed\n")
        for d in failures:
            print(f"- {d['side']}, {d['items']:,} items: `{d['measure']}`: {d['error'].strip()[-200:]}")
    if a.charts:
        charts(runs, sizes, a.charts)


if __name__ == "__main__":
    main()
