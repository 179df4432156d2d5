/* The browser has no font folders to search: a fontconfig that starts no configuration and so
 * finds no font, for the browser build of the desktop front end, which then opens the game's own
 * font file. Each function answers as fontconfig does when it has nothing. */
#include <fontconfig/fontconfig.h>
#include <stddef.h>

FcConfig *FcInitLoadConfigAndFonts(void) { return NULL; }

void FcConfigDestroy(FcConfig *config) { (void)config; }

FcPattern *FcNameParse(const FcChar8 *name) {
  (void)name;
  return NULL;
}

FcBool FcConfigSubstitute(FcConfig *config, FcPattern *p, FcMatchKind kind) {
  (void)config, (void)p, (void)kind;
  return FcFalse;
}

void FcDefaultSubstitute(FcPattern *pattern) { (void)pattern; }

FcPattern *FcFontMatch(FcConfig *config, FcPattern *p, FcResult *result) {
  (void)config, (void)p;
  if (result) *result = FcResultNoMatch;
  return NULL;
}

void FcPatternDestroy(FcPattern *p) { (void)p; }

FcResult FcPatternGetLangSet(const FcPattern *p, const char *object, int n, FcLangSet **ls) {
  (void)p, (void)object, (void)n, (void)ls;
  return FcResultNoMatch;
}

FcLangResult FcLangSetHasLang(const FcLangSet *ls, const FcChar8 *lang) {
  (void)ls, (void)lang;
  return FcLangDifferentLang;
}

FcResult FcPatternGetString(const FcPattern *p, const char *object, int n, FcChar8 **s) {
  (void)p, (void)object, (void)n, (void)s;
  return FcResultNoMatch;
}

FcResult FcPatternGetInteger(const FcPattern *p, const char *object, int n, int *i) {
  (void)p, (void)object, (void)n, (void)i;
  return FcResultNoMatch;
}
