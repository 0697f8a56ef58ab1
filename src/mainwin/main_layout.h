// Where everything of the main window stands and in which colour: client
// coordinates in pixels. Texts are UTF-8 source literals, kept as GBK at run time.
#pragma once

#include <cstdint>

namespace htonal::layout {

struct Rgb {
  int r = 0, g = 0, b = 0;
};
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

inline constexpr int kWindowWidth = 273;
inline constexpr int kWindowWidthWithList = 473;
inline constexpr int kWindowHeight = 100;
inline constexpr int kCornerEllipse = 11;
inline constexpr Box kListPanel{275, 0, 198, 100};  // the second rounded panel
inline constexpr int kBottomMargin = 30;           // the window stays this far above the screen bottom

inline constexpr Rgb kBackground{79, 190, 223};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kButtonFace{19, 141, 172};
inline constexpr Rgb kRangePink{255, 128, 192};
inline constexpr Rgb kRangeRed{255, 0, 0};

enum ButtonId { kOpenButton, kPlayButton, kRestartButton, kEndButton, kPreviousButton, kNextButton, kCloseButton,
                kMinimizeButton, kExitButton, kButtonCount };

struct ButtonSpec {
  const char* glyph;
  Box box;
  const char* tip;
};
inline constexpr int kButtonSize = 16;
inline constexpr ButtonSpec kButtons[kButtonCount] = {
    {"△", {22, 70, 16, 16}, "打开文件"}, {"＞", {44, 70, 16, 16}, "播放/暂停"}, {"|<", {66, 70, 16, 16}, "还原"},
    {">|", {88, 70, 16, 16}, "结束"},     {"<|", {110, 70, 16, 16}, "上一首"},  {"|>", {132, 70, 16, 16}, "下一首"},
    {"□", {154, 70, 16, 16}, "关闭"},     {"▁", {222, 0, 16, 16}, "最小化"},   {"×", {244, 0, 16, 16}, "退出"},
};

// The labels, in creation order (the first created lies on top).
enum LabelId { kTitleLabel, kSongNameLabel, kThumbLabel, kKnobLabel, kRangeLabel, kVolumeFillLabel, kTrackLabel,
               kVolumeTrackLabel, kBarLeftEnd, kBarRightEnd, kFrameLabel, kTimeLabel, kLabelCount };
struct LabelSpec {
  Box box;
  Rgb background;
};
inline constexpr LabelSpec kLabels[kLabelCount] = {
    {{29, 0, 57, 16}, {79, 190, 223}},   {{16, 22, 152, 16}, {21, 83, 185}},  {{11, 48, 10, 12}, {21, 83, 185}},
    {{220, 22, 10, 16}, {13, 96, 117}},  {{16, 48, 240, 12}, kRangePink},     {{190, 22, 30, 16}, {16, 124, 152}},
    {{16, 48, 240, 12}, {112, 214, 239}}, {{190, 22, 60, 16}, {23, 173, 210}}, {{15, 45, 2, 18}, kWhite},
    {{255, 45, 2, 18}, kWhite},          {{8, 43, 256, 22}, {23, 173, 210}},  {{176, 70, 80, 16}, {23, 173, 210}},
};

inline constexpr int kBarLeft = 16;      // client x of bar unit 0
inline constexpr int kThumbLeft = 11;    // the thumb's x = 11 + bar
inline constexpr int kFrameToBar = 8;    // bar unit = x in the frame - 8
inline constexpr int kVolumeLeft = 190;  // the knob's x = 190 + volume / 2

enum IconId { kAppIcon, kSoundIcon, kLyricIcon, kListIcon, kIconCount };
inline constexpr Box kIcons[kIconCount] = {{12, 0, 16, 16}, {174, 22, 16, 16}, {0, 70, 16, 16}, {256, 22, 16, 16}};

inline constexpr Box kDownloadStrips[2] = {{0, 88, 0, 4}, {0, 88, 16, 4}};
inline constexpr Rgb kDownloadColours[2] = {{16, 124, 152}, {23, 173, 210}};

inline constexpr Box kPlaylistBox{287, 10, 174, 80};
inline constexpr int kPlaylistRowHeight = 16;
inline constexpr Rgb kRowSelected{255, 192, 255};
inline constexpr Rgb kRowNormal{192, 255, 255};
inline constexpr Rgb kRowCurrentText{255, 0, 0};
inline constexpr Rgb kRowText{0, 0, 255};

inline constexpr const char* kTitle = "Veka音乐";

}  // namespace htonal::layout
