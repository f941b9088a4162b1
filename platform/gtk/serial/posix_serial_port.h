// The serial port of the Linux program, on the POSIX terminal interface.
#pragma once

#include <string>

#include "ui/serial_port.h"

namespace flintwise {

class PosixSerialPort : public SerialPort {
public:
    PosixSerialPort() = default;
    ~PosixSerialPort() override;
    PosixSerialPort(const PosixSerialPort&) = delete;
    PosixSerialPort& operator=(const PosixSerialPort&) = delete;

    void Open(const std::string& name, const LineSettings& settings) override;
    void Close() override;
    bool IsOpen() const override;
    void Purge() override;
    std::optional<std::uint8_t> ReadByte(int timeout_ms) override;
    void Write(const std::uint8_t* data, std::size_t size) override;
    bool InputWaiting() const override;

private:
    void RequireOpen() const;

    int fd_ = -1;
    std::string name_;
    // The write bound of the settings the port was opened with: per byte plus a constant.
    int write_per_byte_ms_ = 0;
    int write_constant_ms_ = 0;
};

}  // namespace flintwise
