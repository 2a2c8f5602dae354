#pragma once
// A script line the runner cannot carry out: a typo, a missing object, a
// value of the wrong kind. The message says why; the runner adds the line.
#include <stdexcept>

namespace korvalin::sim {

class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace korvalin::sim
