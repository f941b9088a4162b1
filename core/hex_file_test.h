// The open test every place that opens a HEX file applies first.
#pragma once

#include <string>

namespace flintwise {

// True when a file (not a folder) exists at path and the extension of its last component,
// from its last "." on, is ".hex" in any letter case.
bool HexFileExists(const std::string& path);

}  // namespace flintwise
