#pragma once
// Assets and asset bundles.
namespace engine {

class AssetSystem {
 public:
  /// Publishes asynchronous loads that finished on the worker. Called at the start of each frame.
  void Tick();
};

}  // namespace engine
