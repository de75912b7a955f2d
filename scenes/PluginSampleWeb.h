#pragma once
// The plugin sample's web buttons, added to the "PluginSampleScene" grid:
// - "BundleDownloadButton": downloads the dev server's demo scene bundle (storage_server_url +
//   "/bundles/demo-scene.bundle") through an AssetManager, with the outcome card's progress bar, and
//   opens the bundle's scene. Once the bundle file is on the device it opens without a download.
// - "WebFetchButton": the three-source fetch of the storage server's version file: from the server
//   the first time (and cached), from the device's cache after that.
// - "InternetCheckButton": the probe over its three sites.
// Each reports on the outcome card and in the log as "PluginSample: <service>: <outcome>".

#include "engine/core/Engine.h"

namespace tessaro {

inline constexpr const char* kDemoSceneBundle = "demo-scene.bundle";
inline constexpr const char* kSampleFetchPath = "versionInfo/Tessaro_Android.txt";

/// Adds the three buttons to the sample scene being built (after its grid exists).
void AddSampleWebButtons(engine::Engine& engine);

}  // namespace tessaro
