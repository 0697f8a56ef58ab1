/*
 * Keeps the playlist as a vector of paths addressed by 1-based indices, with a current entry, a
 * selected row and a first visible row that follow every insert, swap and removal. Append and
 * InsertBefore refuse paths already listed, while AddToFront moves them, and every edit holds the
 * list at 30 entries. HistoryText and LoadHistoryText turn the list into and out of the
 * "|"-separated text kept between runs, and RowText and ScrollToCurrent serve the list box.
 */
#include "playback/playlist.h"

#include <algorithm>
#include <cstdio>

#include "lyrics/lyric_paths.h"
#include "platform/gbk_text.h"

namespace htonal {

std::string Playlist::HistoryText() const {
  std::string text;
  for (const std::string& e : entries_) {
    if (FindAsciiChar(e, '|') == kNotFound) text += e + "|";
  }
  return text;
}

void Playlist::LoadHistoryText(std::string_view text) {
  entries_.clear();
  std::size_t start = 0;
  // Stepping by CharSize moves a whole character at a time, so only a "|" that starts a character
  // splits fields; text after the last "|" is never added, and reading stops once 30 entries are
  // held.
  for (std::size_t i = 0; i < text.size() && Count() < kCapacity; i += CharSize(text, i)) {
    if (text[i] != '|') continue;
    if (i > start) entries_.emplace_back(text.substr(start, i - start));
    start = i + 1;
  }
  // Clamping keeps the kept indices from pointing past the reloaded list.
  currentIndex = std::min(currentIndex, Count());
  selectedIndex = std::min(selectedIndex, Count());
}

const std::string& Playlist::Entry(int32_t i) const {
  static const std::string kNone;
  return i >= 1 && i <= Count() ? entries_[static_cast<std::size_t>(i - 1)] : kNone;
}

int32_t Playlist::Find(std::string_view path) const {
  for (int32_t i = 1; i <= Count(); ++i) {
    if (Entry(i) == path) return i;
  }
  return 0;
}

bool Playlist::Storable(std::string_view path) { return !path.empty(); }

void Playlist::AddToFront(std::string_view path) {
  if (!Storable(path)) return;
  // Removing the equal entry first moves a re-added path to the front instead of listing it twice,
  // and the freed place means nothing older is dropped.
  if (int32_t found = Find(path)) entries_.erase(entries_.begin() + (found - 1));
  if (Count() >= kCapacity) entries_.pop_back();
  entries_.insert(entries_.begin(), std::string(path));
}

bool Playlist::Append(std::string_view path) {
  if (!Storable(path) || Find(path) || Count() >= kCapacity) return false;
  entries_.emplace_back(path);
  return true;
}

bool Playlist::InsertBefore(int32_t before, std::string_view path, bool& droppedCurrent) {
  droppedCurrent = false;
  if (before < 1 || before > Count() || !Storable(path) || Find(path)) return false;
  entries_.insert(entries_.begin() + (before - 1), std::string(path));
  // The insert can briefly make 31 entries; the current index shifts with its entry, so a current
  // index of 31 after the shift means the popped entry was the current one.
  if (currentIndex >= before) ++currentIndex;
  if (Count() > kCapacity) {
    entries_.pop_back();
    if (currentIndex > kCapacity) {
      droppedCurrent = true;
      currentIndex = 0;
    }
  }
  // The selection lands on the new entry, which now sits at the old selected position.
  selectedIndex = before;
  return true;
}

void Playlist::SwapEntries(int32_t a, int32_t b) {
  std::swap(entries_[static_cast<std::size_t>(a - 1)], entries_[static_cast<std::size_t>(b - 1)]);
  if (currentIndex == a) {
    currentIndex = b;
  } else if (currentIndex == b) {
    currentIndex = a;
  }
  // The selection follows the moved entry to its new place.
  selectedIndex = b;
}

bool Playlist::MoveUp(int32_t index) {
  if (index <= 1 || index > Count()) return false;
  SwapEntries(index, index - 1);
  return true;
}

bool Playlist::MoveDown(int32_t index) {
  if (index < 1 || index >= Count()) return false;
  SwapEntries(index, index + 1);
  return true;
}

bool Playlist::Remove(int32_t index, bool& removedCurrent) {
  removedCurrent = false;
  if (index < 1 || index > Count()) return false;
  entries_.erase(entries_.begin() + (index - 1));
  if (currentIndex == index) {
    removedCurrent = true;
    currentIndex = 0;
  } else if (currentIndex > index) {
    --currentIndex;
  }
  // The selection stays on the same row, or on the new last row when the last entry was removed;
  // it becomes 0 when the list is now empty.
  selectedIndex = std::min(index, Count());
  return true;
}

void Playlist::Clear() {
  entries_.clear();
  currentIndex = 0;
  selectedIndex = 0;
  topIndex = 0;
}

std::string Playlist::RowText(int32_t i) const {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%02d.", i);
  return prefix + FileName(Entry(i));
}

void Playlist::ScrollToCurrent() {
  if (currentIndex < 1) return;
  int32_t row = currentIndex - 1;
  // Example: current 12 is row 11, outside rows 0..4 when the top is 0, so the top becomes 5 x (11
  // / 5) = 10, showing rows 10..14.
  if (row < topIndex || row > topIndex + kVisibleRows - 1) topIndex = kVisibleRows * (row / kVisibleRows);
}

}  // namespace htonal
