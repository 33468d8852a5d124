#pragma once
// The module's two errors, in its own terms; nothing here knows Python.
#include <stdexcept>
#include <string>

namespace zelca::python {

// Bad input (an argument, a pattern, an atlas file's content): what() is
// one line, the tools' own message where they have one. Raised as ValueError.
class BadInput : public std::invalid_argument {
 public:
  explicit BadInput(const std::string& what) : std::invalid_argument(what) {}
};

// A file that cannot be read. Raised as OSError.
class FileError : public std::runtime_error {
 public:
  explicit FileError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace zelca::python
