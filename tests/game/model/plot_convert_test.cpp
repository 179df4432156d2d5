// Lasting plot ids: the converter's numbering of a chapter, and the stamp that writes it into the
// authoring text without touching anything else of it.
#include "game/model/plot_convert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/record/xml_codec.h"

namespace GameData::Scripts::Model {
namespace {

// Wraps the chapter in the root element the reader expects and returns the ids StableIds gives its
// items, in order. A failed read is recorded without stopping the test; if no chapter came out,
// the result is empty rather than an access past the end.
std::vector<std::string> IdsOf(const std::string& chapterXml) {
  PlotText text;
  std::string error;
  EXPECT_TRUE(engine::rec::FromXmlString("<PlotText>" + chapterXml + "</PlotText>", text, &error)) << error;
  return text.ChapterList.empty() ? std::vector<std::string>{} : StableIds(text.ChapterList[0]);
}

TEST(PlotConvertTest, AChapterIsNumberedByPositionUntilItHasLastingIdsThenNewItemsTakeTheNextNumber) {
  // With no id of the chapter's own numbered form, an item's number is its position, and c2-门
  // still uses up position 2, so the third item is c2-p3. Once such ids exist, a new item gets the
  // highest number plus one: 1, 2 and 7 give 8, and 1 and 3 give 4, never the free 2. In chapter
  // c1 the id c2-p9 does not count, so the item after it becomes c1-p2.
  const struct {
    const char* name;
    const char* chapter;
    std::vector<std::string> ids;
  } cases[] = {
      {"never stamped: positions, named ids kept", R"(<Chapter Id="c2"><Plot/><Plot TargetId="c2-门"/><Plot/></Chapter>)",
       {"c2-p1", "c2-门", "c2-p3"}},
      {"stamped: a line written in takes the next number",
       R"(<Chapter Id="c2"><Plot TargetId="c2-p1"/><Plot/><Plot TargetId="c2-p2"/><Plot TargetId="c2-p7"/></Chapter>)",
       {"c2-p1", "c2-p8", "c2-p2", "c2-p7"}},
      {"a struck-out number is not given again",
       R"(<Chapter Id="c1"><Plot TargetId="c1-p1"/><Plot TargetId="c1-p3"/><Plot/></Chapter>)",
       {"c1-p1", "c1-p3", "c1-p4"}},
      {"ids of another chapter's form do not count", R"(<Chapter Id="c1"><Plot TargetId="c2-p9"/><Plot/></Chapter>)",
       {"c2-p9", "c1-p2"}},
  };
  for (const auto& c : cases) EXPECT_EQ(IdsOf(c.chapter), c.ids) << c.name;
}

TEST(PlotConvertTest, TheStampWritesEachMissingIdAndLeavesEveryOtherByteAsItWas) {
  // Holds what a parse and rewrite would tend to lose: the byte order mark, the declaration, a
  // comment, the indentation and a blank before a closing bracket. The four items cover a missing
  // id, a kept one, an empty one to fill in place, and a self-closing tag.
  const std::string text =
      "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<PlotText>\n  <!-- 第一章 -->\n  <Chapter Id=\"c1\">\n"
      "    <Plot PlotType=\"B\" Name=\"书\">开篇</Plot>\n    <Plot TargetId=\"c1-问\">问</Plot>\n"
      "    <Plot TargetId=\"\" >空</Plot>\n    <Plot/>\n  </Chapter>\n</PlotText>\n";
  std::string error;
  const std::optional<std::string> stamped = StampPlotIds(text, &error);
  ASSERT_TRUE(stamped) << error;
  EXPECT_EQ(*stamped,
            "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<PlotText>\n  <!-- 第一章 -->\n  <Chapter Id=\"c1\">\n"
            "    <Plot TargetId=\"c1-p1\" PlotType=\"B\" Name=\"书\">开篇</Plot>\n    <Plot TargetId=\"c1-问\">问</Plot>\n"
            "    <Plot TargetId=\"c1-p3\" >空</Plot>\n    <Plot TargetId=\"c1-p4\"/>\n  </Chapter>\n</PlotText>\n");
  EXPECT_EQ(StampPlotIds(*stamped, &error), stamped) << "stamped once, it stays as it is";
  // Text that cannot be parsed gives no result and sets the error, so a caller cannot mistake it
  // for stamped text.
  EXPECT_EQ(StampPlotIds("<PlotText><Chapter", &error), std::nullopt);
  EXPECT_NE(error.find("not XML"), std::string::npos) << error;
}

}  // namespace
}  // namespace GameData::Scripts::Model
