/*
 * Runs the plot checker over small story graphs and over files written to a temporary folder. The
 * graph tests start from Clean(), a story without findings, change something in it and compare
 * what CheckPlotData reports, so a change to Clean() also shifts the ids and positions that the
 * expected messages name. The file tests write tables as XML or binary records and go through
 * ReadPlotDataFile and RunCheck, whose return value and printed text they pin. Errors and warnings
 * are kept apart throughout: an error makes RunCheck return 1, while warnings alone leave it at 0.
 */
#include "game/model/plot_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/record/nrbf/nrbf_record.h"
#include "engine/record/xml_codec.h"
#include "tests/support/temp_dir.h"
#include "game/model/plot_file.h"

namespace GameData::Scripts::Model {
namespace {

namespace fs = std::filesystem;

/// Two chapters that keep every rule: c1 book → line → option (to the narration, or to a gated
/// line that ends the story) → narration → next chapter; c2 book → end.
PlotData Clean() {
  PlotData data;
  // c1 refers into ChapterList, so its last use has to come before the second emplace_back below,
  // which may move the chapters.
  Chapter& c1 = data.ChapterList.emplace_back();
  c1.Id = "c1";
  c1.PlotItemList.emplace_back(PlotType::Book, "c1-p1", "c1-p2");
  c1.PlotItemList.emplace_back(PlotType::Dialog, "c1-p2", "c1-p3");
  // The reference is good only until the next item is added to the list, so the choices are filled
  // in before c1-p4 is appended.
  PlotItem& option = c1.PlotItemList.emplace_back(PlotType::Option, "c1-p3", "o-null");
  option.Option->SelectList.resize(2);
  option.Option->SelectList[0].NextPlotId = "c1-p4";
  option.Option->SelectList[1].NextPlotId = "c1-p5";
  // A negative amount is a valid integer, so this choice shows that the check accepts a sign.
  option.Option->SelectList[1].SetEvents = SetEvents{EventType::SwitchBool, {{"勇气", "-2", EventType::Property}}};
  c1.PlotItemList.emplace_back(PlotType::Narrator, "c1-p4", "next-c2");
  PlotItem& gated = c1.PlotItemList.emplace_back(PlotType::Dialog, "c1-p5", "end");
  // The spaces around 3 are deliberate: an amount with blanks about it must still count as an
  // integer. The second event is a switch, which makes the no-match id compulsory; when the gate
  // fails the story goes to c1-p4, so both outcomes have a way on.
  gated.GetEvents = GetEvents{"", "c1-p4", {{"勇气", " 3 ", EventType::Property}, {"s", "true", EventType::SwitchBool}}};
  Chapter& c2 = data.ChapterList.emplace_back();
  c2.Id = "c2";
  c2.PlotItemList.emplace_back(PlotType::Book, "c2-p1", "end");
  return data;
}

// Both indices count from 0 and are not range-checked: Item(d, 0, 2) is the option c1-p3 and
// Item(d, 1, 0) is the book c2-p1. The result dangles once the item list or the chapter list
// grows.
PlotItem& Item(PlotData& data, size_t chapter, size_t index) { return data.ChapterList[chapter].PlotItemList[index]; }

// One row of the table in FindsEachKindOfBreak: a way to damage a fresh Clean(), one finding that
// must then appear, and the error total. Only errors are totalled, so a row that expects a warning
// has 0 here, and a row with an empty expected message checks the total alone.
struct Case {
  const char* name;
  std::function<void(PlotData&)> breakIt;
  PlotFinding expected;  ///< a finding whose message contains expected.message
  int errors;            ///< how many errors the broken data gives in all
};

// Guards against false findings: the base story and two richer forms of it must pass without even
// a warning.
TEST(PlotCheckTest, CleanDataHasNoFindings) {
  EXPECT_TRUE(CheckPlotData(Clean()).empty());
  PlotData hiddenFourth = Clean();
  auto& selects = Item(hiddenFourth, 0, 2).Option->SelectList;
  // Grows the two choices to four by copying the first. With the fourth hidden just below, three
  // stay visible, which is the most an option may show.
  selects.resize(4, selects[0]);
  selects[3].Type = EventType::SpecialHide;
  // The tap target in this script is what can fire the hidden choice; without it the check would
  // warn that the hidden event can never fire. The blanks around the command must be tolerated.
  Item(hiddenFourth, 0, 2).Script = " point:140,140,180,420 ";
  EXPECT_TRUE(CheckPlotData(hiddenFourth).empty());
  PlotData scripted = Clean();
  // The script also covers loose writing: two objects in one command, a line break and a space
  // after a semicolon, and a closing semicolon.
  Item(scripted, 0, 1).Script = "ins:危,1,2|兵+,0,0;\n insUIListener:危;";
  // A tap on a scripted object leads to the item whose id is the command name, a hyphen and the
  // object's name. No NextPlotId names this item, so only the script can make it reached.
  scripted.ChapterList[0].PlotItemList.emplace_back(PlotType::Narrator, "insUIListener-危", "end");
  EXPECT_TRUE(CheckPlotData(scripted).empty()) << "the tap target is reached through the script";
}

TEST(PlotCheckTest, ScriptTargetsAndFiredHiddenChoicesCountAsReached) {
  PlotData data = Clean();
  auto& items = data.ChapterList[0].PlotItemList;
  // One insUIListener command with two names gives two targets, insUIListener-危 and
  // insUIListener-兵, and an item has to exist for each.
  items[1].Script = "ins:危,0,0|兵,1,1;insUIListener:危|兵";
  items.emplace_back(PlotType::Narrator, "insUIListener-危", "c1-p3");
  items.emplace_back(PlotType::Narrator, "insUIListener-兵", "c1-p3");
  // Taken after the two items above are appended, because appending may move the list; its last
  // use comes before the next append.
  PlotItem& hiddenEvent = items[3];
  // Hidden-event set events on a Narrator item are themselves a finding, so c1-p4 is turned into a
  // dialogue line first. The kind and the payload must change together, or the item would be
  // reported as lacking its payload.
  hiddenEvent.PlotType = PlotType::Dialog;
  hiddenEvent.Narrator.reset();
  hiddenEvent.Dialog.emplace();
  hiddenEvent.SetEvents = SetEvents{EventType::SpecialHide, {{"c1-铃", "true", EventType::SwitchBool}}};
  // A hidden event on a line needs something to tap just as a hidden choice does, hence the point
  // command.
  hiddenEvent.Script = "point:160,160,620,380";
  auto& selects = items[2].Option->SelectList;
  selects.push_back(selects[0]);
  selects.back().Type = EventType::SpecialHide;
  // Only the hidden choice leads to c1-画线, so this target counts as reached only if the check
  // follows a hidden choice that can be fired.
  selects.back().NextPlotId = "c1-画线";
  items[2].Script = "point:140,140,180,420";
  items.emplace_back(PlotType::Narrator, "c1-画线", "end");
  std::vector<PlotFinding> findings = CheckPlotData(data);
  // Reports what was found item by item, which tells more on failure than a bare check for an
  // empty list.
  for (const PlotFinding& f : findings) ADD_FAILURE() << f.plotId << ": " << f.message;
}

/// A hidden last choice to a new item c1-p6, on an option with no tap target and no set piece.
void AddUnfiredHiddenChoice(PlotData& d) {
  // The choice list belongs to the option item, so it is finished with before the append below,
  // which may move that item.
  auto& s = Item(d, 0, 2).Option->SelectList;
  s.push_back(s[0]);
  s.back().Type = EventType::SpecialHide;
  s.back().NextPlotId = "c1-p6";
  d.ChapterList[0].PlotItemList.emplace_back(PlotType::Narrator, "c1-p6", "end");
}

// Each row damages its own copy of the story, so rows do not affect one another and can be added
// or reordered freely. Two rows share AddUnfiredHiddenChoice because that one change gives two
// warnings, one on the option and one on the target it leaves unreached.
TEST(PlotCheckTest, FindsEachKindOfBreak) {
  // Positions and choice numbers in messages count from 1: copying c1-p4 to the end of the five
  // items gives positions 4 and 6. Byte offsets count from 0: 好 fills bytes 0 to 2, so the bad
  // byte is at 3. The amount 2147483648 is one more than a 32-bit integer holds. A choice to c2-p1
  // fails although that item exists, because ids are looked up within the chapter.
  const Case cases[] = {
      {"next id names no item", [](PlotData& d) { Item(d, 0, 1).NextPlotId = "c1-p9"; },
       {true, "c1", "c1-p2", "NextPlotId \"c1-p9\" names no item"}, 1},
      {"chain left open", [](PlotData& d) { Item(d, 0, 3).NextPlotId = "null"; },
       {true, "c1", "c1-p4", "NextPlotId \"null\" names no item"}, 1},
      {"no-match id names no item", [](PlotData& d) { Item(d, 0, 4).GetEvents->NoMatchNextPlotId = "c1-x"; },
       {true, "c1", "c1-p5", "NoMatchNextPlotId \"c1-x\" names no item"}, 1},
      {"switch gate without a no-match id", [](PlotData& d) { Item(d, 0, 4).GetEvents->NoMatchNextPlotId.clear(); },
       {true, "c1", "c1-p5", "switch gate has no NoMatchNextPlotId"}, 1},
      {"choice target names no item", [](PlotData& d) { Item(d, 0, 2).Option->SelectList[1].NextPlotId = "c2-p1"; },
       {true, "c1", "c1-p3", "choice 2 NextPlotId \"c2-p1\" names no item"}, 1},
      {"next- with no chapter after it", [](PlotData& d) { Item(d, 1, 0).NextPlotId = "next-c3"; },
       {true, "c2", "c2-p1", "no chapter follows"}, 1},
      {"repeated plot id", [](PlotData& d) { d.ChapterList[0].PlotItemList.push_back(Item(d, 0, 3)); },
       {true, "c1", "c1-p4", "the plot id is repeated (first at position 4, again at position 6)"}, 1},
      {"first item is not the book",
       [](PlotData& d) { Item(d, 1, 0) = PlotItem(PlotType::Narrator, "c2-p1", "end"); },
       {true, "c2", "c2-p1", "first item must be the Book c2-p1 (it is a Narrator"}, 1},
      {"first item has another id", [](PlotData& d) { Item(d, 1, 0).PlotId = "c2-start"; },
       {true, "c2", "c2-start", "first item must be the Book c2-p1"}, 1},
      {"empty chapter", [](PlotData& d) { d.ChapterList[1].PlotItemList.clear(); },
       {true, "c2", "", "the chapter has no items"}, 1},
      {"payload missing", [](PlotData& d) { Item(d, 0, 3).Narrator.reset(); },
       {true, "c1", "c1-p4", "a Narrator item without its Narrator payload"}, 1},
      {"option without choices", [](PlotData& d) { Item(d, 0, 2).Option.reset(); },
       {true, "c1", "c1-p3", "a Option item without its Option payload"}, 1},
      {"set amount not an integer",
       [](PlotData& d) { Item(d, 0, 2).Option->SelectList[1].SetEvents->SetEventList[0].Value = "1.5"; },
       {true, "c1", "c1-p3", "choice 2 set-event 勇气: the amount \"1.5\" is not a 32-bit integer"}, 1},
      {"gate amount out of range",
       [](PlotData& d) { Item(d, 0, 4).GetEvents->GetEventList[0].Value = "2147483648"; },
       {true, "c1", "c1-p5", "get-event 勇气: the amount \"2147483648\""}, 1},
      {"item amount empty",
       [](PlotData& d) { Item(d, 0, 1).SetEvents = SetEvents{EventType::SwitchBool, {{"勇气", "", EventType::Property}}}; },
       {true, "c1", "c1-p2", "set-event 勇气: the amount \"\""}, 1},
      {"fourth visible choice",
       [](PlotData& d) {
         // The two choices become four, all visible, and only the fourth is over the limit of
         // three, so one error is expected.
         auto& s = Item(d, 0, 2).Option->SelectList;
         s.resize(4, s[0]);
       },
       {true, "c1", "c1-p3", "choice 4 is visible, but an option shows at most 3 choices"}, 1},
      {"unreached item", [](PlotData& d) { d.ChapterList[0].PlotItemList.emplace_back(PlotType::Narrator, "c1-p6", "end"); },
       {false, "c1", "c1-p6", "no path from c1-p1 reaches this item"}, 0},
      {"hidden choice nothing fires", AddUnfiredHiddenChoice, {false, "c1", "c1-p3", "the hidden event can never fire"}, 0},
      {"hidden choice nothing fires leaves its target unreached", AddUnfiredHiddenChoice,
       {false, "c1", "c1-p6", "no path from c1-p1 reaches this item"}, 0},
      {"hidden choice not the last",
       [](PlotData& d) {
         // Hides the first of two choices, so a visible one follows it. The point command gives
         // the option a tap target, which leaves the position of the hidden choice as the reason
         // it cannot be taken.
         auto& s = Item(d, 0, 2).Option->SelectList;
         s[0].Type = EventType::SpecialHide;
         Item(d, 0, 2).Script = "point:1,1,0,0";
       },
       {false, "c1", "c1-p3", "choice 1 is hidden but not the last; it can never be taken"}, 0},
      {"hidden set events on a narration",
       [](PlotData& d) {
         // The same kind of set events is accepted on a Dialog item, so the item's kind alone
         // causes this warning.
         Item(d, 0, 3).SetEvents = SetEvents{EventType::SpecialHide, {{"s", "true", EventType::SwitchBool}}};
       },
       {false, "c1", "c1-p4", "hidden-event set events on a Narrator item never apply"}, 0},
      {"script command with a bad number", [](PlotData& d) { Item(d, 0, 1).Script = "ins:危,1,2;move:危,a,0,1"; },
       {true, "c1", "c1-p2", "scene script: move:危,a,0,1: \"危,a,0,1\" x \"a\" is not a number"}, 1},
      {"script command that names no command", [](PlotData& d) { Item(d, 0, 1).Script = "mvoe:危,0,0,1"; },
       {true, "c1", "c1-p2", "scene script: mvoe:危,0,0,1: names no command"}, 1},
      {"tap target of a script names no item", [](PlotData& d) { Item(d, 0, 1).Script = "insUIListener:危"; },
       {true, "c1", "c1-p2", "the scene script's tap target \"insUIListener-危\" names no item"}, 1},
      {"ScriptId of another chapter", [](PlotData& d) { Item(d, 0, 1).ScriptId = "RepairTheDoor"; },
       {true, "c1", "c1-p2", "ScriptId \"RepairTheDoor\" names no set piece of this chapter (Script_c1_RepairTheDoor)"}, 1},
      {"loop with no way out",
       [](PlotData& d) {
         // c1-p4 and c1-p5 now lead to each other, and the gate on c1-p5 also falls back to c1-p4,
         // so neither outcome leaves the loop. The loop is reported once, at its first item,
         // rather than once for each member.
         Item(d, 0, 3).NextPlotId = "c1-p5";
         Item(d, 0, 4).NextPlotId = "c1-p4";
       },
       {true, "c1", "c1-p4", "the items c1-p4, c1-p5 lead only to one another, never to \"end\" or a \"next-\" id"}, 1},
      {"item that leads to itself", [](PlotData& d) { Item(d, 0, 3).NextPlotId = "c1-p4"; },
       {true, "c1", "c1-p4", "the item leads only to itself"}, 1},
      {"option without a choice", [](PlotData& d) { Item(d, 0, 2).Option->SelectList.clear(); },
       {true, "c1", "c1-p3", "the story cannot go on from this item"}, 1},
      {"a loop a scene script's tap target leaves is not trapped",
       [](PlotData& d) {
         // The same loop as in the row above, but tapping the object in c1-p5's script leads to an
         // item that ends the story. That one exit is enough, so no error may be given.
         Item(d, 0, 3).NextPlotId = "c1-p5";
         Item(d, 0, 4).NextPlotId = "c1-p4";
         Item(d, 0, 4).Script = "ins:危,1,2;insUIListener:危";
         d.ChapterList[0].PlotItemList.emplace_back(PlotType::Narrator, "insUIListener-危", "end");
       },
       {false, "c1", "", ""}, 0},
      {"text that is not UTF-8", [](PlotData& d) { Item(d, 0, 1).Dialog->SetContent("好\xff"); },
       {true, "c1", "c1-p2", "the line's text is not valid UTF-8 (byte 0xFF at byte 3)"}, 1},
      {"a name cut inside a character", [](PlotData& d) { Item(d, 0, 1).Dialog->Name = "慕\xe9\x81"; },
       {true, "c1", "c1-p2", "Dialog.Name is not valid UTF-8 (byte 0xE9 at byte 3)"}, 1},
      {"closing colour tag without an open one", [](PlotData& d) { Item(d, 0, 3).Narrator->SetContent("夜</color>"); },
       {true, "c1", "c1-p4", "the narration's text has the closing colour tag \"</color>\" with no open tag"}, 1},
      {"malformed colour tag", [](PlotData& d) { Item(d, 1, 0).Book->SetContent("<color=#ZZ>书"); },
       {true, "c2", "c2-p1", "the book's text has the malformed colour tag \"<color=#ZZ>\""}, 1},
      {"colour marker never closed", [](PlotData& d) { Item(d, 0, 1).Dialog->SetContent("$red$危险"); },
       {true, "c1", "c1-p2", "the line's text has the colour tag \"$red$\" that is never closed"}, 1},
      {"a choice's tags pair, its markers are plain text",
       [](PlotData& d) { Item(d, 0, 2).Option->SelectList[0].SetContent("$red$<color=#FF0000>走</color>"); },
       {false, "c1", "", ""}, 0},
      {"no chapter", [](PlotData& d) { d.ChapterList.clear(); },
       {true, "", "", "the plot data has no chapter; a new game cannot start"}, 1},
      {"a line longer than its box shows",
       [](PlotData& d) {
         // Too long a line is a warning, since the story can still go on. The character is
         // repeated in a loop because it takes several bytes and std::string can only repeat a
         // single char.
         std::string line;
         for (int k = 0; k < 150; ++k) line += "字";
         Item(d, 0, 1).Dialog->SetContent(line);
       },
       {false, "c1", "c1-p2", "the line takes 8 lines, and the dialogue box shows 5 on the narrowest screen"}, 0},
      {"a choice longer than its button",
       [](PlotData& d) { Item(d, 0, 2).Option->SelectList[0].SetContent(std::string(150, 'a')); },
       {false, "c1", "c1-p3", "choice 1 takes 5 lines, and a choice button shows 2"}, 0},
      {"a speaker's name wider than the name plate",
       [](PlotData& d) { Item(d, 0, 1).Dialog->Name = "Keeper of the Eastern Gate"; },
       {false, "c1", "c1-p2", "the speaker's name takes 2 lines, and the name plate shows 1"}, 0},
      {"a scene's date wider than the top bar holds",
       [](PlotData& d) {
         // Replaces the narration and binds to the new item in one statement. It keeps the id
         // c1-p4 and the next id next-c2, so the graph stays whole and the long date is what the
         // row tests.
         PlotItem& scene = Item(d, 0, 3) = PlotItem(PlotType::Scene, "c1-p4", "next-c2");
         scene.Scene->SceneName = "Old Town Street";
         scene.Scene->Date = "The third evening before the Descent of the Frost, at dusk";
       },
       {false, "c1", "c1-p4", "the scene's date takes 2 lines, and the top bar's date shows 1"}, 0},
      {"a narration no box shows",
       [](PlotData& d) {
         // Each 字 is three bytes in UTF-8, so the text is 1,200,000 bytes long while the message
         // must say 400000: the length is counted in characters. Past the fixed limit of 2000 this
         // is an error, unlike the width warnings above.
         std::string text;
         for (int k = 0; k < 400000; ++k) text += "字";
         Item(d, 0, 3).Narrator->SetContent(text);
       },
       {true, "c1", "c1-p4", "the narration is 400000 characters long; no box shows more than 2000"}, 1},
  };
  // A row passes when some finding agrees in severity, chapter and id and contains the expected
  // words, and when the number of errors is exact. Further warnings are allowed, because one break
  // often cuts off later items as well.
  for (const Case& c : cases) {
    PlotData data = Clean();
    c.breakIt(data);
    std::vector<PlotFinding> findings = CheckPlotData(data);
    auto match = std::find_if(findings.begin(), findings.end(), [&](const PlotFinding& f) {
      return f.error == c.expected.error && f.chapter == c.expected.chapter && f.plotId == c.expected.plotId &&
             f.message.find(c.expected.message) != std::string::npos;
    });
    // Collects the findings for the failure text, so that a failing row shows what the check said
    // instead.
    std::string all;
    for (const PlotFinding& f : findings) all += "\n  " + f.chapter + " " + f.plotId + ": " + f.message;
    // An empty message would be found inside any other, so such rows skip the search and rely on
    // the error total.
    if (!c.expected.message.empty()) {
      EXPECT_NE(match, findings.end()) << c.name << all;
    }
    EXPECT_EQ(std::count_if(findings.begin(), findings.end(), [](const PlotFinding& f) { return f.error; }), c.errors)
        << c.name << all;
  }
}

// At 4:3 the side crop hid 危 (2 px of him showed) and half of 慕 in the door scene, and a move
// up the wall put 巡 under the top bar: a script's object placed outside the area every screen
// shape shows is a warning that names the item and the command.
TEST(PlotCheckTest, WarnsOfAnObjectAScriptPlacesOutsideTheAreaEveryScreenShows) {
  // One script and the warnings it must give, in the order they are reported. An empty list means
  // that the placements are accepted.
  struct Placement {
    const char* name;
    const char* script;
    std::vector<std::string> warnings;  ///< what each warning says of the object and its place
  };
  // The limits themselves are inside: 670 and -490 pass, while a y of 500 or -500.5 is beyond 490.
  // What counts is where an object comes to rest: an ins at -1000 followed by a move to -420 is an
  // entrance and passes, but a move that stops at -900 is warned of, once and for the move only.
  // An mr command may end off the stage.
  const Placement cases[] = {
      {"at the edges of the area", "ins:危,670,-490|兵+,-670,490;move:兵,0,0,1;point:100,100,600,300", {}},
      {"a character off the side", "ins:慕,-700,150",
       {"the scene script's \"ins:慕,-700,150\" puts 慕 at (-700, 150), outside the area every screen shape shows "
        "(a centre within ±670, ±490 of the scene's centre)"}},
      {"each item of a command", "ins:兵,0,0|逻,0,-500.5", {"\"ins:兵,0,0|逻,0,-500.5\" puts 逻 at (0, -500.5)"}},
      {"a move under the top bar", "move:巡,-420,500,1.5", {"\"move:巡,-420,500,1.5\" puts 巡 at (-420, 500)"}},
      {"a tap target off the side", "point:150,150,760,0", {"\"point:150,150,760,0\" puts PointTarget at (760, 0)"}},
      {"an entrance: placed off the stage, moved onto it", "ins:危,-1000,60;move:危,-420,60,2", {}},
      {"an entrance that stops short", "ins:危,-1000,60;move:危,-900,60,2", {"puts 危 at (-900, 60)"}},
      {"an exit: moved off the stage and released", "ins:营,0,0;mr:营,-1100,-50,2", {}},
      {"the ink line and the mask have no place", "ins:LineRender;ins:BlackMask,0,0", {}},
  };
  for (const Placement& c : cases) {
    PlotData data = Clean();
    // The script goes on c1-p2, an ungated line, which is the id the warnings are expected to
    // carry.
    Item(data, 0, 1).Script = c.script;
    std::vector<std::string> found;
    for (const PlotFinding& f : CheckPlotData(data)) {
      // Skips findings of other kinds, so a script here may break another rule without upsetting
      // the count.
      if (f.message.find("outside the area every screen shape shows") == std::string::npos) continue;
      EXPECT_FALSE(f.error) << c.name;
      EXPECT_EQ(f.plotId, "c1-p2") << c.name;
      found.push_back(f.message);
    }
    // The sizes have to agree before the loop below indexes both lists. As an ASSERT it ends the
    // whole test, so later rows do not run after a mismatch.
    ASSERT_EQ(found.size(), c.warnings.size()) << c.name;
    for (size_t k = 0; k < found.size(); ++k) EXPECT_NE(found[k].find(c.warnings[k]), std::string::npos) << found[k];
  }
}

// Gives each test its own temporary folder, since GoogleTest builds a new fixture object for every
// test. Write returns the path of the new file, which the tests pass on to the reader and compare
// with the printed output.
class PlotCheckFilesTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) { return folder.Write(name, bytes); }

