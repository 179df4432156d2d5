#pragma once
// nolt-plot check with the content the project packs: the names of the plot data are checked
// against the assets of the bundle layout, read from the project's folders.
#include <ostream>
#include <string>
#include <vector>

#include "tools/nolt-pack/packer.h"

namespace NoltTools {

/// The plot data check of files, with their asset names checked against what packing lists.
/// Without a layout at the project the names are not checked, unless required (the project or
/// layout was asked for): then the missing layout is an error line and the result 1.
int RunCheckWithAssets(const std::vector<std::string>& files, const PackOptions& packing, bool required,
                       std::ostream& out);

}  // namespace NoltTools
