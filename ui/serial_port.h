// The serial line as the handlers see it; platform/win and platform/gtk implement it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/line_settings.h"

namespace flintwise {

// Every failure of a port raises this, with a text that names the port and the system's reason.
class SerialError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SerialPort {
public:
    virtual ~SerialPort() = default;

    // Opens the named port ("COM3" or "/dev/ttyUSB0") with the given settings, for this program
    // alone, and discards what waits in both directions. Raises SerialError and stays closed on
    // failure. Opening an open port closes it first.
    virtual void Open(const std::string& name, const LineSettings& settings) = 0;
    // Closes the port; closing a closed port does nothing. Never raises.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Discards the input and output buffers. Raises SerialError on failure.
    virtual void Purge() = 0;
    // Receives one byte, waiting at most timeout_ms milliseconds; 0 returns at once with what
    // already waits. No byte in time is std::nullopt, which is no failure. Raises SerialError when
    // the port fails or its device is gone.
    virtual std::optional<std::uint8_t> ReadByte(int timeout_ms) = 0;
    // Sends bytes, blocking until they are all written. Raises SerialError when the port fails
    // or when the write time-out ends with bytes still unsent, so a short write never passes
    // for a sent one.
    virtual void Write(const std::uint8_t* data, std::size_t size) = 0;
    // Whether received bytes still wait after the last read (the receive lamp goes off when not).
    virtual bool InputWaiting() const = 0;
};

}  // namespace flintwise
