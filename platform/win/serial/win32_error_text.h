// Turns a Win32 error code into the system's own sentence for the message of a SerialError.
#pragma once

#include <string>

namespace flintwise {

// what + ": " + the system's text for a Win32 error code (system_error_text), e.g.
// "COM5: Access denied."
std::string win32_failure(const std::string& what, unsigned long code);

}  // namespace flintwise
