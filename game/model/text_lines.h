#pragma once
// Lines of a text by byte offset, so that what is said about a record read from a file can name
// the line it stands on.
#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace GameData::Scripts::Model {

class LineIndex {
 public:
  explicit LineIndex(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') breaks_.push_back(i);
    }
  }
  /// The 1-based line of an offset; 0 for none (a negative offset).
  int Line(ptrdiff_t offset) const {
    if (offset < 0) return 0;
    auto before = std::lower_bound(breaks_.begin(), breaks_.end(), static_cast<size_t>(offset));
    return static_cast<int>(before - breaks_.begin()) + 1;
  }

 private:
  std::vector<size_t> breaks_;
};

}  // namespace GameData::Scripts::Model
