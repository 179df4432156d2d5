#pragma once
// Zip archives (asset bundles) made in the tests and benchmarks.
#include <string>
#include <utility>
#include <vector>

namespace nolt::testing {

/// Writes a zip archive of the entries (name, bytes), deflated, in order; a name ending in "/"
/// becomes a folder entry. Throws std::runtime_error when the archive cannot be written.
void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace nolt::testing
