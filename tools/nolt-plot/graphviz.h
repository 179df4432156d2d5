#pragma once
// Renders a Graphviz DOT document with the system's dot program (installed by scripts/setup.sh).
#include <string>

namespace NoltTools {

enum class GraphFormat { Svg, Png };

/// Runs "dot -Tsvg" or "dot -Tpng" (found on the PATH, no shell) with the document on its
/// standard input and returns what it prints in *image. False with *error set when dot cannot
/// be started, fails, or prints nothing; its own complaint is part of *error.
bool RenderDot(const std::string& dot, GraphFormat format, std::string* image, std::string* error);

}  // namespace NoltTools
