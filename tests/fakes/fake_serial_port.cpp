// A serial port driven by a script, recording every byte written, for the unit tests of ui/.
#include "tests/fakes/fake_serial_port.h"

#include <algorithm>

namespace flintwise::testing {

// Returns only the byte values from written, in write order, without the poll count recorded with
// each one.
std::vector<std::uint8_t> FakeSerialPort::written_bytes() const {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(written.size());
    for (const auto& w : written) bytes.push_back(w.byte);
    return bytes;
}

void FakeSerialPort::Open(const std::string& name, const LineSettings& settings) {
    ++open_calls;
    // Reopening an open port closes it first, so close_calls and the event log count that as a
    // close.
    if (open) Close();
    open_name = name;
    open_settings = settings;
    // The name and settings are recorded even when Open fails. The error is used only once, so the
    // next Open succeeds. A failed Open leaves the port closed.
    if (open_error) {
        const std::string text = *open_error;
        open_error.reset();
        throw SerialError(text);
    }
    open = true;
}

void FakeSerialPort::Close() {
    if (!open) return;
    open = false;
    ++close_calls;
    if (event_log) event_log->push_back("port closed");
}

void FakeSerialPort::Purge() {
    if (!open) throw SerialError("purge: port not open");
    ++purge_calls;
}

std::optional<std::uint8_t> FakeSerialPort::ReadByte(int timeout_ms) {
    if (!open) throw SerialError("read: port not open");
    ++polls;
    ++polls_since_write;
    // polls is counted before this check, so fail_read_at = 3 raises on the third read, and zero
    // never raises. The failing read does not record its time-out.
    if (fail_read_at != 0 && polls == fail_read_at) throw SerialError("read: device gone");
    if (read_timeouts_seen.empty() || std::find(read_timeouts_seen.begin(), read_timeouts_seen.end(),
                                                timeout_ms) == read_timeouts_seen.end())
        read_timeouts_seen.push_back(timeout_ms);
    // A script takes over every read, even while incoming still holds bytes.
    if (script) return script(*this);
    if (incoming.empty()) return std::nullopt;
    const std::uint8_t b = incoming.front();
    incoming.pop_front();
    return b;
}

void FakeSerialPort::Write(const std::uint8_t* data, std::size_t size) {
    if (!open) throw SerialError("write: port not open");
    for (std::size_t i = 0; i < size; ++i) {
        // With fail_write_at = 5 and four bytes already written, the next byte raises before it is
        // recorded. Bytes written earlier in the same call stay recorded.
        if (fail_write_at != 0 && static_cast<long>(written.size()) + 1 == fail_write_at)
            throw SerialError("write: device gone");
        // Each byte is stamped with the reads made so far. Resetting polls_since_write lets a test
        // count the reads that followed the last write.
        written.push_back({data[i], polls});
        polls_since_write = 0;
        if (on_write) on_write(data[i]);
    }
}

}  // namespace flintwise::testing
