/*
 * Hands text to the platform's clipboard through the live engine runtime, after checking that one
 * exists, and reports whether the hand-over was made.
 */
#include "framework/util/common_util.h"

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"

namespace NoltFramework::Util {

bool CommonUtil::CopyText(std::string_view text) {
  if (!engine::Runtime::Exists()) {
    engine::Log::Error("CommonUtil.CopyText: no engine runtime is alive, the clipboard is out of reach");
    return false;
  }
  engine::Runtime::Get().GetPlatform().SetClipboardText(text);
  return true;
}

}  // namespace NoltFramework::Util
