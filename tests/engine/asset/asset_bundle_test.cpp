/*
 * Checks AssetBundle on zip files built in a temporary folder: lookup, synchronous and
 * asynchronous loading, unloading, streaming and damaged input. Each test gets its own Runtime
 * from the fixture, writes a bundle and loads from it, while AssetSystem's counts show what is
 * cached. Asynchronous results arrive when Frame ticks the runtime. Failures are judged by a null
 * result together with the number of error lines, and Errors empties the captured log, so where it
 * is called decides what it counts.
 */
#include "engine/asset/asset_bundle.h"

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/asset/asset_system.h"
#include "engine/asset/asset_test_fixtures.h"
#include "engine/core/log.h"
#include "engine/runtime/runtime.h"

namespace engine {
namespace {

using namespace fixtures;

constexpr const char* kHero = "Assets/GameData/Images/Npc/Hero.png";
constexpr const char* kBgm = "Assets/GameData/Sounds/BGM/StartMenuBgm.wav";
constexpr const char* kPlot = "Assets/GameData/Data/Binary/PlotData.bytes";
constexpr const char* kBullet = "Assets/GameData/Prefabs/UI/Bullet.prefab";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Overwrites four bytes in place, lowest first, as zip headers store numbers: 0x7FFFFFFF becomes
// FF FF FF 7F. The string must already reach to at + 3.
void PutLe32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

class AssetBundleTest : public ::testing::Test {
 protected:
  // Entries are written in the order given; tests that compare the listing or patch the first and
  // second entries rely on it.
  std::string MakeBundle(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string path = dir.Path() + "/" + name;
    WriteZip(path, entries);
    return path;
  }
  // The folder entry, the byte order mark before the text and the key order in the prefab each
  // serve a check in the first test. The sound is 4000 one-byte samples at 8000 a second, so half
  // a second long.
  std::string MakeUiBundle() {
    return MakeBundle("ui", {{"Assets/GameData/", ""},
                             {kHero, MakePng(3, 2)},
                             {kBgm, MakeWav(8000, 1, 8, 4000)},
                             {kPlot, "\xEF\xBB\xBFhello 你好"},
                             {kBullet, R"({"name":"Bullet","active":true,"children":[]})"}});
  }
  void Frame() { runtime.Frame(1.0f / 60); }
  // Take empties the capture, so each call counts only the errors since the one before and drops
  // lines of other severities with them.
  int Errors() {
    int n = 0;
    for (const LogLine& line : log.Take()) n += line.severity == LogSeverity::Error;
    return n;
  }

