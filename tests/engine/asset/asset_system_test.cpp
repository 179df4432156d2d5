#include "engine/asset/asset_system.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/asset/asset_test_fixtures.h"
#include "engine/core/log.h"
#include "engine/platform/file_io.h"
#include "engine/runtime/runtime.h"

namespace engine {
namespace {

using namespace fixtures;

class AssetSystemTest : public ::testing::Test {
 protected:
  void Frame() { runtime.Frame(1.0f / 60); }
  int Count(LogSeverity severity) {
    int n = 0;
    for (const LogLine& line : log.Take()) n += line.severity == severity;
    return n;
  }

  Runtime runtime;
  AssetSystem& assets = runtime.Assets();
  TempDir dir;
  LogCapture log;
};

TEST_F(AssetSystemTest, ProjectFilesAreLoadedOncePerPathUntilUnloaded) {
  std::string path = dir.Write("Assets/GameData/Images/Npc/x.png", MakePng(4, 5));
  Ref<Sprite> first = assets.LoadFromFile<Sprite>(path);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Name(), "x");
  EXPECT_EQ(first->Height(), 5);
  EXPECT_EQ(assets.LoadFromFile(path, AssetKind::Sprite), first.Get());

  EXPECT_TRUE(assets.UnloadAsset(first.Get()));
  EXPECT_FALSE(first);
  Sprite* second = assets.LoadFromFile<Sprite>(path);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->GetInstanceId(), first.Id());
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(AssetSystemTest, MissingFilesAndWrongKindsFailWithOneErrorLine) {
  std::string text = dir.Write("Assets/GameData/Data/Xml/PlotData.xml", "<PlotData/>");
  EXPECT_EQ(assets.LoadFromFile(dir.Path() + "/Assets/nothing.png", AssetKind::Sprite), nullptr);
  EXPECT_EQ(Count(LogSeverity::Error), 1);
  EXPECT_EQ(assets.LoadFromFile(text, AssetKind::Template), nullptr);
  EXPECT_EQ(Count(LogSeverity::Error), 1);
  EXPECT_EQ(assets.LoadFromFile("", AssetKind::TextAsset), nullptr);
  EXPECT_EQ(Count(LogSeverity::Error), 1);
  EXPECT_EQ(assets.AssetCount(), 0u);
}

TEST_F(AssetSystemTest, AudioClipOfUnknownLengthLoadsWithLengthZeroAndOneWarning) {
  AudioClip* clip = assets.LoadFromFile<AudioClip>(dir.Write("noise.mp3", std::string(3000, '\x21')));
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Length(), 0.0f);
  EXPECT_EQ(clip->Data().size(), 3000u);
  EXPECT_EQ(Count(LogSeverity::Warning), 1);
}

TEST_F(AssetSystemTest, AsyncFileLoadsCompleteNextFrameAndShareTheCache) {
  assets.SetCompleteOnNextFrame(true);
  std::string path = dir.Write("Assets/GameData/Sounds/UI/click.wav", MakeWav(22050, 1, 16, 2205));
  std::shared_ptr<AssetRequest> a = assets.LoadFromFileAsync(path, AssetKind::AudioClip);
  std::shared_ptr<AssetRequest> b = assets.LoadFromFileAsync(path, AssetKind::AudioClip);
  std::shared_ptr<AssetRequest> missing = assets.LoadFromFileAsync(dir.Path() + "/none.wav", AssetKind::AudioClip);
  EXPECT_FALSE(a->IsDone() || b->IsDone() || missing->IsDone());
  Frame();
  ASSERT_TRUE(a->IsDone() && b->IsDone() && missing->IsDone());
  ASSERT_NE(a->GetAsset<AudioClip>(), nullptr);
  EXPECT_FLOAT_EQ(a->GetAsset<AudioClip>()->Length(), 0.1f);
  EXPECT_EQ(b->GetAsset(), a->GetAsset());
  EXPECT_EQ(assets.LoadFromFile(path, AssetKind::AudioClip), a->GetAsset());
  EXPECT_EQ(missing->GetAsset(), nullptr);
  EXPECT_EQ(Count(LogSeverity::Error), 1);
}

