#pragma once
// Described records (engine/record/record.h) as [MS-NRBF] payloads, laid out as .NET's
// BinaryFormatter lays out the same classes: members named FieldDesc::nrbfName, records as class
// objects of TypeDesc::nrbfClass in TypeDesc::nrbfLibrary, nested records as references to later
// top-level objects, lists as System.Collections.Generic.List`1 objects (_items, _size, _version)
// with their capacity's worth of items, enums as inline value objects with one value__ member,
// empty strings as nulls. Vector2, Vector3, Color and object-reference fields have no binary form.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/record/nrbf/nrbf_value.h"
#include "engine/record/record.h"

namespace engine::nrbf {

// Failures follow the codecs' rule: the error line goes to *error when the caller passes one
// (the caller then reports it), and is logged as an error otherwise.

/// Library of records and enums whose description names none.
inline constexpr const char* kDefaultLibrary = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

/// Fills *out (a record of `type`) from a document's root object. Members match fields by
/// nrbfName, or by plain name ("Name" for "<Name>k__BackingField"); unknown members are skipped,
/// missing and null ones leave the field at its default. *out is changed only on success (when the
/// type has make and assign ops, as every built description does); on failure the result is false.
bool ReadRecord(const Document& document, const rec::TypeDesc& type, void* out, std::string* error = nullptr);

/// Reads a payload and fills *out from its root object, as above.
bool ReadRecord(std::span<const uint8_t> bytes, const rec::TypeDesc& type, void* out, std::string* error = nullptr);

template <class T>
bool ReadRecord(std::span<const uint8_t> bytes, T& out, std::string* error = nullptr) {
  return ReadRecord(bytes, rec::TypeOf<T>(), &out, error);
}

/// Fills up to n further bytes of a streamed payload and gives how many (0: it cannot).
using StreamRead = std::function<size_t(uint8_t* dst, size_t n)>;

/// Reads a payload of `size` bytes (declared up front) as read streams it in, straight into
/// *out, holding only a window of it: for payloads too big to hold whole. It streams the layout
/// BinaryFormatter (and nolt-pack) writes for a record graph; anything else — another layout or
/// bad input alike — gives false with *out unchanged, and the caller reads the payload whole
/// with ReadRecord above, which reads every layout and words the failure. Safe on any thread.
bool ReadRecordStreamed(uint64_t size, StreamRead read, const rec::TypeDesc& type, void* out);

/// The document BinaryFormatter writes for the record; nullopt when some field has no binary form.
std::optional<Document> RecordDocument(const rec::TypeDesc& type, const void* record, std::string* error = nullptr);

/// The record as payload bytes; empty on failure.
std::vector<uint8_t> WriteRecord(const rec::TypeDesc& type, const void* record, std::string* error = nullptr);

template <class T>
std::vector<uint8_t> WriteRecord(const T& record) {
  return WriteRecord(rec::TypeOf<T>(), &record);
}

}  // namespace engine::nrbf