  // The order matters: assets refers into runtime, so runtime is built first, and being first it
  // is also destroyed last.
  Runtime runtime;
  AssetSystem& assets = runtime.Assets();
  TempDir dir;
  LogCapture log;
};

TEST_F(AssetBundleTest, ListsItsFilesAndLoadsEachAsItsKind) {
  AssetBundle* bundle = AssetBundle::LoadFromFile(MakeUiBundle());
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->Name(), "ui");
  EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{kHero, kBgm, kPlot, kBullet}));
  EXPECT_EQ(assets.LoadedBundles(), std::vector<AssetBundle*>{bundle});

  Sprite* hero = bundle->LoadAsset<Sprite>(kHero);
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(hero->Name(), "Hero");
  EXPECT_EQ(hero->Path(), kHero);
  EXPECT_EQ(hero->Width(), 3);
  EXPECT_EQ(hero->Height(), 2);
  std::string problem;
  std::vector<uint8_t> pixels = hero->DecodePixels(&problem);
  ASSERT_EQ(pixels.size(), 3u * 2 * 4) << problem;
  // Six pixels of four bytes make 24, so offset 20 starts the last one, at column 2 of row 1.
  EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 20, pixels.end()), (std::vector<uint8_t>{2, 1, 7, 255}));

  AudioClip* bgm = bundle->LoadAsset<AudioClip>(kBgm);
  ASSERT_NE(bgm, nullptr);
  EXPECT_FLOAT_EQ(bgm->Length(), 0.5f);
  EXPECT_EQ(bgm->Data().size(), MakeWav(8000, 1, 8, 4000).size());

  TextAsset* plot = bundle->LoadAsset<TextAsset>(kPlot);
  ASSERT_NE(plot, nullptr);
  EXPECT_EQ(plot->Text(), "hello 你好");
  // The three bytes of the byte order mark stay in Bytes but are left out of Text.
  EXPECT_EQ(plot->Bytes().size(), plot->Text().size() + 3);

  Template* bullet = bundle->LoadAsset<Template>(kBullet);
  ASSERT_NE(bullet, nullptr);
  // The document keeps the file's key order; a json object that sorts its keys would put "active"
  // first.
  EXPECT_EQ(bullet->Document().begin().key(), "name");
  EXPECT_EQ(bullet->Document()["name"], "Bullet");
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(AssetBundleTest, FindsAssetsByPathOrFileNameInAnyCaseAndLoadsThemOnce) {
  AssetBundle* bundle = AssetBundle::LoadFromFile(MakeUiBundle());
  ASSERT_NE(bundle, nullptr);
  Asset* hero = bundle->LoadAsset(kHero, AssetKind::Sprite);
  ASSERT_NE(hero, nullptr);
  // The full path, the file name and the bare name match in any case, and the equal pointers show
  // that later calls reuse the first object.
  for (const char* name : {"assets/gamedata/images/npc/HERO.PNG", "Hero.png", "hero"}) {
    EXPECT_EQ(bundle->LoadAsset(name, AssetKind::Sprite), hero) << name;
  }
  EXPECT_EQ(assets.AssetCount(), 1u);
  EXPECT_TRUE(bundle->Contains("HERO"));
  EXPECT_FALSE(bundle->Contains("Villain"));

  EXPECT_EQ(bundle->LoadAsset("Hero", AssetKind::TextAsset), nullptr);
  EXPECT_EQ(bundle->LoadAsset("Villain", AssetKind::Sprite), nullptr);
  EXPECT_EQ(bundle->LoadAsset("Images/Npc/Hero.png", AssetKind::Sprite), nullptr);
  // Wrong kind, unknown name and partial path give one error each; the Contains call that found
  // nothing adds none.
  EXPECT_EQ(Errors(), 3);
}

