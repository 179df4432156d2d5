#pragma once
// Settings of the resource framework. Only the asset-bundle switch and ABCONFIG_ABNAME are read by
// the running game; the rest name editor-time folders and files.
namespace NoltFramework::ResFram {

struct ResFrameConfig {
  /// Whether assets come from asset bundles: false in each new runtime until the boot sets it.
  static bool LoadFormAB();
  /// Sets the switch for the live runtime. The boot sets it to the opposite of the developer
  /// switch before the resource manager is first made, which copies it.
  static void SetLoadFormAB(bool fromBundles);

  /// The bundle that holds the asset index.
  static constexpr const char* ABCONFIG_ABNAME = "assetbundleconfig";
  static constexpr const char* buildPath = "/../BuildTarget/";
  static constexpr const char* abConfigPath = "Assets/NoltFramework/ResFram/Editor/Resource/ABConfig.asset";
  static constexpr const char* abBytePath = "Assets/GameData/Data/ABData/AssetBundleConfig.bytes";
  static constexpr const char* RegPath = "/../Data/Reg/";
  static constexpr const char* excelPath = "/../Data/Excel/";
  static constexpr const char* xmlPath = "Assets/GameData/Data/Xml/";
  static constexpr const char* binaryPath = "Assets/GameData/Data/Binary/";
  static constexpr const char* scriptsPath = "Assets/NoltFramework/Examples/ResFram/DataConfig/Scripts/Data/";
};

}  // namespace NoltFramework::ResFram
