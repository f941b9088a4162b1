// The serial port of the Windows program: comm API calls and the port's event thread.
#include "platform/win/serial/win32_serial_port.h"

#include <windows.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/win/serial/win32_error_text.h"
#include "platform/win/utf8_text.h"

namespace flintwise {

namespace {

// How long Close lets a sink call that is in progress finish before it leaves the event thread
// to end by itself.
constexpr DWORD sink_grace_ms = 250;
// How long Close waits for an event thread that is not inside the sink; it only has to notice
// its stop event.
constexpr DWORD thread_stop_limit_ms = 5000;
// How often the queues are looked at where the driver cannot wait for comm events.
constexpr DWORD watch_interval_ms = 10;

BYTE byte_size(DataBits d) {
    switch (d) {
        case DataBits::dbFive: return 5;
        case DataBits::dbSix: return 6;
        case DataBits::dbSeven: return 7;
        case DataBits::dbEight: break;
    }
    return 8;
}

BYTE stop_bits(StopBits s) {
    switch (s) {
        case StopBits::sbOne5StopBits: return ONE5STOPBITS;
        case StopBits::sbTwoStopBits: return TWOSTOPBITS;
        case StopBits::sbOneStopBit: break;
    }
    return ONESTOPBIT;
}

BYTE parity(ParityBits p) {
    switch (p) {
        case ParityBits::prOdd: return ODDPARITY;
        case ParityBits::prEven: return EVENPARITY;
        case ParityBits::prMark: return MARKPARITY;
        case ParityBits::prSpace: return SPACEPARITY;
        case ParityBits::prNone: break;
    }
    return NOPARITY;
}

DWORD dtr_control(DtrControl d) {
    switch (d) {
        case DtrControl::dtrEnable: return DTR_CONTROL_ENABLE;
        case DtrControl::dtrHandshake: return DTR_CONTROL_HANDSHAKE;
        case DtrControl::dtrDisable: break;
    }
    return DTR_CONTROL_DISABLE;
}

DWORD rts_control(RtsControl r) {
    switch (r) {
        case RtsControl::rtsEnable: return RTS_CONTROL_ENABLE;
        case RtsControl::rtsHandshake: return RTS_CONTROL_HANDSHAKE;
        case RtsControl::rtsToggle: return RTS_CONTROL_TOGGLE;
        case RtsControl::rtsDisable: break;
    }
    return RTS_CONTROL_DISABLE;
}

void fill_dcb(DCB& dcb, const LineSettings& s) {
    dcb.DCBlength = sizeof(DCB);
    dcb.BaudRate = static_cast<DWORD>(baud_value(s));
    dcb.fBinary = TRUE;
    dcb.fParity = s.parity.check ? TRUE : FALSE;
    dcb.fOutxCtsFlow = s.flow.out_cts_flow ? TRUE : FALSE;
    dcb.fOutxDsrFlow = s.flow.out_dsr_flow ? TRUE : FALSE;
    dcb.fDtrControl = dtr_control(s.flow.control_dtr);
    dcb.fDsrSensitivity = s.flow.dsr_sensitivity ? TRUE : FALSE;
    dcb.fTXContinueOnXoff = s.flow.tx_continue_on_xoff ? TRUE : FALSE;
    dcb.fOutX = s.flow.xon_xoff_out ? TRUE : FALSE;
    dcb.fInX = s.flow.xon_xoff_in ? TRUE : FALSE;
    dcb.fErrorChar = s.parity.replace ? TRUE : FALSE;
    dcb.fNull = FALSE;  // NUL bytes are data here: flash images are full of them
    dcb.fRtsControl = rts_control(s.flow.control_rts);
    // An error would otherwise stop every read and write until ClearCommError is called.
    dcb.fAbortOnError = FALSE;
    // XOFF goes out when a quarter of the receive buffer is left, XON once it has drained to a
    // quarter.
    int quarter = (s.input_buffer > 0 ? s.input_buffer : 2048) / 4;
    dcb.XonLim = static_cast<WORD>(quarter);
    dcb.XoffLim = static_cast<WORD>(quarter);
    dcb.ByteSize = byte_size(s.data_bits);
    dcb.Parity = parity(s.parity.bits);
    dcb.StopBits = stop_bits(s.stop_bits);
    dcb.XonChar = static_cast<char>(s.flow.xon_char);
    dcb.XoffChar = static_cast<char>(s.flow.xoff_char);
    dcb.ErrorChar = static_cast<char>(s.parity.replace_char);
    dcb.EofChar = 0;
    dcb.EvtChar = 0;
}

// An event, owned.
struct EventHandle {
    HANDLE h = nullptr;
    EventHandle() : h(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~EventHandle() {
        if (h != nullptr) CloseHandle(h);
    }
    EventHandle(const EventHandle&) = delete;
    EventHandle& operator=(const EventHandle&) = delete;
};

bool is_time_out(DWORD error) {
    return error == ERROR_OPERATION_ABORTED || error == ERROR_TIMEOUT || error == ERROR_SEM_TIMEOUT ||
           error == WAIT_TIMEOUT || error == ERROR_COUNTER_TIMEOUT;
}

}  // namespace

// What the event thread shares with the port. It lives as long as either of them needs it, so
// that Close can leave a thread that is blocked in the sink to end by itself.
struct EventThreadState {
    std::mutex mutex;
    HANDLE comm = INVALID_HANDLE_VALUE;  // INVALID once Close has closed the port
    bool stopping = false;
    bool in_sink = false;
    EventHandle stop;
    EventHandle finished;
    SerialEventSink sink;
    // What the window thread did, for watching the queues: writes completed, bytes read, purges.
    std::atomic<unsigned long> writes{0};
    std::atomic<unsigned long long> bytes_read{0};
    std::atomic<unsigned long> purges{0};
};

namespace {

// Hands one batch of events to the sink; false when the thread is to end.
bool deliver(EventThreadState& st, unsigned events) {
    {
        std::lock_guard lock(st.mutex);
        if (st.stopping) return false;
        if (events == 0 || !st.sink) return true;
        st.in_sink = true;
    }
    try {
        st.sink(events);
    } catch (...) {
        // The sink belongs to the window; its failure must not end the program from here.
    }
    std::lock_guard lock(st.mutex);
    st.in_sink = false;
    return !st.stopping;
}

// The event thread looks at the queues rather than waiting in WaitCommEvent: that needs an
// overlapped handle, and under wine each overlapped read or write costs several wineserver round
// trips more than a plain one (about 0.4 ms a byte in all), while wine fails every wait on a port
// without modem lines, a pty for one, anyway. Reports characters that came and a transmitter
// that ran empty after a write, as the events would.
void watch_queues(EventThreadState& st) {
    // Characters received so far = those waiting + those the window thread took; a rise means
    // new ones came, even when the queue looks the same as at the last look.
    unsigned long long last_received = 0;
    unsigned long last_purges = st.purges.load();
    unsigned long last_writes = st.writes.load();
    while (WaitForSingleObject(st.stop.h, watch_interval_ms) == WAIT_TIMEOUT) {
        unsigned events = 0;
        {
            std::lock_guard lock(st.mutex);
            if (st.stopping) return;
            DWORD errors = 0;
            COMSTAT stat{};
            if (!ClearCommError(st.comm, &errors, &stat)) return;  // the window thread will say why
            unsigned long long received = st.bytes_read.load() + stat.cbInQue;
            unsigned long purges = st.purges.load();
            if (purges != last_purges) {
                last_purges = purges;
            } else if (received > last_received && stat.cbInQue > 0) {
                events |= serial_event_rx_char;
            }
            last_received = received;
            unsigned long writes = st.writes.load();
            if (writes != last_writes && stat.cbOutQue == 0) {
                events |= serial_event_tx_empty;
                last_writes = writes;
            }
        }
        if (!deliver(st, events)) return;
    }
}

void run_event_thread(std::shared_ptr<EventThreadState> st) {
    watch_queues(*st);
    SetEvent(st->finished.h);
}

// Waits for the event thread to end while handling messages sent to this thread, so that a sink
// blocked in SendMessage towards this (the window) thread can complete. Posted messages stay
// queued: nothing of the window runs here but the sink's own message.
bool wait_handling_sent_messages(HANDLE finished, DWORD limit_ms) {
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - start)
                         .count();
        if (spent >= static_cast<long long>(limit_ms)) return false;
        DWORD left = limit_ms - static_cast<DWORD>(spent);
        DWORD w = MsgWaitForMultipleObjects(1, &finished, FALSE, left, QS_SENDMESSAGE);
        if (w == WAIT_OBJECT_0) return true;
        if (w == WAIT_OBJECT_0 + 1) {
            MSG msg;
            PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        } else if (w != WAIT_TIMEOUT) {
            return WaitForSingleObject(finished, left) == WAIT_OBJECT_0;
        }
    }
}

// Windows' own serial drivers refuse a second open, but wine's ports are plain device files that
// open as often as asked; two uploads interleaving on one line would corrupt both. A named
// object per port, held while the port is open, makes the port this program's alone under wine
// too. Null when the port is taken already.
HANDLE claim_port(const std::string& name) {
    std::string object = "Local\\Flintwise.SerialPort.";
    for (char c : name) object.push_back(c == '\\' ? '/' : static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    SetLastError(ERROR_SUCCESS);
    HANDLE h = CreateMutexW(nullptr, FALSE, win::to_wide(object).c_str());
    if (h != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(h);
        return nullptr;
    }
    // Without the object (an odd name, no resources) the driver's own check is all there is.
    return h != nullptr ? h : INVALID_HANDLE_VALUE;
}

}  // namespace

struct Win32SerialPort::Impl {
    SerialEventSink sink;
    HANDLE handle = INVALID_HANDLE_VALUE;
    HANDLE claim = nullptr;  // the named object that marks the port as taken
    std::string name;
    LineSettings settings;
    COMMTIMEOUTS timeouts{};
    // What the last read learnt of the input queue it left: the queue count it saw less what it
    // took. Unknown (-1) where the read had to wait, so the count it saw no longer holds. It
    // answers the first InputWaiting after the read alone: later ones follow the queue.
    mutable int left_after_read = -1;
    std::shared_ptr<EventThreadState> events;
    std::thread event_thread;

