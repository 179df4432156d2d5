#!/usr/bin/env python3
"""Writes the play-through input scripts of this folder from the story's own plot data.

Each path below names its three choices by the start of their texts. The walk follows the
story's gates and set-events as the game does, taps every dialogue and narration, waits out the
fades, the typed intros and the date cards, dumps at each option and at the end, and writes
"# expect POINTER JSON" lines (comments to nolt-game) that the runner test checks
(tests/game/playthrough/playthrough_test.cpp). Run it again after the story changes:

    tests/playthrough/make_playthroughs.py
"""
import json
import os
import xml.etree.ElementTree as ET

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
FRAME = 1 / 60            # the headless driver's frame
TITLE_CHAR_FRAMES = 5     # a date card types one character every 0.08 s, every fifth frame


def read(path):
    return ET.parse(os.path.join(ROOT, path)).getroot()


PLOT = read("Assets/GameData/Data/Xml/PlotData.xml")
CHARACTERS = read("Assets/GameData/Data/Xml/Characters.xml")
CHAPTERS = [{p.get("PlotId"): p for p in chapter.findall("Plot")} for chapter in PLOT.findall("Chapter")]


def utf16_length(text):
    return len(text.encode("utf-16-le")) // 2


def seconds(item, attribute):
    return float(item.get(attribute, "0"))


def content(element):
    child = element.find("Content")
    return (child.text or "").strip() if child is not None else ""


