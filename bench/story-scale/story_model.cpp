/*
 * Builds one story in two forms, the game's PlotData and ink source text, with no randomness or
 * stored state. PlanOf settles an item from its chapter, position and shape, and ToPlotItem and
 * AppendInk each translate that plan into their own form. The two public builders can therefore
 * run separately and in any order, and they agree as long as they get the same item count and
 * shape. The story runs straight ahead: choices change counters and switches, not the path. A
 * change to the plan usually has to be carried into both translators.
 */
#include "bench/story-scale/story_model.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace StoryScale {
namespace {

using namespace GameData::Scripts::Model;

struct Speaker {
  const char* name;
  const char* pic;
};

constexpr std::array<Speaker, 7> kCast = {{{"危澜", "危"},
                                           {"林栖", "林"},
                                           {"慕遥", "慕"},
                                           {"石锋", "兵"},
                                           {"顾行舟", "巡"},
                                           {"江照", "逻"},
                                           {"唐蔓", "营"}}};

constexpr std::array<const char*, 6> kPlaces = {"旧城街道", "城门", "森林", "荒野", "营地", "雨夜小屋"};
constexpr std::array<const char*, 2> kMusic = {"ChapterCalm.mp3", "ChapterTense.mp3"};

// Phrases are picked by a hash modulo the table's size, so adding or removing one reshuffles the
// generated lines.
constexpr std::array<const char*, 24> kPhrases = {
    "雨刚停，石板路上积着水",     "城东那口大钟又响了一声",   "守夜队的灯笼一盏盏亮起来", "你听，墙那边有脚步声",
    "我们得在天黑前赶到城门",     "这张图上少画了一条暗道",   "他说的话，我一句也不信",   "先别出声，跟紧我",
    "那封信是三年前寄出的",       "风从北边吹过来，带着铁锈味", "钟楼下面好像有人",         "把笔收好，别让他们看见",
    "我们已经走了很久了",         "这条路我小时候走过",       "墙上的裂缝比昨天更宽了",   "营地里的火还没有灭",
    "你母亲当年也来过这里",       "再往前就是荒野了",         "他们在找一个会画图的人",   "今晚谁也不许离开城墙",
    "我记得这扇门原来是开着的",   "天亮以前，我们还有时间",   "不要回头，一直往前走",     "钟声停了，城里安静下来"};

constexpr std::array<const char*, 6> kChoiceA = {"我跟你走。", "先去城门看看。", "把图画完再说。",
                                                 "听你的。",   "我们一起去。",   "先回营地。"};
constexpr std::array<const char*, 6> kChoiceB = {"我一个人去。",   "让我来试试。", "我不怕。",
                                                 "告诉我真相。", "我去钟楼。",   "我留下守夜。"};
constexpr std::array<const char*, 6> kChoiceC = {"问问那位老人。", "按老人说的做。", "去找那条暗道。",
                                                 "信他一次。",     "把信拿出来。",   "跟着钟声走。"};

// These two are switch keys in PlotData; the two names below are the same counters in the ink,
// where an identifier cannot contain a hyphen.
constexpr const char* kCourage = "危-好感";
constexpr const char* kTrust = "慕-信任";
constexpr const char* kCourageVar = "wei_favor";
constexpr const char* kTrustVar = "mu_trust";

/// A small deterministic mix of two numbers (the same on every machine).
uint32_t Mix(uint32_t a, uint32_t b) {
  // The arithmetic relies on unsigned wraparound. The shifts fold high bits into low ones, which
  // matters because callers take small remainders of the result.
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

// One hash supplies the whole line: its low bits pick the first phrase, bits from 8 up the second,
// and bits from 16 up the ending. The two phrases may coincide. p need not be a real position.
std::string Line(int chapter, int p) {
  uint32_t h = Mix(static_cast<uint32_t>(chapter), static_cast<uint32_t>(p));
  std::string text = kPhrases[h % kPhrases.size()];
  text += "，";
  text += kPhrases[(h >> 8) % kPhrases.size()];
  text += (h >> 16) % 3 == 0 ? "？" : "。";
  return text;
}

// Multiplying p by 7 gives the speaker a different hash input from the line's text. The reference
// points into a static table, so a plan may keep its address.
const Speaker& SpeakerOf(int chapter, int p) { return kCast[Mix(static_cast<uint32_t>(chapter), p * 7u) % kCast.size()]; }

enum class Gate { None, Trust, Route };

/// One item as both tellings see it.
struct ItemPlan {
  PlotType type = PlotType::Dialog;
  std::string id;
  std::string next;
  std::string text;
  // Set for Dialog items only; both translators dereference it there without a check.
  const Speaker* speaker = nullptr;
  bool right = false;
  DialogType dialogType = DialogType::Dialogue;
  std::string place;
  std::string music;
  Gate gate = Gate::None;
  int trustAtLeast = 0;     ///< Gate::Trust
  std::string routeValue;   ///< Gate::Route
  bool addsTrust = false;   ///< "慕-信任" + 1
  bool setsOldMan = false;  ///< "c<c>-答老人" = "true"
  /// Switch-heavy: the block whose clue this item sets, or whose clue the option tests and whose
  /// pick its choices set; -1 for none.
  int clueBlock = -1;
  std::array<std::string, 3> choices;
};

std::string Id(int chapter, int p) { return "c" + std::to_string(chapter) + "-p" + std::to_string(p); }
// Each switch name has an ink twin: c2-路线 in PlotData is c2_route in the ink. The chapter number
// keeps one chapter's route from counting in the next.
std::string RouteSwitch(int chapter) { return "c" + std::to_string(chapter) + "-路线"; }
std::string OldManSwitch(int chapter) { return "c" + std::to_string(chapter) + "-答老人"; }
std::string RouteVar(int chapter) { return "c" + std::to_string(chapter) + "_route"; }
std::string OldManVar(int chapter) { return "c" + std::to_string(chapter) + "_old"; }
std::string BlockName(int chapter, int block) { return "c" + std::to_string(chapter) + "-b" + std::to_string(block); }
std::string ClueSwitch(int chapter, int block) { return BlockName(chapter, block) + "-线索"; }
std::string PickSwitch(int chapter, int block) { return BlockName(chapter, block) + "-选"; }
std::string BlockVar(int chapter, int block) { return "c" + std::to_string(chapter) + "_b" + std::to_string(block); }
std::string ClueVar(int chapter, int block) { return BlockVar(chapter, block) + "_clue"; }
std::string PickVar(int chapter, int block) { return BlockVar(chapter, block) + "_pick"; }

/// The item where block b's clue is set.
constexpr int kClueAt = 5;

// A position can match several tests, so the order of the branches decides the type: the opening
// book, options, scenes, dialogue, and narration for what is left.
ItemPlan PlanOf(int chapter, int p, int chapters, Shape shape) {
  ItemPlan s;
  s.id = Id(chapter, p);
  if (p < kChapterItems) {
    s.next = Id(chapter, p + 1);
  } else {
    // With three chapters, the last item of chapter 2 leads to next-c3 and the last of chapter 3
    // to end.
    s.next = chapter < chapters ? "next-c" + std::to_string(chapter + 1) : "end";
  }
  const uint32_t h = Mix(static_cast<uint32_t>(chapter), static_cast<uint32_t>(p));
  const int block = p / kOptionEvery;
  const int inBlock = p % kOptionEvery;
  if (p == 1) {
    s.type = PlotType::Book;
    s.place = "第" + std::to_string(chapter) + "卷";
    s.text = Line(chapter, p) + Line(chapter, p + 1000) + Line(chapter, p + 2000);
  } else if (inBlock == 0) {
    s.type = PlotType::Option;
    // An option tests the clue of the block before it. With 20 items a block, option 20 lies in
    // block 1 and uses block 0, whose clue was set at item 5.
    if (shape == Shape::SwitchHeavy) s.clueBlock = block - 1;
    s.choices = {kChoiceA[h % kChoiceA.size()], kChoiceB[(h >> 4) % kChoiceB.size()],
                 kChoiceC[(h >> 8) % kChoiceC.size()]};
  } else if (p == 2 || p % 100 == 51) {
    s.type = PlotType::Scene;
    s.place = kPlaces[h % kPlaces.size()];
    // Integer division changes the track by hundreds: items 2 and 51 take the first, 151 the
    // second, 251 the first again.
    s.music = kMusic[(p / 100) % kMusic.size()];
  } else if (inBlock == 3 || inBlock == 7 || inBlock == 13 || p == 30 || p % 9 != 4 ||
             (shape == Shape::SwitchHeavy && inBlock == kClueAt)) {
    // Positions that carry a gate or a switch stay dialogue even where p % 9 is 4, since the
    // narration branch sets neither. With 20 items a block, item 85 is narration in the written
    // shape but dialogue in the switch-heavy one, where it sets a clue.
    s.type = PlotType::Dialog;
    s.speaker = &SpeakerOf(chapter, p);
    s.right = (h >> 20) % 2 == 1;
    // The first test wins: a value of 15 passes both and gives Psychological.
    s.dialogType = (h >> 24) % 5 == 0 ? DialogType::Psychological : (h >> 24) % 7 == 1 ? DialogType::Action
                                                                                         : DialogType::Dialogue;
    s.text = Line(chapter, p);
    if (inBlock == 3) s.addsTrust = true;
    if (p == 30) s.setsOldMan = true;
    if (shape == Shape::SwitchHeavy && inBlock == kClueAt) s.clueBlock = block;
    if (inBlock == 7) {
      s.gate = Gate::Trust;
      s.trustAtLeast = block % 4;
    } else if (inBlock == 13 && p > kOptionEvery) {
      // The first block has no route gate because the chapter's first option comes after it, so no
      // route is set yet. Later blocks cycle: block 1 asks for B, 2 for C, 3 for A.
      s.gate = Gate::Route;
      s.routeValue = std::string(1, static_cast<char>('A' + block % 3));
    }
  } else {
    s.type = PlotType::Narrator;
    s.text = Line(chapter, p);
  }
  return s;
}

SetEvent AddTo(const char* id, int amount, const char* des) {
  return {id, std::to_string(amount), EventType::Property, des};
}

SetEvent SetSwitch(std::string id, std::string value, const char* des) {
  return {std::move(id), std::move(value), EventType::SwitchBool, des};
}

PlotItem ToPlotItem(const ItemPlan& s, int chapter) {
  // Each case below writes through the member of its type without a check, so the constructor must
  // have made that member.
  PlotItem item(s.type, s.id, s.next);
  switch (s.type) {
    case PlotType::Book:
      item.Book->BookName = s.place;
      item.Book->SetContent(s.text);
      break;
    case PlotType::Scene:
      item.Scene->SceneName = s.place;
      item.Scene->BgPath = s.place;
      item.AudioPath = s.music;
      item.AudioType = AudioType::Bgm;
      break;
    case PlotType::Narrator: item.Narrator->SetContent(s.text); break;
    case PlotType::Dialog:
      item.Dialog->Name = s.speaker->name;
      item.Dialog->PicPath = s.speaker->pic;
      item.Dialog->PicLocation = s.right ? PicLocation::Right : PicLocation::Left;
      item.Dialog->DialogType = s.dialogType;
      item.Dialog->SetContent(s.text);
      break;
    case PlotType::Option: {
      const std::string route = RouteSwitch(chapter);
      Select a;
      // All three choices name the same next item, so a pick shows later only through what it
      // sets.
      a.NextPlotId = s.next;
      a.SetContent(s.choices[0]);
      a.SetEvents = SetEvents{EventType::SwitchBool,
                              {AddTo(kCourage, 1, "同行"), SetSwitch(route, "A", "走了同行的路")}};
      Select b;
      b.NextPlotId = s.next;
      b.SetContent(s.choices[1]);
      // Two earlier picks of the first choice, at 1 courage each, are enough to meet this.
      b.GetEvents = GetEvents{"够胆量才能独行", s.next, {{kCourage, "2", EventType::Property}}};
      b.SetEvents = SetEvents{EventType::SwitchBool, {AddTo(kTrust, 2, "独行"), SetSwitch(route, "B", "走了独行的路")}};
      Select c;
      c.NextPlotId = s.next;
      c.SetContent(s.choices[2]);
      // The old man's switch is set at item 30, so with an option every 20 items the third choice
      // cannot open at option 20 of a written chapter.
      c.GetEvents = s.clueBlock >= 0
                        ? GetEvents{"找到线索才知道", s.next, {{ClueSwitch(chapter, s.clueBlock), "true", EventType::SwitchBool}}}
                        : GetEvents{"问过老人才知道", s.next, {{OldManSwitch(chapter), "true", EventType::SwitchBool}}};
      c.SetEvents = SetEvents{EventType::SwitchBool,
                              {SetSwitch(route, "C", "听了老人的话"), AddTo(kCourage, -1, "犹豫")}};
      if (s.clueBlock >= 0) {
        const char* picks[] = {"A", "B", "C"};
        Select* each[] = {&a, &b, &c};
        // This must run before the three selects are moved into the list below.
        for (int k = 0; k < 3; ++k) {
          each[k]->SetEvents->SetEventList.push_back(SetSwitch(PickSwitch(chapter, s.clueBlock), picks[k], "选过了"));
        }
      }
      item.Option->Id = s.id;
      item.Option->SelectList = {std::move(a), std::move(b), std::move(c)};
      break;
    }
  }
  // On an option clueBlock names a clue that is tested, not set, so options are left out here.
  const bool setsClue = s.type != PlotType::Option && s.clueBlock >= 0;
  if (s.addsTrust || s.setsOldMan || setsClue) {
    // The event list has to exist before the pushes below dereference it.
    item.SetEvents = SetEvents{};
    if (s.addsTrust) item.SetEvents->SetEventList.push_back(AddTo(kTrust, 1, "慕遥多信了一分"));
    if (s.setsOldMan) item.SetEvents->SetEventList.push_back(SetSwitch(OldManSwitch(chapter), "true", "答了老人的话"));
    if (setsClue) item.SetEvents->SetEventList.push_back(SetSwitch(ClueSwitch(chapter, s.clueBlock), "true", "找到了线索"));
  }
  if (s.gate == Gate::Trust) {
    item.GetEvents = GetEvents{"慕遥够信任才说", s.next, {{kTrust, std::to_string(s.trustAtLeast), EventType::Property}}};
  } else if (s.gate == Gate::Route) {
    item.GetEvents = GetEvents{"只在这条路上", s.next, {{RouteSwitch(chapter), s.routeValue, EventType::SwitchBool}}};
  }
  return item;
}

// Rounds up to whole chapters, with at least one. At 500 items a chapter, 501 gives 2, so 1000
// items are written.
int Chapters(int items) { return items <= 0 ? 1 : (items + kChapterItems - 1) / kChapterItems; }

/// The ink for a set-once switch.
std::string SetOnce(const std::string& var, const std::string& value) {
  // The empty string means not set yet. If A is picked first and B at a later option, the route
  // stays A, so the ink's route gates follow the chapter's first pick.
  return "    {" + var + " == \"\":\n        ~ " + var + " = \"" + value + "\"\n    }\n";
}

// The jump out of a chapter is written only in the Option case, so a chapter's last item must be
// an option: kChapterItems has to be a multiple of kOptionEvery.
void AppendInk(const ItemPlan& s, int chapter, std::string& out) {
  switch (s.type) {
    case PlotType::Book: out += "《" + s.place + "》" + s.text + "\n"; break;
    case PlotType::Scene: out += "【" + s.place + "】 # bgm: " + s.music + "\n"; break;
    case PlotType::Narrator: out += s.text + "\n"; break;
    case PlotType::Dialog: {
      std::string line = std::string(s.speaker->name) + "：" + s.text;
      if (s.gate == Gate::Trust) {
        out += "{" + std::string(kTrustVar) + " >= " + std::to_string(s.trustAtLeast) + ": " + line + "}\n";
      } else if (s.gate == Gate::Route) {
        out += "{" + RouteVar(chapter) + " == \"" + s.routeValue + "\": " + line + "}\n";
      } else {
        out += line + "\n";
      }
      if (s.addsTrust) out += "~ " + std::string(kTrustVar) + " += 1\n";
      if (s.setsOldMan) out += SetOnce(OldManVar(chapter), "true");
      // A plain assignment is enough, since one item alone sets this variable and the story never
      // returns to it.
      if (s.clueBlock >= 0) out += "~ " + ClueVar(chapter, s.clueBlock) + " = \"true\"\n";
      break;
    }
    case PlotType::Option: {
      const std::string route = RouteVar(chapter);
      // Switch-heavy: every choice also sets the block's pick.
      auto pick = [&](const char* value) {
        return s.clueBlock >= 0 ? "    ~ " + PickVar(chapter, s.clueBlock) + " = \"" + value + "\"\n" : std::string();
      };
      // The brackets keep the choice's text from being printed as story text once it is picked.
      out += "+ [" + s.choices[0] + "]\n    ~ " + kCourageVar + " += 1\n" + SetOnce(route, "A") + pick("A");
      out += "+ {" + std::string(kCourageVar) + " >= 2} [" + s.choices[1] + "]\n    ~ " + kTrustVar + " += 2\n" +
             SetOnce(route, "B") + pick("B");
      const std::string third = s.clueBlock >= 0 ? ClueVar(chapter, s.clueBlock) : OldManVar(chapter);
      out += "+ {" + third + " == \"true\"} [" + s.choices[2] + "]\n" + SetOnce(route, "C") + "    ~ " + kCourageVar +
             " -= 1\n" + pick("C");
      // The gather joins the three branches, so whatever follows runs after any pick. Inside a
      // chapter no divert is needed, because the next item's text comes directly after.
      out += "-\n";
      if (s.next == "end") {
        out += "-> END\n";
      } else if (s.next.starts_with("next-")) {
        out += "-> c" + std::to_string(chapter + 1) + "\n";
      }
      break;
    }
  }
}

}  // namespace

PlotData MakePlotData(int items, Shape shape) {
  PlotData data;
  const int chapters = Chapters(items);
  data.ChapterList.reserve(static_cast<size_t>(chapters));
  for (int c = 1; c <= chapters; ++c) {
    Chapter chapter;
    chapter.Id = "c" + std::to_string(c);
    chapter.Title = "第" + std::to_string(c) + "章";
    chapter.PlotItemList.reserve(kChapterItems);
    // Counting from 1 matters: PlanOf makes item 1 the book and treats p equal to kChapterItems as
    // the chapter's end.
    for (int p = 1; p <= kChapterItems; ++p) chapter.PlotItemList.push_back(ToPlotItem(PlanOf(c, p, chapters, shape), c));
    data.ChapterList.push_back(std::move(chapter));
  }
  return data;
}

std::string MakeInkSource(int items, Shape shape) {
  const int chapters = Chapters(items);
  std::string out;
  out += "VAR " + std::string(kCourageVar) + " = 0\nVAR " + kTrustVar + " = 0\n";
  for (int c = 1; c <= chapters; ++c) {
    out += "VAR " + RouteVar(c) + " = \"\"\nVAR " + OldManVar(c) + " = \"\"\n";
    // The shape is part of the loop condition, so the written shape declares none of these. With
    // 500 items and blocks of 20 it covers blocks 0 to 24, the last one used by option 500.
    for (int b = 0; shape == Shape::SwitchHeavy && b < kChapterItems / kOptionEvery; ++b) {
      out += "VAR " + ClueVar(c, b) + " = \"\"\nVAR " + PickVar(c, b) + " = \"\"\n";
    }
  }
  // Ink starts with the content before the first knot, so without this divert the story would end
  // before chapter 1.
  out += "-> c1\n";
  for (int c = 1; c <= chapters; ++c) {
    // The knot name must match the divert that AppendInk writes at the end of the previous
    // chapter.
    out += "\n=== c" + std::to_string(c) + " ===\n";
    for (int p = 1; p <= kChapterItems; ++p) AppendInk(PlanOf(c, p, chapters, shape), c, out);
  }
  return out;
}

}  // namespace StoryScale
