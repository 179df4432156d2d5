#include "tools/nolt-pack/packer.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/record/nrbf/nrbf_record.h"
#include "framework/resource/resource_items.h"
#include "framework/util/crc32.h"
#include "tests/support/temp_dir.h"

namespace NoltTools {
namespace {

namespace fs = std::filesystem;
using NoltFramework::ResFram::Item::AssetBundleConfig;

void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

std::string ZipEntry(const fs::path& zipPath, const std::string& name) {
  int err = 0;
  zip_t* za = zip_open(zipPath.c_str(), ZIP_RDONLY, &err);
  if (!za) return "<no zip>";
  std::string out = "<no entry>";
  if (zip_file_t* f = zip_fopen(za, name.c_str(), 0)) {
    out.clear();
    char buf[4096];
    zip_int64_t n;
    while ((n = zip_fread(f, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    zip_fclose(f);
  }
  zip_close(za);
  return out;
}

class PackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Write(root / "Assets/GameData/Images/UI/Button.png", "png-bytes");
    Write(root / "Assets/GameData/Images/UI/Sub/Deep.png", "deep-bytes");
    Write(root / "Assets/GameData/Prefabs/UIWnd/Menu.prefab",
          R"({"name": "Menu", "components": [{"type": "Image", "fields": {"sprite": {"asset": "Assets/GameData/Images/UI/Button.png"}}}]})");
    Write(root / "Assets/GameData/Data/Xml/Characters.xml",
          R"(<?xml version="1.0" encoding="utf-8"?><Characters><Character Name="危澜"><CharacterInfo Narrow="危" Sex="1" Color="A8323E" /></Character></Characters>)");
    Write(root / "Assets/GameData/BundleLayout.json", R"({
      "tables": [{"source": "Assets/GameData/Data/Xml/Characters.xml", "record": "Characters",
                  "output": "Assets/GameData/Data/Binary/Characters.bytes"}],
      "bundles": [{"name": "ui", "paths": ["Assets/GameData/Images/UI"]},
                  {"name": "deep", "paths": ["Assets/GameData/Images/UI/Sub"]},
                  {"name": "uiwnd", "paths": ["Assets/GameData/Prefabs/UIWnd"]},
                  {"name": "data", "paths": ["Assets/GameData/Data/Binary"]}]})");
    options.projectRoot = root.string();
    options.outputDir = (root / "out").string();
  }
  nolt::testing::TempDir temp{"nolt-pack-test"};
  fs::path root{temp.Path()};
  PackOptions options;
};

TEST_F(PackerTest, PacksBundlesTablesAndAnIndexWithDependencies) {
  PackReport r = Pack(options);
  ASSERT_TRUE(r.errors.empty()) << r.errors.front();
  EXPECT_EQ(r.assets, 4);
  EXPECT_EQ(r.tables, 1);
  EXPECT_EQ(r.bundles, 5);
  // The longest bundle path wins: Sub/Deep.png is in "deep", not "ui".
  EXPECT_EQ(ZipEntry(root / "out/deep", "Assets/GameData/Images/UI/Sub/Deep.png"), "deep-bytes");
  EXPECT_EQ(ZipEntry(root / "out/ui", "Assets/GameData/Images/UI/Sub/Deep.png"), "<no entry>");
  EXPECT_EQ(ZipEntry(root / "out/ui", "Assets/GameData/Images/UI/Button.png"), "png-bytes");
  EXPECT_TRUE(fs::exists(root / "Assets/GameData/Data/Binary/Characters.bytes"));

  std::string index = ZipEntry(root / "out/assetbundleconfig", "assetbundleconfig");
  AssetBundleConfig config;
  std::string error;
  ASSERT_TRUE(engine::nrbf::ReadRecord(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(index.data()), index.size()), config, &error))
      << error;
  ASSERT_EQ(config.ABList.size(), 4u);
  bool sawMenu = false;
  for (const auto& e : config.ABList) {
    EXPECT_EQ(e.Crc, NoltFramework::Util::Crc32::GetCrc32(e.Path));
    EXPECT_EQ(e.AssetName, e.Path);
    if (e.Path == "Assets/GameData/Prefabs/UIWnd/Menu.prefab") {
      sawMenu = true;
      EXPECT_EQ(e.ABName, "uiwnd");
      EXPECT_EQ(e.ABDependce, std::vector<std::string>{"ui"});
    }
  }
  EXPECT_TRUE(sawMenu);
}

TEST_F(PackerTest, ASecondRunWithNothingNewRewritesNothing) {
  ASSERT_TRUE(Pack(options).errors.empty());
  PackReport again = Pack(options);
  EXPECT_TRUE(again.errors.empty());
  EXPECT_EQ(again.bundlesWritten, 0);
  Write(root / "Assets/GameData/Images/UI/Button.png", "new-bytes");
  EXPECT_EQ(Pack(options).bundlesWritten, 1);
}

TEST_F(PackerTest, BrokenInputIsReportedNotPacked) {
  Write(root / "Assets/GameData/Prefabs/UIWnd/Bad.prefab",
        R"({"name": "Bad", "components": [{"type": "Image", "fields": {"sprite": {"asset": "Assets/nowhere.png"}}}]})");
  PackReport r = Pack(options);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0].find("names \"Assets/nowhere.png\", which no bundle holds"), std::string::npos);

  Write(root / "Assets/GameData/Data/Xml/Characters.xml", "<Characters><Character");
  r = Pack(options);
  ASSERT_FALSE(r.errors.empty());
  EXPECT_NE(r.errors[0].find("Characters.xml"), std::string::npos);

  options.layoutFile = "nope.json";
  r = Pack(options);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0].find("cannot read the bundle layout"), std::string::npos);
}

}  // namespace
}  // namespace NoltTools