TEST_F(AssetBundleTest, AsyncLoadCompletesInTheNextTickNeverInsideTheCall) {
  // Ties completion to the next Frame, so the worker's speed cannot decide whether the checks
  // below pass.
  assets.SetCompleteOnNextFrame(true);
  AssetBundle* bundle = AssetBundle::LoadFromFile(MakeUiBundle());
  ASSERT_NE(bundle, nullptr);
  std::shared_ptr<AssetRequest> request = bundle->LoadAssetAsync("StartMenuBgm", AssetKind::AudioClip);
  EXPECT_FALSE(request->IsDone());
  assets.WaitForWorker();
  EXPECT_FALSE(request->IsDone());
  EXPECT_EQ(request->GetAsset(), nullptr);
  Frame();
  ASSERT_TRUE(request->IsDone());
  AudioClip* clip = request->GetAsset<AudioClip>();
  ASSERT_NE(clip, nullptr);
  EXPECT_FLOAT_EQ(clip->Length(), 0.5f);
  EXPECT_EQ(bundle->LoadAsset(kBgm, AssetKind::AudioClip), clip);

  // Already loaded: still completes on the next frame, with the same asset.
  std::shared_ptr<AssetRequest> again = bundle->LoadAssetAsync(kBgm, AssetKind::AudioClip);
  EXPECT_FALSE(again->IsDone());
  Frame();
  EXPECT_EQ(again->GetAsset(), clip);
  EXPECT_EQ(assets.AssetCount(), 1u);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(AssetBundleTest, AsyncLoadsWithoutWaitingForTheWorkerCompleteOnALaterFrame) {
  AssetBundle* bundle = AssetBundle::LoadFromFile(MakeUiBundle());
  ASSERT_NE(bundle, nullptr);
  std::vector<std::shared_ptr<AssetRequest>> requests;
  for (const char* name : {kHero, kBgm, kPlot, kBullet})
    requests.push_back(bundle->LoadAssetAsync(name, KindForPath(name)));
  // Two requests for one asset give the one asset.
  requests.push_back(bundle->LoadAssetAsync("hero.png", AssetKind::Sprite));
  auto allDone = [&] {
    for (const auto& r : requests) {
      if (!r->IsDone()) return false;
    }
    return true;
  };
  EXPECT_FALSE(requests[0]->IsDone());
  // Up to 5000 frames with a sleep of at least a millisecond each, so a stuck load fails the test
  // after some seconds instead of hanging it.
  for (int frame = 0; frame < 5000 && !allDone(); ++frame) {
    Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(allDone());
  for (const auto& r : requests) EXPECT_NE(r->GetAsset(), nullptr) << r->Name();
  EXPECT_EQ(requests[4]->GetAsset(), requests[0]->GetAsset());
  EXPECT_EQ(assets.AssetCount(), 4u);
}

TEST_F(AssetBundleTest, AsyncFailuresCompleteWithNullAndOneErrorLineEach) {
  assets.SetCompleteOnNextFrame(true);
  std::string png = MakePng(16, 16);
  AssetBundle* bundle = AssetBundle::LoadFromFile(MakeBundle("bad", {{"a.png", png.substr(0, png.size() / 2)}}));
  ASSERT_NE(bundle, nullptr);
  // Three ways to fail: an image cut in half, a file asked for as the wrong kind, and a name the
  // bundle does not have.
  std::shared_ptr<AssetRequest> requests[] = {bundle->LoadAssetAsync("a.png", AssetKind::Sprite),
                                              bundle->LoadAssetAsync("a.png", AssetKind::AudioClip),
                                              bundle->LoadAssetAsync("b.png", AssetKind::Sprite)};
  EXPECT_TRUE(log.Lines().empty());
  Frame();
  for (const auto& r : requests) {
    EXPECT_TRUE(r->IsDone());
    EXPECT_EQ(r->GetAsset(), nullptr);
  }
  EXPECT_EQ(Errors(), 3);
}

TEST_F(AssetBundleTest, UnloadingWithItsObjectsDestroysThemAndFailsPendingLoads) {
  assets.SetCompleteOnNextFrame(true);
  std::string path = MakeUiBundle();
  AssetBundle* bundle = AssetBundle::LoadFromFile(path);
  ASSERT_NE(bundle, nullptr);
  Ref<Sprite> hero = bundle->LoadAsset<Sprite>(kHero);
  // Unload(true) destroys the bundle too, so its end is watched through a Ref; the raw pointer
  // must not be used afterwards.
  Ref<AssetBundle> bundleRef = bundle;
  ASSERT_TRUE(hero);
  std::shared_ptr<AssetRequest> pending = bundle->LoadAssetAsync(kPlot, AssetKind::TextAsset);

  bundle->Unload(true);
  EXPECT_FALSE(hero);
  EXPECT_FALSE(bundleRef);
  EXPECT_TRUE(assets.LoadedBundles().empty());
  EXPECT_EQ(assets.AssetCount(), 0u);
  // The request outlives its bundle and still needs a frame to complete, with null and one error.
  Frame();
  EXPECT_TRUE(pending->IsDone());
  EXPECT_EQ(pending->GetAsset(), nullptr);
  EXPECT_EQ(Errors(), 1);

  // The file can be loaded again, and its assets are new objects.
  AssetBundle* reloaded = AssetBundle::LoadFromFile(path);
  ASSERT_NE(reloaded, nullptr);
  Sprite* again = reloaded->LoadAsset<Sprite>(kHero);
  ASSERT_NE(again, nullptr);
  // A Ref still gives the id of its destroyed object, which allows this comparison.
  EXPECT_NE(again->GetInstanceId(), hero.Id());
}

TEST_F(AssetBundleTest, UnloadingWithoutItsObjectsKeepsThemUntilUnloadAsset) {
  AssetBundle* bundle = AssetBundle::LoadFromFile(MakeUiBundle());
  ASSERT_NE(bundle, nullptr);
  Ref<Template> bullet = bundle->LoadAsset<Template>(kBullet);
  bundle->Unload(false);
  ASSERT_TRUE(bullet);
  EXPECT_EQ(bullet->Document()["name"], "Bullet");
  EXPECT_TRUE(assets.UnloadAsset(bullet.Get()));
  EXPECT_FALSE(bullet);
  EXPECT_FALSE(assets.UnloadAsset(nullptr));
  EXPECT_EQ(Errors(), 1);
}

TEST_F(AssetBundleTest, ABundleFileIsLoadedOnceAtATime) {
  std::string path = MakeUiBundle();
  AssetBundle* bundle = AssetBundle::LoadFromFile(path);
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(AssetBundle::LoadFromFile(path), nullptr);
  // Another spelling of the same path is still recognised as the loaded file.
  EXPECT_EQ(AssetBundle::LoadFromFile(dir.Path() + "/./ui"), nullptr);
  EXPECT_EQ(Errors(), 2);
  EXPECT_EQ(assets.LoadedBundles(), std::vector<AssetBundle*>{bundle});
}

TEST_F(AssetBundleTest, FilesThatAreNotBundlesFailWithOneErrorLine) {
  // A zip keeps its central directory at the end, so the first half has entries but no directory
  // to find them by.
  std::string zip = ReadAll(MakeUiBundle());
  std::pair<const char*, std::string> cases[] = {
      {"random bytes", std::string(4096, '\x5A')},
      {"empty file", ""},
      {"first half of a zip", zip.substr(0, zip.size() / 2)},
  };
  EXPECT_EQ(AssetBundle::LoadFromFile(dir.Path() + "/missing"), nullptr);
  EXPECT_EQ(Errors(), 1);
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(AssetBundle::LoadFromFile(dir.Write(name, bytes)), nullptr);
    EXPECT_EQ(Errors(), 1);
  }
  // A folder, or a pipe (whose open would wait for a writer for ever), is refused at once.
  std::string pipe = dir.Path() + "/pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string& path : {dir.Path(), pipe}) {
    EXPECT_EQ(AssetBundle::LoadFromFile(path), nullptr) << path;
    EXPECT_EQ(Errors(), 1);
  }
  EXPECT_TRUE(assets.LoadedBundles().empty());
}

