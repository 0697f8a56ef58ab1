// htonal-lrc: the lyric engine on the command line.
//
//   htonal-lrc normalize FILE
//   htonal-lrc compile FILE
//   htonal-lrc dump FILE [--length MS]
//   htonal-lrc write FILE [--length MS] [--apply-offset]
//   htonal-lrc clock FILE --length MS POS [POS ...]
//   htonal-lrc play FILE --length MS
//
// Output is UTF-8. The exit code is 0 on success, 1 for an unreadable file and
// 2 for bad arguments, with a one-line message on the error stream.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace htonal {

int RunLrcTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace htonal
