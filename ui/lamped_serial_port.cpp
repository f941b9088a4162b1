// A serial port that reports to the Windows signal lamps where the lamp components would.
#include "ui/lamped_serial_port.h"

namespace flintwise {

void LampedSerialPort::Open(const std::string& name, const LineSettings& settings) {
    // Reopening must switch the lamp off for the port that goes away.
    if (inner_.IsOpen()) Close();
    inner_.Open(name, settings);
    listener_.LampChanged(Lamp::connection, true);
}

void LampedSerialPort::Close() {
    const bool was_open = inner_.IsOpen();
    inner_.Close();
    if (was_open) listener_.LampChanged(Lamp::connection, false);
}

std::optional<std::uint8_t> LampedSerialPort::ReadByte(int timeout_ms) {
    auto byte = inner_.ReadByte(timeout_ms);
    if (!inner_.InputWaiting()) listener_.LampChanged(Lamp::receive, false);
    return byte;
}

void LampedSerialPort::Write(const std::uint8_t* data, std::size_t size) {
    inner_.Write(data, size);
    listener_.LampChanged(Lamp::transmit, true);
}

}  // namespace flintwise
