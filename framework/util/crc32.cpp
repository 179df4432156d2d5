#include "framework/util/crc32.h"

#include <array>

namespace NoltFramework::Util {
namespace {

// The reflected table of polynomial 0xEDB88320: entry i is byte i shifted through eight steps.
constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeTable();

}  // namespace

uint32_t Crc32::GetCrc32(std::string_view msg) {
  if (msg.empty()) return 0;
  uint32_t crc = 0xFFFFFFFFu;
  for (char ch : msg) crc = kCrcTable[(crc ^ static_cast<uint8_t>(ch)) & 0xFFu] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

}  // namespace NoltFramework::Util
