#pragma once
// Reads [MS-NRBF] payloads into the generic object model. Every record type is understood except
// method calls and returns. Hostile input is safe: every length and count is checked against what
// is left of the input before anything is allocated, records nest at most kMaxRecordDepth deep,
// and references are checked (not followed) once the whole stream is read.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/record/nrbf/nrbf_value.h"

namespace engine::nrbf {

/// Deepest nesting of records inside records (inline value-type objects, nested arrays).
inline constexpr int kMaxRecordDepth = 64;

/// Reads a whole payload (bytes after its message end are ignored, as the formatter ignores them).
/// On bad input: nullopt, and `error` says where and why
/// ("nrbf: offset 1234: string length 99999999 exceeds the 20 bytes left"). Logs nothing.
std::optional<Document> Parse(std::span<const uint8_t> bytes, std::string& error);

/// Parse that also logs the failure as one error line (and copies it to *error when given).
std::optional<Document> Read(std::span<const uint8_t> bytes, std::string* error = nullptr);

}  // namespace engine::nrbf
