// htonal-term FILE...: plays the files in the terminal with their lyrics.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <iostream>

#include "app/terminal_player.h"
#include "platform/file_system.h"
#include "platform/mci_gstreamer.h"

namespace {

// Holds the terminal mode from before EnterRawMode, which RestoreTerminal puts back while rawMode
// is set.
termios savedMode;
bool rawMode = false;

// Clearing rawMode makes any later call, from atexit or from a signal, do nothing.
void RestoreTerminal() {
  if (rawMode) ::tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
  rawMode = false;
}

// std::_Exit runs no atexit handlers, so the terminal is restored here first, and the exit code is
// 130.
void OnSignal(int) {
  RestoreTerminal();
  std::_Exit(130);
}

// Turns off line buffering and echo so that each key press reaches the player as soon as it is
// typed. When stdin is not a terminal, nothing changes and no handlers are installed.
void EnterRawMode() {
  if (!::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &savedMode) != 0) return;
  termios raw = savedMode;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) rawMode = true;
  std::atexit(RestoreTerminal);
  ::signal(SIGINT, OnSignal);
  ::signal(SIGTERM, OnSignal);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: htonal-term FILE...\n"
                 "keys: space pause, n next, b previous, Left/Right seek, Up/Down volume, m mute,\n"
                 "      Ctrl+Left/Right lyric offset -/+0.2 s, [ ] 0.50 s, 0 restore, q quit\n";
    return 2;
  }
  std::vector<std::string> files;
  // Paths are made absolute before playback starts.
  for (int i = 1; i < argc; ++i) files.push_back(htonal::AbsolutePath(htonal::ProgramPath(argv[i])));
  auto device = htonal::CreateAudioDevice();
  bool terminal = ::isatty(STDOUT_FILENO);
  EnterRawMode();
  htonal::TerminalPlayer player(*device, std::cout, terminal);
  int code = player.Run(files, STDIN_FILENO);
  RestoreTerminal();
  // A nonzero code from Run means no file could be played.
  if (code != 0) std::cerr << "htonal-term: nothing to play\n";
  return code;
}