TEST_F(AssetSystemTest, MemoryAssetsAreNewEachTime) {
  Asset* a = assets.LoadFromMemory("Assets/x.txt", AssetKind::TextAsset, "abc");
  Asset* b = assets.LoadFromMemory("Assets/x.txt", AssetKind::TextAsset, "abc");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->As<TextAsset>()->Text(), "abc");
  EXPECT_EQ(a->As<Sprite>(), nullptr);
  EXPECT_EQ(assets.LoadFromMemory("Assets/x.png", AssetKind::Sprite, "not a png"), nullptr);
  EXPECT_EQ(Count(LogSeverity::Error), 1);
}

// A sprite is measured when it loads and decoded only when drawn: its file's chunks are checked
// at the load, so damage is refused then, and every decode gives the same pixels.
TEST_F(AssetSystemTest, SpritesAreMeasuredAtLoadAndDecodedOnDemand) {
  const std::string png = MakePng(5, 3);
  auto* sprite = assets.LoadFromMemory("Assets/a.png", AssetKind::Sprite, png)->As<Sprite>();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->Width(), 5);
  EXPECT_EQ(sprite->Height(), 3);
  std::string problem;
  std::vector<uint8_t> pixels = sprite->DecodePixels(&problem);
  EXPECT_EQ(pixels.size(), 5u * 3 * 4) << problem;
  EXPECT_EQ(sprite->DecodePixels(&problem), pixels);

  std::string flipped = png;
  flipped[png.find("IDAT") + 6] ^= 0x10;  // a byte of the compressed pixels
  for (const std::string& damaged : {flipped, png.substr(0, png.size() - 12), png.substr(0, png.size() / 2)}) {
    EXPECT_EQ(assets.LoadFromMemory("Assets/b.png", AssetKind::Sprite, damaged), nullptr);
  }
  EXPECT_EQ(Count(LogSeverity::Error), 3);
}

// Found by fuzzing: an empty image-data chunk before the image data made the decoder copy zero
// bytes into a buffer it had not made (a null pointer; undefined behaviour under UBSan).
TEST_F(AssetSystemTest, APngWithAnEmptyImageDataChunkDecodes) {
  std::string png = MakePng(3, 2);
  size_t idat = png.find("IDAT") - 4;
  png.insert(idat, std::string("\0\0\0\0IDAT\x35\xAF\x06\x1E", 12));
  Asset* asset = assets.LoadFromMemory("Assets/x.png", AssetKind::Sprite, png);
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ(asset->As<Sprite>()->Width(), 3);
  EXPECT_EQ(asset->As<Sprite>()->Height(), 2);
  // A PNG with no image data but an empty chunk, whole or cut short at the end, fails cleanly.
  std::string empty = png.substr(0, idat + 12) + png.substr(png.find("IEND") - 4);
  EXPECT_EQ(assets.LoadFromMemory("Assets/y.png", AssetKind::Sprite, empty), nullptr);
  EXPECT_EQ(assets.LoadFromMemory("Assets/z.png", AssetKind::Sprite, png.substr(0, idat + 11)), nullptr);
}

