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
// window thread and return only once the window thread has handled them. SendMessage to a
// window of the window thread is the intended way: Close handles messages sent to the calling
// thread while it waits for the event thread, so such a call completes. Close never waits on a
// sink call without bound, though: one that is still in progress (Close called from inside it,
// or a sink that waits some other way) is left to return by itself after Close, so the sink
// must not use the port. No new call starts once Close has begun.
// Where the driver cannot wait for comm events (wine on a pty) the events come from a look at
// the queues every few milliseconds instead, with the same meaning.
using SerialEventSink = std::function<void(unsigned events)>;

// Opens "\\.\COMn" for this program alone, overlapped, with an event thread while open. Under
// wine a port can be opened more than once by the system; a named object per port keeps it to
// one opener among Flintwise ports all the same.
class Win32SerialPort : public SerialPort {
public:
    explicit Win32SerialPort(SerialEventSink sink = {});
    ~Win32SerialPort() override;
    Win32SerialPort(const Win32SerialPort&) = delete;
    Win32SerialPort& operator=(const Win32SerialPort&) = delete;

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