    SerialError failure(DWORD code) const { return SerialError(win32_failure(name, code)); }
    void require_open() const {
        if (handle == INVALID_HANDLE_VALUE)
            throw SerialError((name.empty() ? std::string("Serial port") : name) + ": the port is not open.");
    }
    // The read time-outs give each ReadByte its meaning; they are set only when they change.
    void set_read_timeout(int timeout_ms) {
        COMMTIMEOUTS t = timeouts;
        if (timeout_ms <= 0) {
            // Returns at once with what waits, possibly nothing.
            t.ReadIntervalTimeout = MAXDWORD;
            t.ReadTotalTimeoutConstant = 0;
        } else {
            // Returns as soon as the one byte asked for came, or after timeout_ms. (wine 8 waits
            // the whole constant with {MAXDWORD, MAXDWORD, T} even when a byte is there.)
            t.ReadIntervalTimeout = 0;
            t.ReadTotalTimeoutConstant = static_cast<DWORD>(timeout_ms);
        }
        t.ReadTotalTimeoutMultiplier = 0;
        if (t.ReadIntervalTimeout == timeouts.ReadIntervalTimeout &&
            t.ReadTotalTimeoutConstant == timeouts.ReadTotalTimeoutConstant)
            return;
        if (!SetCommTimeouts(handle, &t)) throw failure(GetLastError());
        timeouts = t;
    }
    void release_claim() {
        if (claim != nullptr && claim != INVALID_HANDLE_VALUE) CloseHandle(claim);
        claim = nullptr;
    }
    void start_event_thread() {
        events = std::make_shared<EventThreadState>();
        events->comm = handle;
        events->sink = sink;
        event_thread = std::thread(run_event_thread, events);
    }
};

Win32SerialPort::Win32SerialPort(SerialEventSink sink) : impl_(std::make_unique<Impl>()) {
    impl_->sink = std::move(sink);
}

Win32SerialPort::~Win32SerialPort() { Close(); }

void Win32SerialPort::Open(const std::string& name, const LineSettings& settings) {
    Close();
    Impl& d = *impl_;
    d.name = name;
    d.settings = settings;
    // Only the "\\.\" device namespace reaches COM10 and above; "COM10" alone would be taken for
    // a file name. It opens COM1 to COM9 just as well.
    std::string path = "\\\\.\\" + name;
    d.claim = claim_port(name);
    if (d.claim == nullptr) throw d.failure(ERROR_ACCESS_DENIED);
    // The name is UTF-8, as every text of the program: opened by its wide form.
    HANDLE h = CreateFileW(win::to_wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0 /* this program alone */,
                           nullptr, OPEN_EXISTING, 0 /* one operation at a time */, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        d.release_claim();
        throw d.failure(code);
    }

    auto fail = [&](DWORD code) {
        CloseHandle(h);
        d.release_claim();
        return d.failure(code);
    };
    if (!SetupComm(h, static_cast<DWORD>(settings.input_buffer), static_cast<DWORD>(settings.output_buffer)))
        throw fail(GetLastError());
    DCB dcb{};
    dcb.DCBlength = sizeof(DCB);
    if (!GetCommState(h, &dcb)) throw fail(GetLastError());
    fill_dcb(dcb, settings);
    if (dcb.BaudRate == 0) throw fail(ERROR_INVALID_PARAMETER);
    if (!SetCommState(h, &dcb)) throw fail(GetLastError());
    COMMTIMEOUTS t{};
    t.ReadIntervalTimeout = MAXDWORD;
    t.ReadTotalTimeoutMultiplier = 0;
    t.ReadTotalTimeoutConstant = 0;
    t.WriteTotalTimeoutMultiplier = static_cast<DWORD>(settings.write_total_multiplier_ms);
    t.WriteTotalTimeoutConstant = static_cast<DWORD>(settings.write_total_constant_ms);
    if (!SetCommTimeouts(h, &t)) throw fail(GetLastError());
    if (!PurgeComm(h, PURGE_RXCLEAR | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_TXABORT))
        throw fail(GetLastError());
    if (!SetCommMask(h, EV_RXCHAR | EV_TXEMPTY | EV_RXFLAG)) throw fail(GetLastError());
    d.timeouts = t;
    d.left_after_read = -1;
    d.handle = h;
    try {
        d.start_event_thread();
    } catch (const std::exception& e) {
        d.events.reset();
        d.handle = INVALID_HANDLE_VALUE;
        CloseHandle(h);
        d.release_claim();
        throw SerialError(name + ": " + e.what());
    }
}

// The event thread may be blocked in the sink, waiting for the window thread, and the window
// thread is usually the one calling Close, possibly from inside that very sink call (a click
// handled in a lamp notification). So Close never waits on the sink without bound: it stops the
// thread's wait, closes the port under the thread's lock (the thread touches the handle only
// under it), handles sent messages for a short while so that a sink that uses SendMessage can
// finish, and otherwise leaves the thread, which owns its state, to end once the sink returns.
void Win32SerialPort::Close() {
    Impl& d = *impl_;
    if (d.handle == INVALID_HANDLE_VALUE) return;
    HANDLE h = d.handle;
    d.handle = INVALID_HANDLE_VALUE;  // a nested call from a sent message sees the port closed
    std::shared_ptr<EventThreadState> st = std::move(d.events);
    std::thread thread = std::move(d.event_thread);
    bool in_sink = false;
    if (st) {
        std::lock_guard lock(st->mutex);
        st->stopping = true;
        SetEvent(st->stop.h);
        in_sink = st->in_sink;
        CloseHandle(h);
        st->comm = INVALID_HANDLE_VALUE;
    } else {
        CloseHandle(h);
    }
    d.release_claim();
    if (!thread.joinable()) return;
    DWORD limit = thread_stop_limit_ms;
    if (in_sink) limit = InSendMessage() ? 0 : sink_grace_ms;
    if (wait_handling_sent_messages(st->finished.h, limit))
        thread.join();
    else
        thread.detach();
}

bool Win32SerialPort::IsOpen() const { return impl_->handle != INVALID_HANDLE_VALUE; }

void Win32SerialPort::Purge() {
    Impl& d = *impl_;
    d.require_open();
    d.left_after_read = -1;
    if (!PurgeComm(d.handle, PURGE_RXCLEAR | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_TXABORT))
        throw d.failure(GetLastError());
    if (d.events) ++d.events->purges;
}

std::optional<std::uint8_t> Win32SerialPort::ReadByte(int timeout_ms) {
    Impl& d = *impl_;
    d.require_open();
    d.left_after_read = -1;
    // Under wine a read of a vanished device ends like a quiet line; asking the queue first
    // tells them apart, and a poll of a quiet line ends here.
    DWORD errors = 0;
    COMSTAT stat{};
    if (!ClearCommError(d.handle, &errors, &stat)) throw d.failure(GetLastError());
    if (stat.cbInQue == 0 && timeout_ms <= 0) {
        d.left_after_read = 0;
        return std::nullopt;
    }
    d.set_read_timeout(stat.cbInQue > 0 ? 0 : timeout_ms);
    std::uint8_t byte = 0;
    DWORD n = 0;
    if (!ReadFile(d.handle, &byte, 1, &n, nullptr)) {
        // wine ends a read that reached its time-out with a time-out status where Windows
        // succeeds with nothing read: no failure of the port.
        const DWORD error = GetLastError();
        if (!is_time_out(error)) throw d.failure(error);
        n = 0;
    }
    if (n == 0) return std::nullopt;
    if (d.events) ++d.events->bytes_read;
    // A byte that was waiting already: the queue held cbInQue and this read took one of them.
    if (stat.cbInQue > 0) d.left_after_read = static_cast<int>(stat.cbInQue) - 1;
    return byte;
}

void Win32SerialPort::Write(const std::uint8_t* data, std::size_t size) {
    Impl& d = *impl_;
    d.require_open();
    if (size == 0) return;
    DWORD n = 0;
    DWORD count = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
    if (!WriteFile(d.handle, data, count, &n, nullptr)) {
        // A write that reached its time-out is told below by its count.
        const DWORD error = GetLastError();
        if (!is_time_out(error)) throw d.failure(error);
    }
    // Bytes that could not go out in time must not pass for sent: the device would receive an
    // image with a hole in it.
    if (n < count)
        throw SerialError(d.name + ": the write timed out, " + std::to_string(count - n) + " of " +
                          std::to_string(count) + " bytes were not sent");
    if (d.events) ++d.events->writes;
}

bool Win32SerialPort::InputWaiting() const {
    const Impl& d = *impl_;
    if (d.handle == INVALID_HANDLE_VALUE) return false;
    // The read has just counted the queue; asking again would cost a call into the system per
    // poll. A byte that came since is news for the event thread's receive notification.
    if (const int left = d.left_after_read; left >= 0) {
        d.left_after_read = -1;
        return left > 0;
    }
    DWORD errors = 0;
    COMSTAT stat{};
    return ClearCommError(d.handle, &errors, &stat) && stat.cbInQue > 0;
}

}  // namespace flintwise
