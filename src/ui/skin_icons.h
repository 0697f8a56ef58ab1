// The main window's 16 x 16 bitmaps and the application icon, drawn in code.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace htonal {

enum class SkinIcon { kSound, kMute, kLyric, kNoLyric, kList, kNoList, kChange, kApp };

// "CTL_SOUND", "CTL_MUTE", "CTL_LYRIC", "CTL_NOLRC", "CTL_LIST", "CTL_NOLIST",
// "CTL_CHANGE" and FORM_APPICON at 16 x 16.
QPixmap SkinPixmap(SkinIcon icon);
// FORM_APPICON at the sizes a desktop asks for.
QIcon AppIcon();
// FORM_APPICON drawn at size x size: the window icon's pixels, and the files
// of the installed icon theme (no display needed).
QImage AppIconImage(int size);

}  // namespace htonal
