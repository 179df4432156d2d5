/*
 * Keeps one shell pointer in the current runtime's slots, paired with a reference to its host
 * component, so that each lookup can tell whether the shell may still be used.
 */
#include "game/service/game_shell.h"

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/runtime/runtime.h"

namespace GameData::Scripts {
namespace {

/// The installed shell and the component whose life bounds it.
struct Installed {
  GameShell* shell = nullptr;
  engine::Ref<const engine::Component> host;
};

Installed& Slot() { return engine::Runtime::CurrentSlots().GetOrCreate<Installed>(); }

}  // namespace

GameShell* GameShell::Current() {
  const Installed& installed = Slot();
  // Once the host is gone the reference tests false, and the stale shell pointer beside it is not
  // handed out.
  return installed.host ? installed.shell : nullptr;
}

bool GameShell::EditorTestOn() {
  const GameShell* shell = Current();
  return shell && shell->IsEditorTest();
}

void GameShell::Install(GameShell* shell, const engine::Component& host) {
  Installed& installed = Slot();
  installed.shell = shell;
  installed.host = engine::Ref<const engine::Component>(&host);
}

}  // namespace GameData::Scripts
