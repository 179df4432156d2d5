#pragma once
// Writes the generic object model (nrbf_value.h) as an [MS-NRBF] payload.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/record/nrbf/nrbf_value.h"

namespace engine::nrbf {

/// Writes a document: the header, the records in order (each library just before the first record
/// that names it; the first object of a ClassInfo carries the metadata, later objects of the same
/// ClassInfo reuse it by id; consecutive null array items as one null run), libraries that no
/// record names, and the message end.
/// Empty on failure (a value that does not fit its declared type, an unknown library, records
/// nested deeper than kMaxRecordDepth), with one error line logged and copied to *error.
std::vector<uint8_t> Write(const Document& document, std::string* error = nullptr);

}  // namespace engine::nrbf
