#pragma once
// Objects that write their construction and destruction to one shared trace, for tests of the
// order in which things are made and destroyed.
#include <string>
#include <vector>

namespace nolt::testing {

/// The shared trace: "make X" and "drop X" lines in the order they happened.
inline std::vector<std::string>& LifetimeTrace() {
  static std::vector<std::string> lines;
  return lines;
}

/// Writes "make <Name>" when made and "drop <Name>" when destroyed.
template <char Name>
struct Traced {
  Traced() { LifetimeTrace().push_back(std::string("make ") + Name); }
  ~Traced() { LifetimeTrace().push_back(std::string("drop ") + Name); }
};

}  // namespace nolt::testing
