#pragma once
// How described records meet [MS-NRBF] classes, shared by the two ways of reading records (the
// document binder and the one-pass decoder). Internal to engine/record/nrbf.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/record/nrbf/nrbf_bytes.h"
#include "engine/record/nrbf/nrbf_value.h"
#include "engine/record/record.h"

namespace engine::nrbf::internal {

/// Which field each member of a class fills, by position (null for members the record does not
/// know): the field whose nrbfName is the member's name, else the one whose plain name matches
/// ("Name" for "<Name>k__BackingField" and "Base+Name").
std::vector<const rec::FieldDesc*> MemberFields(const ClassInfo& cls, const rec::TypeDesc& type);

/// Whether a root object of class className can be read as the record type (the same class
/// name, or the same last segment of it).
bool RootClassMatches(std::string_view className, const rec::TypeDesc& type);

/// Reads a payload straight into *out, a default record of `type`, in one pass. False, with *out
/// then in an unspecified state, for any payload it does not read this way — bad input and
/// layouts it leaves to the document reader (objects met before anything refers to them, objects
/// shared by several references other than one empty array, references that lead back into the
/// stream) — so the caller reads those through the document instead.
bool DecodeRecord(std::span<const uint8_t> bytes, const rec::TypeDesc& type, void* out);
/// The same over a payload of `size` bytes streamed in by refill, of which only a window (of at
/// least `window` bytes) is held.
bool DecodeRecord(uint64_t size, ByteRefill refill, const rec::TypeDesc& type, void* out,
                  size_t window = ByteReader::kWindow);

}  // namespace engine::nrbf::internal
