#pragma once
// tessaro-bundle: builds asset bundles from a folder and inspects them exactly as the game opens
// them. Exit codes: 0 done, 1 a bundle (or its sources) that the game would refuse, 2 a file that
// cannot be read or written.

#include <filesystem>
#include <iosfwd>

#include "engine/bundle/ZipArchive.h"

namespace tessaro::bundle {

/// Packs `dir`/manifest.json and every file it names into `out`: pictures and OGG sounds stored as
/// they are, everything else deflated, one fixed time stamp (the same sources give the same bytes).
/// The result is opened as the game would before it is written; nothing is written when it fails.
int BuildBundle(const std::filesystem::path& dir, const std::filesystem::path& out,
                const engine::ArchiveLimits& limits, std::ostream& report, std::ostream& errors);

/// Opens the bundle as the game does and lists its manifest, assets and scenes.
int ListBundle(const std::filesystem::path& file, const engine::ArchiveLimits& limits, std::ostream& report,
               std::ostream& errors);

}  // namespace tessaro::bundle
