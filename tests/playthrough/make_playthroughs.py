#!/usr/bin/env python3
"""Writes the play-through input scripts of this folder from the story's own plot data.

Each path below names its choices by the start of their texts, and the scene interactions it
plays (PLAYS): hidden-event targets it presses, tappable characters it taps, and how it plays
the set pieces (the door drag, the shield line against the barrage, the catch). The walk follows
the story's gates, set-events and scene scripts' "pro" commands as the game does, taps every
dialogue and narration it does not act on, waits out the fades, the typed intros and the date
cards, dumps at each option, after each set piece and at the end, and writes "# expect POINTER
JSON" lines (comments to nolt-game) that the runner test checks
(tests/game/playthrough/playthrough_test.cpp). Run it again after the story changes:

    tests/playthrough/make_playthroughs.py
"""
import json
import math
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
TITLES = [chapter.get("Title", "").strip() for chapter in PLOT.findall("Chapter")]
NUMERALS = "零一二三四五六七八九十"
TITLE_CARD_HOLD = 1.8      # a chapter's or an ending's card stays this long once typed (PlotSys)


def utf16_length(text):
    return len(text.encode("utf-16-le")) // 2


def seconds(item, attribute):
    return float(item.get(attribute, "0"))


def script(item):
    element = item.find("Script")
    return (element.text or "").strip() if element is not None else ""


def commands(text):
    """(type, argument) of each command of a scene script, as ScriptSys reads them."""
    out = []
    for command in text.split(";"):
        command = command.strip()
        if command:
            pieces = command.split(":")
            out.append((pieces[0].strip(), pieces[-1].strip()))
    return out


def hidden_events(item):
    events = item.find("SetEvents")
    return events if events is not None and events.get("Type") == "SpecialHide" else None


def content(element):
    child = element.find("Content")
    return (child.text or "").strip() if child is not None else ""


