// The serial port of the Windows program, on the Win32 comm API.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/serial_port.h"

namespace flintwise {

// Events of the port's event thread.
enum SerialEvent : unsigned {
    serial_event_rx_char = 1u << 0,   // characters were received and wait in the input queue
    serial_event_tx_empty = 1u << 1,  // the transmit buffer ran empty
};

// Called on the port's event thread with a set of SerialEvent bits; it must hand them to the
// window thread and return only once the window thread has handled them.
using SerialEventSink = std::function<void(unsigned events)>;

class Win32SerialPort : public SerialPort {
public:
    explicit Win32SerialPort(SerialEventSink sink = {});
    ~Win32SerialPort() override;

    void Open(const std::string& name, const LineSettings& settings) override;
    void Close() override;
    bool IsOpen() const override;
    void Purge() override;
    std::optional<std::uint8_t> ReadByte(int timeout_ms) override;
    void Write(const std::uint8_t* data, std::size_t size) override;
    bool InputWaiting() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The serial ports Windows lists ("COM1", ...), sorted as text without regard to case, so COM10
// comes before COM2. Raises SerialError when the list cannot be read.
std::vector<std::string> list_serial_ports();

}  // namespace flintwise
