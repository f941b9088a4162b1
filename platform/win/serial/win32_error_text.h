// Turns a Win32 error code into the system's own sentence for the message of a SerialError.
#pragma once

#include <string>

namespace flintwise {

// "The system cannot find the file specified." for ERROR_FILE_NOT_FOUND; "error 1234" when the
// system has no text for the code.
std::string win32_error_text(unsigned long code);

// what + ": " + the system's text for code, e.g. "COM5: Access denied."
std::string win32_failure(const std::string& what, unsigned long code);

}  // namespace flintwise
