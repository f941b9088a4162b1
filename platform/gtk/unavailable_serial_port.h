// A serial port for builds without the POSIX port: every open fails with a clear message.
#pragma once

#include "ui/serial_port.h"

namespace flintwise {

class UnavailableSerialPort final : public SerialPort {
public:
    void Open(const std::string& name, const LineSettings&) override {
        throw SerialError(name + ": this build of flintwise-gtk has no serial port support");
    }
    void Close() override {}
    bool IsOpen() const override { return false; }
    void Purge() override {}
    std::optional<std::uint8_t> ReadByte(int) override { return std::nullopt; }
    void Write(const std::uint8_t*, std::size_t) override {}
    bool InputWaiting() const override { return false; }
};

}  // namespace flintwise