  nolt::testing::TempDir folder{"nolt-plotcheck"};
};

// Both forms must read back equal to the same story, and one RunCheck call must take them
// together.
TEST_F(PlotCheckFilesTest, ReadsXmlAndBinaryTablesByContent) {
  std::vector<uint8_t> binary = engine::nrbf::WriteRecord(Clean());
  // Puts a UTF-8 byte order mark before the XML, which the reader has to skip.
  std::string xmlPath = Write("PlotData.xml", "\xEF\xBB\xBF" + engine::rec::ToXmlString(Clean()));
  // Built from a pair of iterators, so zero bytes in the binary data do not cut the string short.
  std::string binaryPath = Write("PlotData.bytes", std::string(binary.begin(), binary.end()));
  std::string error;
  EXPECT_EQ(ReadPlotDataFile(xmlPath, &error), Clean()) << error;
  EXPECT_EQ(ReadPlotDataFile(binaryPath, &error), Clean()) << error;

  std::ostringstream out;
  EXPECT_EQ(RunCheck({xmlPath, binaryPath}, out), 0);
  EXPECT_EQ(out.str(), "nolt-plot: checked 2 files: 0 errors, 0 warnings\n");
}

/// The 1-based line of the first occurrence of what in text.
int LineOf(const std::string& text, const std::string& what) {
  // Counts the line breaks before the match and adds 1: in "a\nb" the text "b" is at offset 2 with
  // one break before it, so the result is 2. Text that does not occur gives 0, which is no line's
  // number.
  size_t at = text.find(what);
  return at == std::string::npos ? 0 : 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

// Checks the form of the printed findings: path, line, chapter and id, severity, message. The
// expected line numbers are worked out from the written XML, so the test does not depend on how
// many lines the writer uses.
TEST_F(PlotCheckFilesTest, PrintsEachFindingWithFileLineChapterAndIdAndFailsOnErrors) {
  PlotData broken = Clean();
  Item(broken, 0, 1).NextPlotId = "c1-p9";
  // The bad byte is on the second line of the text, so its place in the file differs from the line
  // where the item starts.
  Item(broken, 0, 1).Dialog->SetContent("第一行\n第二行 \xff");
  broken.ChapterList[0].PlotItemList.emplace_back(PlotType::Narrator, "c1-p6", "end");
  std::string xml = engine::rec::ToXmlString(broken);
  std::string path = Write("Broken.xml", xml);
  std::ostringstream out;
  EXPECT_EQ(RunCheck({path}, out), 1);
  std::string text = out.str();
  // The leading space matters: without it the search would stop at NextPlotId="c1-p2" on the item
  // before.
  std::string p2 = std::to_string(LineOf(xml, " PlotId=\"c1-p2\""));
  EXPECT_NE(text.find(path + ":" + p2 + ": c1 c1-p2: error: NextPlotId \"c1-p9\" names no item"), std::string::npos)
      << text;
  // An encoding error points to the line that holds the bad byte, whereas the other findings point
  // to the item's opening tag.
  std::string badByte = std::to_string(LineOf(xml, "第二行"));
  EXPECT_NE(text.find(path + ":" + badByte + ": c1 c1-p2: error: the line's text is not valid UTF-8"), std::string::npos)
      << text;
  std::string p6 = std::to_string(LineOf(xml, " PlotId=\"c1-p6\""));
  EXPECT_NE(text.find(path + ":" + p6 + ": c1 c1-p6: warning: no path from c1-p1 reaches this item"), std::string::npos)
      << text;
  // The number of warnings is left open. Nothing leads from c1-p2 to c1-p3 any more, so besides
  // c1-p6 the items after the break are cut off too.
  EXPECT_NE(text.find("checked 1 file: 2 errors, "), std::string::npos) << text;

  // A binary table has no lines.
  std::vector<uint8_t> binary = engine::nrbf::WriteRecord(broken);
  std::string binaryPath = Write("Broken.bytes", std::string(binary.begin(), binary.end()));
  std::ostringstream fromBinary;
  EXPECT_EQ(RunCheck({binaryPath}, fromBinary), 1);
  // Without a line number the chapter follows directly after the path and one colon.
  EXPECT_NE(fromBinary.str().find(binaryPath + ": c1 c1-p2: error: NextPlotId"), std::string::npos) << fromBinary.str();

  // Warnings alone pass.
  PlotData unreached = Clean();
  unreached.ChapterList[0].PlotItemList.emplace_back(PlotType::Narrator, "c1-p6", "end");
  std::ostringstream quiet;
  EXPECT_EQ(RunCheck({Write("Warn.xml", engine::rec::ToXmlString(unreached))}, quiet), 0);
  // Also pins the singular "1 warning" beside the plural "0 errors".
  EXPECT_NE(quiet.str().find("0 errors, 1 warning\n"), std::string::npos) << quiet.str();
}

TEST_F(PlotCheckFilesTest, UnreadableFilesAreErrors) {
  // The failures come at different depths: no XML at all, well-formed XML with an enum name that
  // does not exist, a valid document with another root, and broken binary data. The last needs its
  // explicit length, because it starts with a zero byte and would otherwise become an empty
  // string.
  const std::pair<std::string, std::string> files[] = {
      {"Text.txt", "just words"},
      {"Bad.xml", "<PlotData><Chapter><Plot PlotType=\"Dialogue\" /></Chapter></PlotData>"},
      {"Other.xml", "<Characters />"},
      {"Bad.bytes", std::string("\0\1\2", 3)},
  };
  for (const auto& [name, bytes] : files) {
    std::string path = Write(name, bytes);
    std::string error;
    // The reader must return nothing and also say why, since RunCheck has only that text to print.
    EXPECT_FALSE(ReadPlotDataFile(path, &error).has_value()) << name;
    EXPECT_FALSE(error.empty()) << name;
    std::ostringstream out;
    EXPECT_EQ(RunCheck({path}, out), 1) << name;
    // The whole file failed, so the message follows the path directly, with no line, chapter or
    // id.
    EXPECT_TRUE(out.str().starts_with(path + ": error: ")) << out.str();
  }
  std::string error;
  // Never written, so the reader meets a path that does not exist; the message is pinned in full,
  // with the path in quotes.
  std::string missing = folder / "missing.xml";
  EXPECT_FALSE(ReadPlotDataFile(missing, &error).has_value());
  EXPECT_EQ(error, "cannot read \"" + missing + "\": no such file");
}

}  // namespace
}  // namespace GameData::Scripts::Model