class Walk:
    """One play of the story along the given choices."""

    def __init__(self, picks, title):
        self.picks = list(picks)
        self.title = title
        self.lines = []
        self.chapter = 0
        self.switches = {}
        self.properties = {}
        for character in CHARACTERS.findall("Character"):
            self.properties.setdefault(character.get("Name"), 0)
            for prop in character.iter("Property"):
                self.properties.setdefault(prop.get("Id"), 0)

    def emit(self, line):
        self.lines.append(line)

    def apply(self, set_events):
        for event in set_events.findall("SetEvent"):
            if event.get("EventType") == "Property":
                key = event.get("Id")
                self.properties[key] = self.properties.get(key, 0) + int(event.get("Value"))
            else:
                self.switches.setdefault(event.get("Id"), event.get("Value"))

    def redirect(self, item):
        """Where the item's gate sends the story, or None when the item is shown."""
        gate = item.find("GetEvents")
        if gate is None:
            return None
        for event in gate.findall("GetEvent"):
            key, value, kind = event.get("Id"), event.get("Value"), event.get("EventType")
            if kind == "Property":
                if key in self.properties and self.properties[key] < int(value):
                    return item.get("NextPlotId")
                continue
            if key in self.switches:
                if self.switches[key] == value:
                    continue
                no_match = gate.get("NoMatchNextPlotId", "")
                return item.get("NextPlotId") if no_match == "end" else no_match
            if kind == "SwitchBool":
                return gate.get("NoMatchNextPlotId", "")
        return None

    def arrive(self, plot_id):
        """Steps to the item the player sees: (the item, or "end" or a "next-" id; seconds to wait)."""
        wait = 0.0
        while plot_id != "end" and not plot_id.startswith("next-"):
            item = CHAPTERS[self.chapter][plot_id]
            wait = max(wait, seconds(item, "Show"))
            target = self.redirect(item)
            if target is not None:
                plot_id = target
                continue
            set_events = item.find("SetEvents")
            if set_events is not None and set_events.get("Type") != "SpecialHide":
                self.apply(set_events)
            if item.get("PlotType") != "Scene":
                return item, wait
            scene = item.find("Scene")
            plot_id = item.get("NextPlotId")
            if scene.get("Date"):
                card = scene.get("Date") + "\n\n" + scene.get("SceneName")
                wait += utf16_length(card) * TITLE_CHAR_FRAMES * FRAME + 0.8 + 1.0
        return plot_id, wait

    def book(self):
        item = CHAPTERS[self.chapter]["c%d-p1" % (self.chapter + 1)]
        words = content(item.find("Book")).replace(" ", "")
        self.emit("# c%d-p1: the book 《%s》 is typed (%d characters), then its title fades in"
                  % (self.chapter + 1, item.find("Book").get("BookName"), utf16_length(words)))
        self.emit("wait %.1f" % (utf16_length(words) * FRAME + 2.4))
        self.emit("tap TypeWritingWnd/txtPlot")
        return item.get("NextPlotId")

    def offered(self, choice):
        gate = choice.find("GetEvents")
        if gate is None:
            return True
        for event in gate.findall("GetEvent"):
            key, value = event.get("Id"), event.get("Value")
            if event.get("EventType") == "Property":
                if key in self.properties and self.properties[key] >= int(value):
                    return True
            elif self.switches.get(key) == value:
                return True
        return False

    def choose(self, option):
        choices = option.find("Option").findall("Select")
        visible = {"btnSelect%d" % (k + 1): content(c) for k, c in enumerate(choices[:3])
                   if c.get("Type") != "SpecialHide" and self.offered(c)}
        self.emit("# %s: the choices" % option.get("PlotId"))
        self.emit("dump")
        self.emit("# expect /story/plot %s" % json.dumps(option.get("PlotId"), ensure_ascii=False))
        self.emit("# expect /story/choices %s" % json.dumps(visible, ensure_ascii=False))
        pick = self.picks.pop(0)
        index = next(k for k, c in enumerate(choices) if content(c).startswith(pick))
        assert "btnSelect%d" % (index + 1) in visible, (pick, visible)
        self.emit("tap PlotWnd/btnDialogue/Option/btnSelect%d" % (index + 1))
        if choices[index].find("SetEvents") is not None:
            self.apply(choices[index].find("SetEvents"))
        return choices[index].get("NextPlotId")

    def tap(self, item):
        if item.get("PlotType") == "Dialog":
            dialog = item.find("Dialog")
            label, box = dialog.get("Name") + "：" + content(dialog), "btnDialogue"
        else:
            label, box = content(item.find("Narrator")), "btnNarrator"
        label = label.replace("\n", " ")
        self.emit("# %s %s" % (item.get("PlotId"), label[:24] + ("…" if len(label) > 24 else "")))
        self.emit("tap PlotWnd/" + box)
        if seconds(item, "Hide"):
            self.emit("wait %.1f" % (seconds(item, "Hide") + 0.1))
        return item.get("NextPlotId")

    def play(self):
        self.emit("# Play-through: %s (written by make_playthroughs.py)" % self.title)
        self.emit("# build/app/nolt-game --headless --scene Assets/GameData/Scenes/GameDev.scene --input THIS")
        self.emit("tap StartMenuWnd/btnStart")
        self.emit("wait 2.1")
        plot_id = self.book()
        while True:
            shown, wait = self.arrive(plot_id)
            if wait:
                self.emit("wait %.1f" % (wait + 0.3))
            if shown == "end":
                break
            if isinstance(shown, str):
                self.chapter += 1
                self.emit("# %s: the screen fades to black for 2 seconds, then chapter %d opens"
                          % (shown, self.chapter + 1))
                self.emit("wait 2.1")
                plot_id = self.book()
            elif shown.get("PlotType") == "Option":
                plot_id = self.choose(shown)
            else:
                plot_id = self.tap(shown)
        self.emit("wait 0.5")
        self.emit("# back at the start menu, which says the story is to be continued")
        self.emit("dump")
        self.emit('# expect /windows [{"kind": "StartMenuWnd", "shown": true}, {"kind": "TipWnd", "shown": true}]')
        self.emit('# expect /texts/TipWnd~1txtTip "未完待续..."')
        self.emit('# expect /story/plot "end"')
        self.emit('# expect /story/chapter "c%d"' % (self.chapter + 1))
        self.emit("# expect /story/switches %s" % json.dumps(self.switches, ensure_ascii=False))
        self.emit("# expect /story/properties %s" % json.dumps(self.properties, ensure_ascii=False))
        return "\n".join(self.lines) + "\n"


PATHS = [
    ("truth-barracks-map", ["照实说", "留在营房", "把画好的门图"],
     "照实说 → 留在营房 → (chapter 2: 营-好感 opens c2-p8; 初见; 画门) → 交出门图"),
    ("truth-eastgate-map", ["照实说", "问慕遥", "把画好的门图"],
     "照实说 → 问慕遥东门的事 → (chapter 2: c2-p8 skipped; 慕-信任 opens c2-p17) → 交出门图"),
    ("joke-belltower-gate", ["打个哈哈", "跟危澜去钟楼", "站到危澜身边"],
     "打个哈哈 → 跟危澜去钟楼 → (chapter 2: c2-玩笑; the scratch at c2-p12; 勇气 2) → 和危澜顶门"),
    ("joke-barracks-map", ["打个哈哈", "留在营房", "把画好的门图"],
     "打个哈哈 → 留在营房 → (chapter 2: c2-玩笑; 营-好感 opens c2-p8; 初见) → 交出门图"),
]

if __name__ == "__main__":
    for name, picks, title in PATHS:
        path = os.path.join(ROOT, "tests", "playthrough", name + ".txt")
        with open(path, "w", encoding="utf-8") as out:
            out.write(Walk(picks, title).play())
        print("wrote", os.path.relpath(path, ROOT))
