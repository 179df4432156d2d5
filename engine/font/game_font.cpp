/*
 * Finds a font file by trying three sources in turn and returning the first whose file exists.
 * Fontconfig's match counts only when its language set covers the one asked for. The environment
 * variable and the fixed path are tested for existence alone and give face 0.
 */
#include "engine/font/game_font.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <filesystem>

namespace engine {
namespace {

constexpr const char* kFallbackFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

std::optional<FontFile> FindWithFontconfig() {
  // A configuration of our own, dropped afterwards: the process keeps no fontconfig state.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return std::nullopt;
  std::optional<FontFile> found;
  if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=zh-cn"))) {
    // Both substitutions must come before FcFontMatch, which expects a pattern already filled in
    // by the configuration's rules and the defaults.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    FcLangSet* langs = nullptr;
    FcChar8* file = nullptr;
    int fileIndex = 0;
    // The best match may be any font at all when no installed one covers the language.
    if (match && FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
        FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("zh-cn")) != FcLangDifferentLang &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      // file points into match, so the path is copied into the FontFile's string before match is
      // destroyed below. A match without an index counts as face 0.
      found = FontFile{reinterpret_cast<const char*>(file),
                       FcPatternGetInteger(match, FC_INDEX, 0, &fileIndex) == FcResultMatch ? fileIndex : 0};
    }
    if (match) FcPatternDestroy(match);
  }
  FcConfigDestroy(config);
  return found;
}

}  // namespace

std::optional<FontFile> FindGameFont() {
  std::error_code ec;
  if (std::optional<FontFile> matched = FindWithFontconfig(); matched && std::filesystem::exists(matched->path, ec)) {
    return matched;
  }
  const char* env = std::getenv("NOLT_FONT");
  // An unset variable, an empty one and one naming no existing file all fall through to the fixed
  // path.
  if (env && *env && std::filesystem::exists(env, ec)) return FontFile{env, 0};
  if (std::filesystem::exists(kFallbackFont, ec)) return FontFile{kFallbackFont, 0};
  return std::nullopt;
}

}  // namespace engine
