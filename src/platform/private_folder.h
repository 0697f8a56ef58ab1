// Where the user's private runtime files live (the single-instance lock and
// the hand-over socket): a folder no other user can write to, so nobody can be
// there first under our names. On-disk (UTF-8) paths.
#pragma once

#include <string>

namespace htonal {

// $XDG_RUNTIME_DIR when it is an absolute path to a folder owned by us that
// neither group nor others may write to; "" otherwise.
std::string UserRuntimeFolder();

// A folder of ours under the temporary folder ($TMPDIR when absolute, else
// /tmp): "htonal-<uid>", created with mode 0700 when missing. A name that is
// taken by anything else than a real folder of ours with mode 0700 (a symbolic
// link, another owner, another mode, a file) is left alone and the next one
// tried, "htonal-<uid>.1" to ".9", so every start of ours lands in the same
// place. "" when none can be had.
std::string OwnTempFolder();

// Where our temporary files go: "hTonal" in the user's runtime folder
// (created with mode 0700, used only when it is a real folder of ours with
// that mode), else OwnTempFolder(). "" when neither can be had.
std::string PrivateTempFolder();

}  // namespace htonal
