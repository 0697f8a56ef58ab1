// The byte strings (GBK) of an analysed line: its display text and timed
// body. Unlike std::string, a TextBuffer grows without clearing what it
// adds and without a call out of line, so that building a lyric writes each
// line's texts in place: grown to the most the line can give, written, and
// cut back; a document built again keeps the memory of its texts.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "lyrics/uninitialized_allocator.h"

namespace htonal {

class TextBuffer {
 public:
  TextBuffer() = default;
  explicit TextBuffer(std::string_view text) : bytes_(text.begin(), text.end()) {}

  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  const char* data() const { return bytes_.data(); }
  std::string_view view() const { return {bytes_.data(), bytes_.size()}; }
  operator std::string_view() const { return view(); }
  std::string str() const { return std::string(view()); }

  void clear() { bytes_.clear(); }
  void assign(std::string_view text) { bytes_.assign(text.begin(), text.end()); }
  // Makes the text at least n bytes long (the bytes added are not set) and
  // returns where it begins.
  char* GrowTo(std::size_t n) {
    if (bytes_.size() < n) bytes_.resize(n);
    return bytes_.data();
  }
  // Cuts the text to its first n bytes (n <= size()).
  void CutTo(std::size_t n) { bytes_.resize(n); }

  friend bool operator==(const TextBuffer& a, const TextBuffer& b) { return a.view() == b.view(); }
  friend bool operator==(const TextBuffer& a, std::string_view b) { return a.view() == b; }
  friend std::ostream& operator<<(std::ostream& out, const TextBuffer& text) { return out << text.view(); }

 private:
  std::vector<char, UninitializedAllocator<char>> bytes_;
};

}  // namespace htonal
