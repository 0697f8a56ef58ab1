// The help window's picture: "hTonalInfoBMP.bmp" from the lyric space's
// "info/" folder, kept in the program's temporary folder (a private folder of
// ours, so nobody else can put a file there under that name). Start-up
// fetches it again now and then; the help window shows it when it is there.
#pragma once

#include <string>
#include <string_view>

#include "lyricspace/space_config.h"

namespace htonal {

inline constexpr std::string_view kHelpPictureName = "hTonalInfoBMP.bmp";

// TempPath + the picture's name.
std::string HelpPicturePath(std::string_view tempPath);

// Start-up's rule: fetch when the picture is missing, and on the days 1, 4,
// 7, ..., 31 of the month (day MOD 3 = 1) even when it is there.
bool HelpPictureDue(bool pictureExists, int dayOfMonth);

// Today's day of the month by the computer's clock, 1..31.
int TodayDayOfMonth();

// The fetch on the calling thread: the picture is read from "info/" only
// when the folder's listing has it, and replaces the old copy once it has
// arrived whole. True when it was written.
bool FetchHelpPicture(const SpaceConfig& config, const std::string& tempPath);

// Start-up: with a connection and a temporary folder, when the rule says so
// for dayOfMonth, the fetch on a worker thread that nobody waits for and
// that touches no window. False when nothing was started.
bool StartHelpPictureRefresh(const SpaceConfig& config, const std::string& tempPath, int dayOfMonth);

}  // namespace htonal
