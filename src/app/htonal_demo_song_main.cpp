// htonal-demo-song LRC OUT.mid LENGTH_MS: writes the demo song for a lyric.
#include <fstream>
#include <iostream>
#include <string>

#include "app/demo_song.h"
#include "lyrics/lyric_builder.h"
#include "lyrics/lyric_compiler.h"
#include "lyrics/lyric_reader.h"
#include "platform/file_system.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: htonal-demo-song LRC OUT.mid LENGTH_MS\n";
    return 2;
  }
  // std::stoi throws on a length that is not a number. The same length goes to both the builder
  // and the song.
  const int32_t length = std::stoi(argv[3]);
  htonal::LyricDocument lyric;
  std::string text = htonal::ApplyMarkTrailer(htonal::ReadTextFile(htonal::ProgramPath(argv[1])));
  htonal::BuildLyricDocument(lyric, htonal::CompileLyrics(text), length, 1);
  // Without a loaded lyric, no song file is written.
  if (!lyric.loaded) {
    std::cerr << "htonal-demo-song: no lyric in " << argv[1] << "\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << htonal::MakeDemoSong(lyric, length);
  // The exit code is 1 when the output file could not be opened or written.
  return out ? 0 : 1;
}
