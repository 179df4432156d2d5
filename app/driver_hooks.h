#pragma once
// What the input-script driver knows of the game: how a script's paths name controls and scene
// objects, and what a dump shows.

namespace engine {
class ScriptDriver;
}

namespace GameData::Scripts {

/// Installs the game's path and drag resolvers and its dump sections on the driver.
void InstallDriverHooks(engine::ScriptDriver& driver);

}  // namespace GameData::Scripts