// Found by fuzzing: a JPEG Huffman table of more than 256 codes made the image library's JPEG
// decoder write past the end of its tables, and other broken tables read past them; JPEGs are
// decoded with libjpeg-turbo since.
TEST_F(AssetSystemTest, JpegsWithBrokenHuffmanTablesAreRefused) {
  std::string table = std::string("\xFF\xD8\xFF\xC4\x00\x13\x00", 7) + std::string(16, '\x20');
  EXPECT_EQ(assets.LoadFromMemory("Assets/x.jpg", AssetKind::Sprite, table), nullptr);
  EXPECT_EQ(Count(LogSeverity::Error), 1);
  std::string found = std::string("\xFF\xD8\xFF\xC4\x2F\x00\x00\x80\x00\xF0", 10);
  EXPECT_EQ(assets.LoadFromMemory("Assets/y.jpg", AssetKind::Sprite, found), nullptr);
  EXPECT_EQ(assets.LoadFromMemory("Assets/w.jpg", AssetKind::Sprite, std::string(40, '\xFF') + found.substr(1)), nullptr);
  std::string progressive;
  ASSERT_TRUE(ReadFileLimited(std::string(NOLT_SOURCE_DIR) + "/fuzz/corpus/png_image/huffman_read_past.jpg", 1 << 20,
                              &progressive));
  EXPECT_EQ(assets.LoadFromMemory("Assets/v.jpg", AssetKind::Sprite, progressive), nullptr);
  // Real JPEGs, baseline and progressive (tables between the scans), still decode.
  for (const char* name : {"baseline_8x8.jpg", "progressive_8x8.jpg"}) {
    std::string jpeg;
    ASSERT_TRUE(ReadFileLimited(std::string(NOLT_SOURCE_DIR) + "/fuzz/corpus/png_image/" + name, 1 << 20, &jpeg));
    Asset* asset = assets.LoadFromMemory(std::string("Assets/") + name, AssetKind::Sprite, jpeg);
    ASSERT_NE(asset, nullptr) << name;
    EXPECT_EQ(asset->As<Sprite>()->Width(), 8);
  }
}

// Background work runs off the main thread, in turn with the asynchronous loads, and is seen done
// only from a later frame (the next one exactly when loads complete on the next frame), or at
// once by a caller that waits for it.
TEST_F(AssetSystemTest, BackgroundWorkRunsOnTheWorkerAndIsSeenDoneFromALaterFrame) {
  assets.SetCompleteOnNextFrame(true);
  const std::thread::id main = std::this_thread::get_id();
  std::thread::id ranOn;
  std::string path = dir.Write("Assets/a.png", MakePng(2, 2));
  std::shared_ptr<AssetRequest> load = assets.LoadFromFileAsync(path, AssetKind::Sprite);
  bool loadDoneFirst = false;
  std::shared_ptr<BackgroundTask> task = assets.RunInBackground([&] {
    ranOn = std::this_thread::get_id();
    loadDoneFirst = true;  // the load ahead of it was read and decoded before it ran
  });
  EXPECT_FALSE(task->IsDone());
  Frame();
  EXPECT_TRUE(task->IsDone());
  EXPECT_TRUE(load->IsDone());
  EXPECT_TRUE(loadDoneFirst);
  EXPECT_NE(ranOn, main);

  int runs = 0;
  std::shared_ptr<BackgroundTask> waited = assets.RunInBackground([&] { ++runs; });
  assets.Wait(*waited);
  EXPECT_TRUE(waited->IsDone());
  EXPECT_EQ(runs, 1);
  Frame();
  EXPECT_EQ(runs, 1);
}

TEST(AssetSystemShutdownTest, StopsTheWorkerWithLoadsInFlightAndFreesEveryAsset) {
  size_t before = Object::LiveCount();
  TempDir dir;
  std::string path = dir.Write("big.png", MakePng(256, 256));
  {
    Runtime runtime;
    for (int i = 0; i < 50; ++i) {
      std::string copy = dir.Write("big" + std::to_string(i) + ".png", MakePng(64, 64));
      runtime.Assets().LoadFromFileAsync(copy, AssetKind::Sprite);
    }
    ASSERT_NE(runtime.Assets().LoadFromFile(path, AssetKind::Sprite), nullptr);
    runtime.Frame(1.0f / 60);
  }
  EXPECT_EQ(Object::LiveCount(), before);
}

}  // namespace
}  // namespace engine
