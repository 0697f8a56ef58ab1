// htonal-space: the lyric space on the command line, over the same code as
// the windows (no window).
//
//   htonal-space config
//   htonal-space calendar day-number        lines "Y M D" on stdin
//   htonal-space calendar date              day numbers on stdin
//   htonal-space parse-date FILE
//   htonal-space date
//   htonal-space register NAME PASSWORD HINT ANSWER
//   htonal-space login NAME PASSWORD
//   htonal-space hint NAME
//   htonal-space answer-login NAME HINT ANSWER
//   htonal-space modify NAME OLDPASSWORD NEWPASSWORD HINT ANSWER
//   htonal-space stats NAME [--add download|good|bad]
//   htonal-space update-check --app-path DIR   prints the file it placed in DIR
//   htonal-space search [--artist A] [--title T] [--seconds S]
//       the boxes of the options given checked; each row as the list view
//       shows it, its columns tab-separated: " 1. name", "2000B", downloads,
//       good, bad (nothing is sent, exit 1, without artist and title)
//   htonal-space preview NAME                 the preview window's text
//   htonal-space save NAME FOLDER --user U --password P
//       logs in, then saves as "下载" does; prints the path written
//   htonal-space rate NAME good|bad           then prints the counters
//   htonal-space fetch SONGPATH --length MS   the song's lyric from the space: "lines N"
//   htonal-space upload LYRICFILE --artist A --title T --seconds S --user U --password P
//
// Texts in and out are UTF-8. Messages are the lyric space's own, one a line.
// Exit 0 when the operation ends with its success message (or completes), 1
// when it ends with a failure message or fails silently, 2 on bad arguments.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "lyricspace/space_config.h"

namespace htonal {

int RunSpaceTool(const std::vector<std::string>& args, const SpaceConfig& config, std::istream& in,
                 std::ostream& out, std::ostream& err);

}  // namespace htonal
