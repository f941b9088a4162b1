// A serial port that reports to the Windows signal lamps where the lamp components would.
#pragma once

#include "ui/serial_port.h"

namespace flintwise {

enum class Lamp { connection, receive, transmit };

class LampListener {
public:
    virtual ~LampListener() = default;
    // Called on the window thread inside the port operation that caused it; may run nested
    // window events.
    virtual void LampChanged(Lamp lamp, bool on) = 0;
};

// Wraps the real port: connection on after a successful open and off after closing an open
// port, transmit on after every write, receive off after every read that leaves the input empty
// (with or without a byte). Receive on and transmit off come from the port's event thread,
// through the platform, not from here.
class LampedSerialPort : public SerialPort {
public:
    LampedSerialPort(SerialPort& inner, LampListener& listener)
        : inner_(inner), listener_(listener) {}

    void Open(const std::string& name, const LineSettings& settings) override;
    void Close() override;
    bool IsOpen() const override { return inner_.IsOpen(); }
    void Purge() override { inner_.Purge(); }
    std::optional<std::uint8_t> ReadByte(int timeout_ms) override;
    void Write(const std::uint8_t* data, std::size_t size) override;
    bool InputWaiting() const override { return inner_.InputWaiting(); }

private:
    SerialPort& inner_;
    LampListener& listener_;
};

}  // namespace flintwise
