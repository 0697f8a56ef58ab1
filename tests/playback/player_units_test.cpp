/*
 * Checks the player's bar and time conversions, time labels, reply parsing and song keys against
 * fixed expectations. The two tests share no state.
 */
#include "playback/player_units.h"

#include <gtest/gtest.h>

#include "playback/song_key.h"
#include "test_support.h"

namespace htonal {
namespace {

using test::G;

TEST(PlayerUnits, BarsTimesAndReplies) {
  // With a 183040 ms length, 91520 ms is half way, which is bar 120 of 240. 183039 truncates to
  // 239, and a zero length gives 0.
  EXPECT_EQ(BarFromTime(91520, 183040), 120);
  EXPECT_EQ(BarFromTime(183039, 183040), 239);
  EXPECT_EQ(BarFromTime(5, 0), 0);
  // 183040 / 240 = 762.67, which truncates to 762.
  EXPECT_EQ(TimeFromBar(1, 183040), 762);
  EXPECT_EQ(TimeFromBar(240, 2147483000), 2147483000);  // no overflow
  struct Case {
    int32_t position, length;
    const char* text;
  } times[] = {{0, 0, "0:00/0:00"}, {-500, 59999, "0:00/0:59"}, {61999, 3600000, "1:01/60:00"}};
  for (const auto& c : times) EXPECT_EQ(TimeText(c.position, c.length), c.text);
  struct Reply {
    std::string text;
    int32_t ms;
  } replies[] = {{"183047", 183040}, {"7", 0}, {"", 0}, {std::string("1234\0" "99", 7), 1230}, {"x", 0}};
  // Expected values are rounded down to a multiple of 10 (183047 → 183040, 7 → 0). Parsing stops
  // at the embedded NUL, so 1234 gives 1230, and text without digits gives 0.
  for (const auto& r : replies) EXPECT_EQ(ReadTenMsReply(r.text), r.ms) << r.text;
}

TEST(SongKey, FromTheFileName) {
  struct Case {
    const char* path;
    int16_t order;
    const char* key;
  } cases[] = {
      {"/m/歌手 - 歌名.mp3", 0, "歌手 - 歌名 - 183"},
      {"/m/歌手 - 歌名.mp3", 1, "歌名 - 歌手 - 183"},
      {"/m/A_B-C.wma", 0, "A - B - 183"},
      {"/m/ - Only -.wav", 0, "* - Only - 183"},
      {"/m/Plain.mid", 0, "* - Plain - 183"},
      {"/m/x.ogg", 0, "* - * - 183"},
      {"/m/乚-儈.mp3", 0, "乚 - 儈 - 183"},
  };
  // The length -183999 shows as 183 in every key. Order 1 swaps the two name fields, '_' and '-'
  // both split A_B-C, and a missing field becomes '*'.
  for (const auto& c : cases) EXPECT_EQ(test::U(SongKey(G(c.path), -183999, c.order)), c.key) << c.path;
  // The first two fields are swapped and the number is dropped. Text without ' - ' comes back
  // unchanged.
  EXPECT_EQ(ReorderSongKey("A - B - 183"), "B - A");
  EXPECT_EQ(ReorderSongKey("* - x - 5"), "x - *");
  EXPECT_EQ(ReorderSongKey("nokey"), "nokey");
}

}  // namespace
}  // namespace htonal
