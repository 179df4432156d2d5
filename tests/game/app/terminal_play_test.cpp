// The terminal front end played as a new player would, through a pipe, on the story model: the
// start menu, the book and the date card, the lines of chapter 1 up to its first choice, the
// choice, the lines it leads to, a save into slot 1 and its load; the slots told in plain words.
#include "app/terminal_play.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "game/app/game_fixture.h"

namespace GameData::Scripts::testing {
namespace {

class TerminalPlayTest : public GameFixture {
 protected:
  /// Plays with the given input and returns what the terminal shows.
  std::string Play(const std::string& input, int* result) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(fds[1]);
    std::ostringstream out;
    *result = RunTerminal(runtime, fds[0], out, {.realTime = false, .colour = false});
    close(fds[0]);
    return out.str();
  }
  static void ExpectInOrder(const std::string& text, const std::vector<std::string>& pieces) {
    size_t at = 0;
    for (const std::string& piece : pieces) {
      size_t found = text.find(piece, at);
      ASSERT_NE(found, std::string::npos) << "missing after position " << at << ": " << piece << "\n" << text;
      at = found + piece.size();
    }
  }
};

TEST_F(TerminalPlayTest, PlaysChapterOneToItsFirstChoiceAndOn) {
  int result = -1;
  // Start, the book, then one Enter per line up to the option; "3" is no choice there; then 照实说.
  std::string input = "1\n";
  for (int k = 0; k < 11; ++k) input += "\n";
  input += "\n3\n1\n\ns 1\n\nl 1\nq\n";
  const std::string shown = Play(input, &result);
  EXPECT_EQ(result, 0);
  ExpectInOrder(shown, {"══════ 余烬之约 ══════", "1) 开始游戏", "（新游戏）", "〔书页〕", "我受雇来沉钟城",
                        "《林栖手记》", "▶ 回车继续", "〔日期〕", "霜降前三日　黄昏", "【旧城街道】",
                        "　雨刚停", "危澜：到了。", "林栖：比你信里写的还要安静。", "打更人：这位姑娘面生得很。",
                        "  1) 照实说：来给守夜队画城墙图。", "  2) 打个哈哈：", "▶ 1–2 选择",
                        "（请输入选项的编号）", "（没有第 3 项）", "（你选了：照实说：来给守夜队画城墙图。）",
                        "打更人：画墙？", "林栖：（他说“别碰”的时候", "（已存到 1 号档：旧城街道）",
                        "危澜：走吧，慕队长不喜欢等人。", "（读取了 1 号档）", "【旧城街道】",
                        "林栖：（他说“别碰”的时候"});
  EXPECT_EQ(shown.find("危澜：到了。", shown.find("危澜：到了。") + 1), std::string::npos) << "each line once";
  EXPECT_EQ(shown.find("\x1b["), std::string::npos) << "no colour escapes when colour is off";
  EXPECT_EQ(world.Roots().size(), 0u) << "no scene was loaded";
}

// A slot saved at the chapter's book page, an empty slot and one whose chapter the story lacks,
// each told in words a player reads.
TEST_F(TerminalPlayTest, TheSlotsAreToldInPlainWords) {
  int result = -1;
  Play("1\ns 0\nq\n", &result);
  const std::string file = persistent.Path() + "/SAVE DATA/SaveData.json";
  std::ifstream in(file);
  nlohmann::ordered_json saves = nlohmann::ordered_json::parse(in);
  in.close();
  ASSERT_EQ(saves["ArchiveList"].size(), 1u);
  nlohmann::ordered_json gone = saves["ArchiveList"][0];
  gone["CurrentPlot"]["PlotId"] = "c9-p3";
  saves["ArchiveList"].push_back(nlohmann::ordered_json{{"Id", 1}});
  saves["ArchiveList"].push_back(gone);
  std::ofstream(file) << saves.dump(2);

  const std::string shown = Play("l\nl 1\nl 2\nq\n", &result);
  ExpectInOrder(shown, {"0 号档（自动）：第 1 章的开头　", "1 号档：空", "（1 号档是空的）",
                        "（读不了 2 号档：存档时的那一章已不在这个故事里）"});
  EXPECT_EQ(shown.find("stands on"), std::string::npos) << "no log line reaches the player\n" << shown;
}

TEST_F(TerminalPlayTest, TheEndOfInputEndsThePlay) {
  int result = -1;
  const std::string shown = Play("", &result);
  EXPECT_EQ(result, 0);
  ExpectInOrder(shown, {"1) 开始游戏", "（输入结束）"});
}

}  // namespace
}  // namespace GameData::Scripts::testing
