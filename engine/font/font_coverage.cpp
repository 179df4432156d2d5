/*
 * Reads one face's character map through fontconfig and keeps a copy of it, so later lookups do
 * not open the file again. Of checks the path, queries the face and wraps the copied set in a
 * shared holder; Has then only tests membership in that copy.
 */
#include "engine/font/font_coverage.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>

namespace engine {

// Copying is deleted because two holders would destroy the same set twice; copies of a
// FontCoverage share one holder instead.
struct FontCoverage::CharSet {
  explicit CharSet(FcCharSet* set) : chars(set) {}
  ~CharSet() { FcCharSetDestroy(chars); }
  CharSet(const CharSet&) = delete;
  CharSet& operator=(const CharSet&) = delete;
  FcCharSet* chars;
};

std::optional<FontCoverage> FontCoverage::Of(const FontFile& file, std::string* error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file.path, ec)) {
    *error = "no font file at " + file.path;
    return std::nullopt;
  }
  int faces = 0;
  FcPattern* face = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.path.c_str()), static_cast<unsigned>(file.index),
                                    nullptr, &faces);
  FcCharSet* chars = nullptr;
  if (!face || FcPatternGetCharSet(face, FC_CHARSET, 0, &chars) != FcResultMatch) {
    if (face) FcPatternDestroy(face);
    *error = file.path + " is no font with a character map (face " + std::to_string(file.index) + ")";
    return std::nullopt;
  }
  // chars belongs to the pattern and goes with it, so the copy must be made before
  // FcPatternDestroy.
  auto set = std::make_shared<CharSet>(FcCharSetCopy(chars));
  FcPatternDestroy(face);
  return FontCoverage(std::move(set));
}

bool FontCoverage::Has(char32_t codePoint) const { return FcCharSetHasChar(set_->chars, codePoint) != FcFalse; }

}  // namespace engine
