/*
 * Holds the checksum to zlib's CRC-32 on ASCII, multi-byte and 0xFF input, and to the standard
 * check value for "123456789".
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "framework/util/crc32.h"

namespace NoltFramework::Util {
namespace {

uint32_t ZlibCrc(const std::string& s) {
  return static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

TEST(Crc32Test, EqualsZlibOnAsciiAndChinesePaths) {
  // Bytes from 0x80 up are negative where char is signed, so the Chinese paths and the 0xFF run
  // catch a table lookup made without an unsigned cast.
  const std::string inputs[] = {
      "a",
      "Assets/GameData/Prefabs/UIWnd/PlotWnd.prefab",
      "assets/gamedata/prefabs/uiwnd/plotwnd.prefab",
      "Assets/GameData/Images/Npc/林夕.png",
      "Assets/GameData/Sounds/BGM/第一章 雨夜.mp3",
      std::string(1000, '\xff'),
  };
  for (const std::string& s : inputs) EXPECT_EQ(Crc32::GetCrc32(s), ZlibCrc(s)) << s;
  EXPECT_EQ(Crc32::GetCrc32("123456789"), 0xCBF43926u);
}

TEST(Crc32Test, EmptyIsZeroAndCaseMatters) {
  EXPECT_EQ(Crc32::GetCrc32(""), 0u);
  EXPECT_NE(Crc32::GetCrc32("Assets/GameData/A.png"), Crc32::GetCrc32("Assets/GameData/a.png"));
}

}  // namespace
}  // namespace NoltFramework::Util
