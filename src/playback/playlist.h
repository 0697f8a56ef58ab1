// The playlist, which is also the play history: at most 30 song paths, most
// recent first, kept across runs as one text with every path followed by "|".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace htonal {

class Playlist {
 public:
  static constexpr int32_t kCapacity = 30;
  static constexpr int32_t kVisibleRows = 5;

  // 1-based indices throughout; 0 means none.
  int32_t currentIndex = 0;
  int32_t selectedIndex = 0;  // the list box's selected row
  int32_t topIndex = 0;       // the first visible row, 0-based as the list box counts

  // The history text: every entry followed by "|"; "" for an empty list. An
  // entry whose path holds "|" is listed and played but cannot be stored.
  std::string HistoryText() const;
  // Replaces the entries by those of a history text (at most 30, empty fields skipped).
  void LoadHistoryText(std::string_view text);

  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  bool Empty() const { return entries_.empty(); }
  // Entry i, "" outside 1..Count().
  const std::string& Entry(int32_t i) const;
  const std::string& CurrentPath() const { return Entry(currentIndex); }
  // Index of the entry equal to path (exactly: Linux paths are case-sensitive), 0 if none.
  int32_t Find(std::string_view path) const;

  // A path the list can hold: not empty.
  static bool Storable(std::string_view path);

  // Puts the path in front; an equal entry moves there, and the oldest is
  // dropped when the list is full.
  void AddToFront(std::string_view path);
  // Appends a path that is not in the list yet while it holds fewer than 30.
  bool Append(std::string_view path);
  // Inserts a path that is not in the list yet before entry `before`; a
  // current index at or after it follows. Returns false when nothing changed;
  // `droppedCurrent` tells that a 31st entry pushed out was the current one.
  bool InsertBefore(int32_t before, std::string_view path, bool& droppedCurrent);
  // Swaps the entry with the one above / below; current and selection follow.
  bool MoveUp(int32_t index);
  bool MoveDown(int32_t index);
  // Removes entry i; a current index above it goes down by one, removing the
  // current entry sets it to 0 (and returns true in removedCurrent).
  bool Remove(int32_t index, bool& removedCurrent);
  void Clear();

  // "01." + the file name with extension.
  std::string RowText(int32_t i) const;
  // Pages the visible rows in blocks of five so that the current entry shows.
  void ScrollToCurrent();

 private:
  void SwapEntries(int32_t a, int32_t b);
  std::vector<std::string> entries_;
};

}  // namespace htonal
