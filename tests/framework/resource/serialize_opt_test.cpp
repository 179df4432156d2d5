/*
 * Writes record graphs to XML and binary, reads them back from plain files and from text assets,
 * and compares the result with the original. The file readers and writers work on a temporary
 * folder, while the asset readers go through the resource manager and so also involve the cache
 * and the bundle counts. A successful asset read drops the asset again; a failed one logs the
 * path, returns null and keeps its reference.
 */
#include "framework/resource/serialize_opt.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "framework/resource/resource_fixture.h"
#include "tests/support/sample_records.h"

namespace NoltFramework::ResFram::testing {
namespace {

using nolt::testing::records::Almanac;
using nolt::testing::records::SampleStory;
using nolt::testing::records::Story;

using ConifigFrame::SerializeOpt;
namespace fs = std::filesystem;

// Binary mode hands back the exact bytes, including a byte order mark and unconverted line ends. A
// file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so the file is flushed and closed by the end of the statement and can
// be read right after the call.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class SerializeOptTest : public ResourceFixture {
 protected:
  std::string File(const std::string& name) const { return dir.Path() + "/" + name; }
};

TEST_F(SerializeOptTest, XmlFileRoundTripKeepsTheGraphAndStartsWithAByteOrderMark) {
  const Story story = SampleStory();
  const std::string path = File("story.xml");
  WriteFile(path, std::string(5000, 'x'));  // an existing longer file is emptied first
  ASSERT_TRUE(SerializeOpt::Xmlserialize(path, story));
  std::string text = ReadFile(path);
  EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
  // Had the old 5000 characters not been cut off, the file would still end in a run of x.
  EXPECT_EQ(text.find('x', text.size() - 10), std::string::npos);

  std::unique_ptr<Story> back = SerializeOpt::XmlDeserialize<Story>(path);
  ASSERT_NE(back, nullptr);
  // Story's comparison leaves initCalls out, so this covers only the data fields.
  EXPECT_EQ(*back, story);

  Story byType;
  // This form takes a type description and fills an object the caller already owns, reporting
  // success as a bool instead of returning a new object.
  EXPECT_TRUE(SerializeOpt::XmlDeserialize(path, Story::Describe(), &byType));
  EXPECT_EQ(byType, story);
}

TEST_F(SerializeOptTest, TextAssetRoundTripsInBothEncodingsReleaseTheAsset) {
  const Story story = SampleStory();
  ASSERT_TRUE(SerializeOpt::BinarySerilize(File("story.bytes"), story));
  ASSERT_TRUE(SerializeOpt::Xmlserialize(File("story.xml"), story));
  const std::string binaryPath = "Assets/GameData/Data/Binary/Story.bytes";
  const std::string xmlPath = "Assets/GameData/Data/Xml/Story.xml";
  // The payloads are first written as files and then fed in as bundle content, so the asset
  // readers see exactly what the writers produce.
  AddAsset("data", binaryPath, ReadFile(File("story.bytes")));
  AddAsset("data", xmlPath, ReadFile(File("story.xml")));
  Build();

  std::unique_ptr<Story> fromBinary = SerializeOpt::BinaryDeserilize<Story>(binaryPath);
  ASSERT_NE(fromBinary, nullptr);
  EXPECT_EQ(*fromBinary, story);
  // A null cache entry shows that the reader destroyed the item and did not merely release it,
  // which would have left it cached with a count of zero.
  EXPECT_EQ(Cached(binaryPath), nullptr);

  std::unique_ptr<Story> fromXml = SerializeOpt::XmlDeserializeRun<Story>(xmlPath);
  ASSERT_NE(fromXml, nullptr);
  EXPECT_EQ(*fromXml, story);
  EXPECT_EQ(Cached(xmlPath), nullptr);
  EXPECT_EQ(BundleCount("data"), -99);  // both releases gave the bundle back
}

TEST_F(SerializeOptTest, FileReadFailuresLogTheXmlLineAndGiveNull) {
  const std::string readOnly = File("readonly.xml");
  ASSERT_TRUE(SerializeOpt::Xmlserialize(readOnly, SampleStory()));
  // The content is valid, so the null expected below comes from the missing write permission
  // alone: the reader needs a file it can also write. The case relies on an unprivileged user,
  // since permission bits do not hold back root.
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string malformed = File("malformed.xml");
  WriteFile(malformed, "<Story Title=\"x\"><Scenes>");
  const std::string otherRoot = File("almanac.xml");
  ASSERT_TRUE(SerializeOpt::Xmlserialize(otherRoot, Almanac{}));

  // Four different causes, namely no write access, no file, a cut-off document and a valid
  // document with another root, end in the same message.
  for (const std::string& path : {readOnly, File("missing.xml"), malformed, otherRoot}) {
    SCOPED_TRACE(path);
    // Clearing per path makes the count of 1 below apply to this path only.
    log.Clear();
    EXPECT_EQ(SerializeOpt::XmlDeserialize<Story>(path), nullptr);
    EXPECT_EQ(log.Count("此 xml 无法转成 类: " + path + "，"), 1);
    EXPECT_TRUE(log.Contains("此 xml 无法转成 类: ", engine::LogSeverity::Error));
  }
}

TEST_F(SerializeOptTest, WritesThatCannotOpenTheirFileFailAndLeaveItAlone) {
  const std::string readOnly = File("readonly.xml");
  WriteFile(readOnly, "kept");
  fs::permissions(readOnly, fs::perms::owner_read);
  EXPECT_FALSE(SerializeOpt::Xmlserialize(readOnly, SampleStory()));
  EXPECT_TRUE(log.Contains("此类无法转换成 xml Tests.Story，", engine::LogSeverity::Error));
  EXPECT_FALSE(SerializeOpt::BinarySerilize(readOnly, SampleStory()));
  EXPECT_TRUE(log.Contains("此类无法转换成二进制 Tests.Story,", engine::LogSeverity::Error));
  // The content survives both attempts because opening fails before anything is emptied or
  // written.
  EXPECT_EQ(ReadFile(readOnly), "kept");
  // Missing parent folders are not created; the write simply fails.
  EXPECT_FALSE(SerializeOpt::BinarySerilize(File("no/such/folder/story.bytes"), SampleStory()));
}

TEST_F(SerializeOptTest, TextAssetFailuresNameThePath) {
  const std::string garbage = "Assets/GameData/Data/Binary/Garbage.bytes";
  AddAsset("data", garbage, "not a binary payload");
  Build();
  EXPECT_EQ(SerializeOpt::BinaryDeserilize<Story>("Assets/GameData/Data/Binary/None.bytes"), nullptr);
  EXPECT_TRUE(log.Contains("cant load TextAsset: Assets/GameData/Data/Binary/None.bytes", engine::LogSeverity::Error));

  // Here the asset itself loads and only decoding fails, which gives a different message from the
  // missing asset above.
  EXPECT_EQ(SerializeOpt::BinaryDeserilize<Story>(garbage), nullptr);
  EXPECT_TRUE(log.Contains("load TextAsset exception: " + garbage + ",", engine::LogSeverity::Error));
  EXPECT_EQ(SerializeOpt::XmlDeserializeRun<Story>(garbage), nullptr);
  // The binary attempt and the XML attempt each took one reference.
  EXPECT_EQ(Count(garbage), 2);  // a failed read keeps its reference
}

}  // namespace
}  // namespace NoltFramework::ResFram::testing
