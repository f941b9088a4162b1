// The open test every place that opens a HEX file applies first.
#pragma once

#include <string>

namespace flintwise {

// True when a regular file (not a folder, a FIFO or a device) exists at path (UTF-8; symbolic
// links are followed) and the extension of its last component, from its last "." on, is ".hex"
// with A-Z in either case. Both "\" and "/" end a folder; a file named ".hex" passes.
bool HexFileExists(const std::string& path);

}  // namespace flintwise
