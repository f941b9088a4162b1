// Turns a Win32 error code into the system's own sentence for the message of a SerialError.
#include "platform/win/serial/win32_error_text.h"

#include "core/regular_file.h"

namespace flintwise {

std::string win32_failure(const std::string& what, unsigned long code) {
    return what + ": " + system_error_text(code);
}

}  // namespace flintwise
