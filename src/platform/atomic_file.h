// Writing a whole file so that whoever reads it, and whatever happens to the
// writing process, sees either the old file or the complete new one.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace htonal {

// Replaces (or creates) the file at an on-disk path with bytes: written beside
// it, synced, then renamed over it; the folder must exist. mode is the new
// file's mode (less the umask). False, with the old file untouched and no
// temporary file left, when anything fails.
bool ReplaceFileAtomically(const std::string& diskPath, std::string_view bytes, mode_t mode);

// The name under which this process writes beside diskPath before the
// rename: "<diskPath>.tmp.<pid>.<n>".
std::string TemporaryNameFor(const std::string& diskPath);

// Removes the temporary files that writes of processes no longer alive left
// beside diskPath (killed between naming the new file and the rename).
// Temporaries of live processes are theirs and stay.
void RemoveStaleTemporaries(const std::string& diskPath);

}  // namespace htonal
