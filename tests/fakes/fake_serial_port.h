// A serial port driven by a script, recording every byte written, for the unit tests of ui/.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/serial_port.h"

namespace flintwise::testing {

class FakeSerialPort : public SerialPort {
public:
    struct Written {
        std::uint8_t byte;
        long poll;  // reads made before this byte was written, since the port was made
    };

    // --- script ---------------------------------------------------------------------------
    // What each read brings: when set, called for every read (with the port, to see the
    // reads and writes so far); otherwise the next byte of incoming, nothing when it is empty.
    std::function<std::optional<std::uint8_t>(const FakeSerialPort&)> script;
    std::deque<std::uint8_t> incoming;
    // Called after every byte is recorded, before Write returns.
    std::function<void(std::uint8_t)> on_write;
    // When set, every close of an open port is recorded there as "port closed", so tests can
    // see it in order with the window's events.
    std::vector<std::string>* event_log = nullptr;
    // The next Open raises SerialError with this text.
    std::optional<std::string> open_error;
    // The read with this number (from 1) or the write with this number (from 1) raises.
    long fail_read_at = 0;
    long fail_write_at = 0;

    // --- what happened --------------------------------------------------------------------
    std::vector<Written> written;
    long polls = 0;
    long polls_since_write = 0;
    std::vector<int> read_timeouts_seen;  // distinct time-outs asked for, in first-seen order
    int open_calls = 0;
    int close_calls = 0;  // closes of an open port
    int purge_calls = 0;
    std::string open_name;
    LineSettings open_settings;
    bool open = false;

    std::vector<std::uint8_t> written_bytes() const;

    // --- SerialPort -----------------------------------------------------------------------
    void Open(const std::string& name, const LineSettings& settings) override;
    void Close() override;
    bool IsOpen() const override { return open; }
    void Purge() override;
    std::optional<std::uint8_t> ReadByte(int timeout_ms) override;
    void Write(const std::uint8_t* data, std::size_t size) override;
    bool InputWaiting() const override { return !script && !incoming.empty(); }
};

}  // namespace flintwise::testing