class Walk:
    """One play of the story along the given choices."""

    def __init__(self, picks, plays, title):
        self.picks = list(picks)
        self.plays = set(plays)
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
            for kind, argument in commands(script(item)):
                if kind == "pro":
                    for entry in argument.split("|"):
                        key, amount = [f.strip() for f in entry.split(",")[:2]]
                        self.properties[key] = self.properties.get(key, 0) + int(amount)
            if (item.get("AudioPath") and item.get("AudioType") in ("Ui", "LoopUi")
                    and "c4-关闭音效和Qiro打招呼" in self.switches):
                # the first sound after the muted greeting turns the effects back on
                if "c4-音效已调回" not in self.switches:
                    self.switches["c4-音效已调回"] = "true"
                    self.emit("dump")
                    self.emit("# expect /audio/ui/volume 0.2")
                    self.emit('# expect /texts/TipWnd~1txtTip "音效已调回原来的音量，好听见钟声"')
            if item.get("PlotType") != "Scene":
                return item, wait
            scene = item.find("Scene")
            plot_id = item.get("NextPlotId")
            if scene.get("Date"):
                card = scene.get("Date") + "\n\n" + scene.get("SceneName")
                wait += utf16_length(card) * TITLE_CHAR_FRAMES * FRAME + 0.8 + 1.0
        return plot_id, wait

    def card(self, text, what):
        """Waits out a chapter's or an ending's card: typed, then held."""
        self.emit("# %s: the card \"%s\" is typed, then stays %.1f s" % (what, text.replace("\n", " ").strip(), TITLE_CARD_HOLD))
        self.emit("wait %.1f" % (utf16_length(text) * TITLE_CHAR_FRAMES * FRAME + TITLE_CARD_HOLD + 0.4))

    def book(self):
        title = TITLES[self.chapter]
        if title:
            self.card("第%s章\n\n%s" % (NUMERALS[self.chapter + 1], title), "chapter %d" % (self.chapter + 1))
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
        if choices[index].get("Type") == "SpecialHide":
            self.emit("# the hidden choice: press the scene's tap target")
            self.emit("tap PlotWnd/Scene/SceneTrs/PointTarget")
        else:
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

    def hidden_event(self, item, how):
        """Fires the item's hidden event the way how says; the story moves to its next id."""
        self.emit("# %s: %s" % (item.get("PlotId"), how[0]))
        for line in how[1:]:
            self.emit(line)
        self.apply(hidden_events(item))
        self.emit("dump")
        self.emit("# expect /story/switches %s" % json.dumps(self.switches, ensure_ascii=False))
        return item.get("NextPlotId")

    def act(self, item):
        """The scene interaction this path plays on the item, if any: the next plot id, else None."""
        plot_id, set_piece = item.get("PlotId"), item.get("ScriptId")
        following = CHAPTERS[self.chapter].get(item.get("NextPlotId"))
        if "mute" in self.plays and following is not None and following.get("ScriptId") == "SayHelloToQiro":
            self.emit("# %s: turn the sound effects off in the settings window before the greeting" % plot_id)
            self.emit("tap PlotWnd/TopInfo/txtSet")
            self.emit("drag SetWnd/WndBg/Sound/Audio/Slider -500 0")
            self.emit("tap SetWnd/WndBg/txtClose")
            self.emit("dump")
            self.emit("# expect /audio/ui/volume 0.0")
            return None
        if set_piece == "SayHelloToQiro" and "mute" in self.plays:
            self.switches.setdefault("c4-关闭音效和Qiro打招呼", "true")
            return None
        if set_piece == "RepairTheDoor" and "door" in self.plays:
            return self.hidden_event(item, ["drag 危 onto the door", "drag 危 %d %d" % DOOR])
        if set_piece == "WyaRunEastByFyf" and "catch" in self.plays:
            return self.hidden_event(item, ["catch 危 on the run and drop it in the target",
                                            "wait 1", "drag 危 %d %d" % CATCH])
        if set_piece == "FjmOutbreakByYsg":
            if "shield" in self.plays:
                self.emit("# %s: the barrage; draw a ring of ink around 兵" % plot_id)
                self.emit("draw " + " ".join("%d %d" % point for point in SHIELD))
            else:
                self.emit("# %s: the barrage; 兵 stands unshielded" % plot_id)
            # Every target the ink does not shield is hit before the box takes taps again.
            for target in BARRAGE_TARGETS:
                if target == "兵" and "shield" in self.plays:
                    continue
                if target == "兵":
                    self.switches.setdefault("c3-FjmOutbreakByYsg", "false")
                self.switches.setdefault("c3-中弹-" + target, "true")
            self.emit("wait %.1f" % BARRAGE_WAIT)
            self.emit("dump")
            self.emit("# expect /story/plot %s" % json.dumps(plot_id))
            return None
        if hidden_events(item) is not None and plot_id in self.plays:
            return self.hidden_event(item, ["press the hidden-event target", "tap PlotWnd/Scene/SceneTrs/PointTarget"])
        for kind, argument in commands(script(item)):
            if "insUIListener" not in kind:
                continue
            for name in argument.split("|"):
                if name.strip() in self.plays:
                    self.emit("# %s: tap %s in the scene" % (plot_id, name.strip()))
                    self.emit("tap PlotWnd/Scene/SceneTrs/" + name.strip())
                    return kind + "-" + name.strip()
        return None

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
                plot_id = self.act(shown) or self.tap(shown)
        self.card("结局\n\n" + self.switches[ENDING_SWITCH], "the end")
        self.emit("wait 0.5")
        self.emit("# back at the start menu: the story came to an ending, so no tip says more is to come")
        self.emit("dump")
        self.emit('# expect /windows [{"kind": "StartMenuWnd", "shown": true}]')
        self.emit('# expect /story/plot "end"')
        self.emit('# expect /story/chapter "c%d"' % (self.chapter + 1))
        self.emit("# expect /story/switches %s" % json.dumps(self.switches, ensure_ascii=False))
        self.emit("# expect /story/properties %s" % json.dumps(self.properties, ensure_ascii=False))
        self.emit("# the ending reached, by the name its branch gives it")
        self.emit("# expect /story/switches/%s %s" % (ENDING_SWITCH, json.dumps(self.switches[ENDING_SWITCH], ensure_ascii=False)))
        return "\n".join(self.lines) + "\n"


