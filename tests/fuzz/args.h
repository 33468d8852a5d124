#pragma once
// A command line from fuzz bytes: arguments separated by NUL bytes, after
// the program's name.
#include <cstdint>
#include <string>
#include <vector>

namespace zelca::fuzz {

class Args {
 public:
  Args(const char* program, const uint8_t* data, size_t size) {
    words_.emplace_back(program);
    std::string word;
    for (size_t i = 0; i < size; ++i) {
      if (data[i] == 0) {
        words_.push_back(word);
        word.clear();
      } else {
        word += static_cast<char>(data[i]);
      }
    }
    if (size > 0) words_.push_back(word);
    for (std::string& w : words_) argv_.push_back(w.data());
    argv_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(words_.size()); }
  char** argv() { return argv_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<char*> argv_;
};

}  // namespace zelca::fuzz
