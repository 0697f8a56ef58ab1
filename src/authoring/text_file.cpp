#include "authoring/text_file.h"

#include "platform/atomic_file.h"
#include "platform/file_system.h"

namespace htonal {

bool WriteTextFile(std::string_view gbkPath, std::string_view text, bool readOnly) {
  // Written beside the old file and renamed over it: a failed write leaves
  // the old file whole.
  return ReplaceFileAtomically(DiskPath(gbkPath), text, readOnly ? 0444 : 0666);
}

}  // namespace htonal