TEST_F(AssetBundleTest, DamagedAssetsFailToLoadWithOneErrorLine) {
  std::string png = MakePng(16, 16);
  std::string hugePng = MakePng(1, 1);
  // Offset 16 follows the 8-byte signature and the chunk's length and type. The length 4 is passed
  // because the bytes begin with a zero, which would end a plain C string.
  hugePng.replace(16, 4, std::string("\x00\x01\x86\xA0", 4));  // IHDR width 100000
  std::string text(20000, 'a');
  std::string zip = ReadAll(MakeBundle("damaged.src", {{"big.txt", text},
                                                       {"crc.txt", text},
                                                       {"cut.png", png.substr(0, png.size() / 2)},
                                                       {"huge.png", hugePng},
                                                       {"bad.prefab", R"({"name": )"}}));
  // The first entry declares 2 GB, in its local and its central header alike.
  PutLe32(zip, 22, 0x7FFFFFFF);
  // The uncompressed size sits at 22 in a local header and at 24 in a central one. The first
  // central header found belongs to big.txt, whose true size is 20000.
  PutLe32(zip, zip.find("PK\x01\x02") + 24, 0x7FFFFFFF);
  // One byte of the second entry's compressed data is changed.
  size_t second = zip.find("PK\x03\x04", 4);
  // A local header has 30 fixed bytes, then the name and the extra field, whose lengths stand at
  // 26 and 28. For crc.txt without an extra field the data starts 37 bytes in. The uint8_t casts
  // keep bytes above 0x7F from counting as negative.
  size_t data = second + 30 + (static_cast<uint8_t>(zip[second + 26]) | (static_cast<uint8_t>(zip[second + 27]) << 8)) +
                (static_cast<uint8_t>(zip[second + 28]) | (static_cast<uint8_t>(zip[second + 29]) << 8));
  zip[data + 5] = static_cast<char>(zip[data + 5] ^ 0x40);
  AssetBundle* bundle = AssetBundle::LoadFromFile(dir.Write("damaged", zip));
  ASSERT_NE(bundle, nullptr);
  for (const char* name : {"big.txt", "crc.txt", "cut.png", "huge.png", "bad.prefab"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(bundle->LoadAsset(name, KindForPath(name)), nullptr);
    EXPECT_EQ(Errors(), 1);
  }
  EXPECT_EQ(assets.AssetCount(), 0u);
}

/// Everything a stream gives, read `chunk` bytes at a time.
std::string Drain(AssetStream& stream, size_t chunk) {
  // Read returns 0 at the end and also on failure, so callers look at Error to tell the two apart.
  std::string out;
  std::vector<uint8_t> buffer(chunk);
  while (size_t got = stream.Read(buffer.data(), buffer.size())) out.append(buffer.begin(), buffer.begin() + got);
  return out;
}

// An asset read in pieces gives its file's bytes, on another thread while the bundle loads other
// assets, and nothing is loaded or cached for it; damage shows by the end, and a stream whose
// bundle is unloaded fails rather than reading freed memory.
TEST_F(AssetBundleTest, StreamsGiveAnAssetsBytesInPieces) {
  std::string text(300000, 'x');
  // Every seventh byte varies (a, h, o and so on), so lost or swapped pieces show where equal
  // letters would hide them.
  for (size_t i = 0; i < text.size(); i += 7) text[i] = static_cast<char>('a' + i % 26);
  std::string zip = ReadAll(MakeBundle("big.src", {{"big.txt", text}, {"other.txt", "other"}}));
  AssetBundle* bundle = AssetBundle::LoadFromFile(dir.Write("big", zip));
  ASSERT_NE(bundle, nullptr);
  std::string error;
  std::unique_ptr<AssetStream> stream = bundle->OpenStream("big", &error);
  ASSERT_NE(stream, nullptr) << error;
  EXPECT_EQ(stream->Size(), text.size());
  std::string streamed;
  // Only the reader touches streamed until join. In pieces of at most 4096, 300000 bytes take at
  // least 74 reads, which gives the loads below a chance to overlap them.
  std::thread reader([&] { streamed = Drain(*stream, 4096); });
  for (int i = 0; i < 20; ++i) EXPECT_NE(bundle->LoadAsset<TextAsset>("other.txt"), nullptr);
  reader.join();
  EXPECT_EQ(streamed, text);
  EXPECT_EQ(stream->Error(), "");
  EXPECT_EQ(assets.AssetCount(), 1u);
  EXPECT_EQ(bundle->OpenStream("missing", &error), nullptr);
  EXPECT_NE(error.find("has no asset named missing"), std::string::npos) << error;

  // A byte of the compressed data changed: the stream ends with a reason.
  size_t data = 30 + (static_cast<uint8_t>(zip[26]) | (static_cast<uint8_t>(zip[27]) << 8)) +
                (static_cast<uint8_t>(zip[28]) | (static_cast<uint8_t>(zip[29]) << 8));
  zip[data + 40] = static_cast<char>(zip[data + 40] ^ 0x40);
  AssetBundle* damaged = AssetBundle::LoadFromFile(dir.Write("damaged", zip));
  ASSERT_NE(damaged, nullptr);
  std::unique_ptr<AssetStream> bad = damaged->OpenStream("big.txt", &error);
  ASSERT_NE(bad, nullptr) << error;
  // Opening succeeds although the data is damaged, so what a stream gave counts only once Error is
  // empty at the end.
  EXPECT_NE(Drain(*bad, 1000), text);
  EXPECT_NE(bad->Error(), "");

  std::unique_ptr<AssetStream> cut = bundle->OpenStream("big.txt", &error);
  ASSERT_NE(cut, nullptr);
  uint8_t some[100];
  // Only 100 of the 300000 bytes are read first, so the 0 after unloading cannot be the end of the
  // file.
  EXPECT_EQ(cut->Read(some, sizeof some), sizeof some);
  bundle->Unload(true);
  EXPECT_EQ(cut->Read(some, sizeof some), 0u);
  EXPECT_EQ(cut->Error(), "its AssetBundle was unloaded");
}

}  // namespace
}  // namespace engine
