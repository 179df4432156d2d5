#pragma once
// CRC-32 of asset paths: the key of every asset in the resource and object managers.
#include <cstdint>
#include <string_view>

namespace NoltFramework::Util {

class Crc32 {
 public:
  /// CRC-32 (ISO-HDLC / IEEE 802.3, the same as zlib's crc32) of the UTF-8 bytes of msg; 0 for "".
  static uint32_t GetCrc32(std::string_view msg);
};

}  // namespace NoltFramework::Util