# Where the set pieces are played, in the scene node's coordinates (its origin at the centre).
DOOR = (346, 136)                     # inside the door target (202 x 274 at (347, 137))
CATCH = (516, 400)                    # the centre of the catch target
SHIELD = [(round(125 * math.cos(math.radians(a))), -60 + round(125 * math.sin(math.radians(a))))
          for a in list(range(0, 360, 15)) + [367]]  # a ring of ink around 兵 (at (0, -60)), closed past its start
BARRAGE_WAIT = 5.3                    # the dialogue takes taps again after 4 s; every unshielded target is hit by then
BARRAGE_TARGETS = ["兵", "危", "巡", "逻", "营"]
ENDING_SWITCH = "结局"                # each ending's branch names it here before the story ends

# name, choices, scene interactions (plot ids of hidden events and tappable characters pressed,
# "door", "shield", "catch" for the set pieces, "mute" to turn the sound effects off before
# greeting Qiro), title.
PATHS = [
    ("truth-barracks-map", ["照实说", "留在营房", "摇一摇", "“那你走之前"],
     ["c2-p18", "door", "shield", "catch", "mute", "Qiro"],
     "照实说 → 留在营房 → press the bell's glint (c2-p18) → 摇铜铃 → door held, 兵 shielded → “叫醒我” → 危 caught, "
     "Qiro greeted with the sound off (and stroked): the ending 钟下"),
    ("truth-eastgate-map", ["照实说", "问慕遥", "用母亲的笔", "问他", "回林子里"], ["营"],
     "照实说 → 问慕遥东门的事 → (no bell, no bell tower: two choices) the hidden choice 画一道线 → door broken, "
     "唐蔓 tapped, 兵 hit → asks what the bell said → 危 gone, no bell tongue → back into the forest, where 危 said "
     "it is: the ending 归来"),
    ("joke-belltower-gate", ["打个哈哈", "跟危澜去钟楼", "站到危澜身边", "“……我偏要追", "用母亲的笔"], ["door", "catch"],
     "打个哈哈 → 跟危澜去钟楼 → (no bell: 危澜 waits at the gate) 和危澜顶门 → door held, 兵 hit → “偏要追” → "
     "危 caught, no bell tongue → the ink line: the ending 墨线"),
    ("joke-belltower-map", ["打个哈哈", "跟危澜去钟楼", "把画好的门图", "“……我偏要追", "回林子里"], ["c2-p18", "shield"],
     "打个哈哈 → 跟危澜去钟楼 → press the bell's glint → (all three choices) 交出门图 → door broken, 兵 shielded → "
     "“偏要追” → 危 gone, no bell tongue → a search of the forest that finds nothing: the ending 空碗"),
    ("joke-barracks-back", ["打个哈哈", "留在营房", "退到门洞", "“那你走之前"], ["shield", "c4-草丛"],
     "打个哈哈 → 留在营房 → (no bell, no bell tower: two choices) 退到门洞的阴影里 → door broken, 兵 shielded → "
     "“叫醒我” → 危 gone, the bell tongue found in the grass: the ending 归来"),
]

if __name__ == "__main__":
    for name, picks, plays, title in PATHS:
        path = os.path.join(ROOT, "tests", "playthrough", name + ".txt")
        with open(path, "w", encoding="utf-8") as out:
            out.write(Walk(picks, plays, title).play())
        print("wrote", os.path.relpath(path, ROOT))
