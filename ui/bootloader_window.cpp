// The window logic both programs share: connect handshake, upload, browse and loading.
#include "ui/bootloader_window.h"

#include <array>
#include <climits>

#include "core/hex_file_test.h"
#include "core/intel_hex_loader.h"
#include "core/path_shortening.h"
#include "ui/event_dispatch.h"

namespace flintwise {

namespace {

constexpr std::uint8_t char_ready = 'g';
constexpr std::uint8_t char_answer = 'r';
constexpr std::uint8_t char_even = 'y';
constexpr std::uint8_t char_odd = 'x';
constexpr std::uint8_t pad_byte = 0xFF;
constexpr int pad_bytes = 63;

constexpr const char* caption_connect = "Connect";
constexpr const char* caption_waiting = "Waiting... Disconnect";
constexpr const char* caption_disconnect = "Disconnect";
constexpr const char* timeout_line = "Error: Timeout waiting for MCU.";

// Rates of the Linux ComboBox_Baudrate entries, by index.
constexpr std::array<int, 10> linux_baud_rates{300,  600,   1200,  2400,  4800,
                                               9600, 19200, 38400, 57600, 115200};

std::string terminal_line(const char* prefix, std::uint8_t byte) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string line = prefix;
    line += digits[byte >> 4];
    line += digits[byte & 0x0F];
    return line;
}

constexpr const char* even_prefix = "                     yy: ";
constexpr const char* odd_prefix = "         xx: ";

// Counts how deep one kind of work is nested, also when it leaves by an exception.
class DepthGuard {
public:
    explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& depth_;
};

}  // namespace

BootloaderWindow::BootloaderWindow(WindowOps& ops, SerialPort& port, const ProgramProfile& profile)
    : ops_(ops), port_(port), profile_(profile) {}

BootloaderWindow::HandlerScope::~HandlerScope() {
    if (--w_.handler_depth_ == 0 && w_.close_pending_) {
        w_.close_pending_ = false;
        w_.ops_.CloseWindow();
    }
}

bool BootloaderWindow::Connected() const {
    return profile_.own_connected_flag ? connected_ : port_.IsOpen();
}

// ---- connect handshake -------------------------------------------------------------------

void BootloaderWindow::ButtonConnectClick() {
    HandlerScope scope(*this);
    bool disconnect;
    if (profile_.disconnect_by_caption) {
        // "Waiting... Disconnect" counts too, so that the Linux wait can be ended by a click.
        const std::string caption = ops_.GetCaption(Control::ButtonConnect);
        disconnect = caption == caption_disconnect || caption == caption_waiting;
    } else {
        disconnect = port_.IsOpen();
    }
    if (disconnect)
        Disconnect();
    else
        Connect();
}

void BootloaderWindow::Disconnect() {
    port_.Close();
    connected_ = false;
    ops_.SetCaption(Control::ButtonConnect, caption_connect);
    ops_.ClearTerminal();
    ops_.AppendHistoryLine("Disconnected.");
}

void BootloaderWindow::Connect() {
    // A click that got in after a nested Disconnect must not start a second wait inside the
    // first: both would poll one port for the same "g".
    if (connect_wait_depth_ > 0) return;

    std::string name;
    LineSettings settings;
    if (profile_.port_from_lists) {
        port_.Close();
        name = ops_.GetPortText();
        const int index = ops_.GetBaudIndex();
        if (index >= 0 && index < static_cast<int>(linux_baud_rates.size()))
            baud_rate_ = linux_baud_rates[static_cast<std::size_t>(index)];
        settings = linux_line_settings(baud_rate_);
    } else {
        name = com_port_name_;
        settings = line_settings_;
    }
    try {
        // Until a rate is picked it is 0, and configuring a UART at 0 baud hangs the line up:
        // that is a configuring failure, not a connection.
        if (baud_value(settings) == 0) throw SerialError(name + ": no baud rate chosen");
        port_.Open(name, settings);
    } catch (const std::exception&) {
        ops_.AppendHistoryLine("Unable to open COM port: " + name + ".");
        return;
    }
    if (profile_.own_connected_flag) connected_ = true;
    if (profile_.purge_after_open) port_.Purge();

    ops_.AppendHistoryLine("Waiting MCU response...");
    ops_.SetCaption(Control::ButtonConnect, caption_waiting);
    ops_.SetEnabled(Control::ButtonStartBootloader, false);
    poll_counter_ = 0;
    {
        DepthGuard waiting(connect_wait_depth_);
        // A Disconnect run nested in the wait closes the port; that ends the wait.
        while (port_.IsOpen()) {
            last_received_ = port_.ReadByte(profile_.connect_poll_ms);
            ++poll_counter_;
            if (profile_.connect_wait_processes_events) ops_.ProcessMessages();
            if (poll_counter_ == poll_limit) break;
            if (last_received_ == char_ready) break;
        }
        if (port_.IsOpen()) {
            if (poll_counter_ == poll_limit) {
                port_.Close();
                connected_ = false;
                ops_.SetCaption(Control::ButtonConnect, caption_connect);
                ops_.AppendHistoryLine("Disconnected.");
            } else {
                ops_.ClearTerminal();
                ops_.AppendHistoryLine("Connected.");
                SendByte(char_answer);
                // A Disconnect run nested in the write (through the transmit lamp) has already
                // set the caption of the closed port.
                if (port_.IsOpen()) ops_.SetCaption(Control::ButtonConnect, caption_disconnect);
            }
        }
    }
    ops_.SetEnabled(Control::ButtonStartBootloader, true);
}

// ---- upload ------------------------------------------------------------------------------

void BootloaderWindow::ButtonStartBootloaderClick() {
    HandlerScope scope(*this);
    bool refused = false;
    if (!Connected()) {
        ops_.AppendHistoryLine("Error: Connect first.");
        refused = true;
    }
    if (profile_.refuse_without_file && ops_.GetStatusText() == no_files_opened_text) {
        ops_.AppendHistoryLine("Error: Load HEX file first.");
        refused = true;
    }
    if (refused) return;
    if (ops_.GetTag(Control::ButtonStartBootloader) != 0) {
        StopClick();
        return;
    }
    // After a Stop the button reads "Begin uploading" while the stopped upload still sends its
    // last bytes; a click then must not start a second upload inside the first.
    if (UploadActive()) return;
    Upload();
}

void BootloaderWindow::StopClick() {
    for (Control c : profile_.upload_locked) ops_.SetEnabled(c, true);
    ops_.SetTag(Control::ButtonStartBootloader, 0);
    ops_.SetCaption(Control::ButtonStartBootloader, profile_.begin_caption);
}

int BootloaderWindow::ImageProgressMax(std::size_t length) const {
    // Exact integer arithmetic, halves to the even neighbour.
    const std::int64_t product = static_cast<std::int64_t>(length) * profile_.progress_numerator;
    std::int64_t q = product / profile_.progress_denominator;
    const std::int64_t twice_r = 2 * (product % profile_.progress_denominator);
    if (twice_r > profile_.progress_denominator ||
        (twice_r == profile_.progress_denominator && q % 2 != 0))
        ++q;
    return q > INT_MAX ? INT_MAX : static_cast<int>(q);
}

bool BootloaderWindow::WaitForRequest(std::uint8_t c) {
    poll_counter_ = 0;
    for (;;) {
        if (ops_.GetTag(Control::ButtonStartBootloader) == 0) return false;
        last_received_ = port_.ReadByte(profile_.upload_poll_ms);
        ++poll_counter_;
        ops_.ProcessMessages();
        if (poll_counter_ == poll_limit) return true;
        if (last_received_ == c) return false;
    }
}

void BootloaderWindow::SendByte(std::uint8_t byte) { port_.Write(&byte, 1); }

void BootloaderWindow::Upload() {
    DepthGuard uploading(upload_depth_);
    for (Control c : profile_.upload_locked) ops_.SetEnabled(c, false);
    ops_.SetTag(Control::ButtonStartBootloader, 1);
    ops_.SetCaption(Control::ButtonStartBootloader, profile_.stop_caption);
    ops_.SetProgressMax(ImageProgressMax(flash_image_.size()));
    ops_.AppendHistoryLine("Uploading...");

    // A load nested in a wait may replace the image, so its length is read afresh before every
    // byte is taken and no byte is read outside it.
    std::size_t index = 0;
    std::uint8_t awaited = char_even;
    bool timed_out = false;
    while (index < flash_image_.size()) {
        if (ops_.GetTag(Control::ButtonStartBootloader) == 0) break;
        const std::uint8_t even = flash_image_[index++];
        if (WaitForRequest(char_even)) {
            timed_out = true;
            break;
        }
        SendByte(even);
        ops_.AppendTerminalLine(terminal_line(even_prefix, even));
        if (index >= flash_image_.size()) {
            awaited = char_odd;
            break;
        }
        const std::uint8_t odd = flash_image_[index++];
        if (WaitForRequest(char_odd)) {
            timed_out = true;
            break;
        }
        ops_.StepProgress();
        SendByte(odd);
        ops_.AppendTerminalLine(terminal_line(odd_prefix, odd));
    }

    if (!timed_out) {
        ops_.AppendHistoryLine("Finishing...");
        ops_.SetProgressPosition(0);
        ops_.SetProgressMax(profile_.finish_max);
        for (int pass = 0; pass < pad_bytes; ++pass) {
            if (ops_.GetTag(Control::ButtonStartBootloader) == 0) break;
            if (WaitForRequest(awaited)) {
                timed_out = true;
                break;
            }
            SendByte(pad_byte);
            awaited = awaited == char_even ? char_odd : char_even;
            ops_.StepProgress();
        }
    }

    if (timed_out) {
        ops_.AppendHistoryLine(timeout_line);
    } else {
        ops_.AppendHistoryLine("Completed successfully.");
        ops_.SetCaption(Control::ButtonStartBootloader, profile_.begin_caption);
        // An upload ended by closing the window goes without its report.
        if (!close_pending_) Report();
    }
    ClosingSteps();
}

void BootloaderWindow::Report() {
    const bool finished = ops_.GetTag(Control::ButtonStartBootloader) != 0;
    const std::string content =
        finished ? "Uploading program has finished." : "Uploading program was aborted.";
    const std::string expanded = "Uploading program \"" + ops_.GetOpenDialogFileName() + "\"" +
                                 (finished ? " has finished with success." : " was aborted.");
    if (profile_.report_in_task_dialog) {
        ops_.ShowTaskDialog(content, expanded);
    } else {
        ops_.ShowMessage(content);
        ops_.ShowMessage(expanded);
    }
}

void BootloaderWindow::ClosingSteps() {
    if (!profile_.close_port_last) port_.Close();
    connected_ = false;
    bool first = true;
    for (Control c : profile_.upload_locked) {
        ops_.SetEnabled(c, true);
        if (first) ops_.SetCaption(c, caption_connect);
        first = false;
    }
    ops_.AppendHistoryLine("Disconnected.");
    ops_.SetProgressPosition(0);
    ops_.SetTag(Control::ButtonStartBootloader, 0);
    ops_.SetCaption(Control::ButtonStartBootloader, profile_.begin_caption);
    // A pending close request closes the window itself once the handlers have unwound.
    if (ops_.IsChecked(Control::CheckBoxClose) && !close_pending_) ops_.CloseWindow();
    if (profile_.close_port_last) port_.Close();
}

// ---- close request -----------------------------------------------------------------------

bool BootloaderWindow::CloseRequest() {
    if (handler_depth_ == 0) return true;
    close_pending_ = true;
    dispatch_event(ops_, [this] {
        if (UploadActive()) {
            if (ops_.GetTag(Control::ButtonStartBootloader) != 0) StopClick();
        } else if (connect_wait_depth_ > 0 && port_.IsOpen()) {
            Disconnect();
        }
    });
    return false;
}

// ---- opening a file ----------------------------------------------------------------------

void BootloaderWindow::ButtonOpenHexClick() {
    HandlerScope scope(*this);
    if (!ops_.ExecuteOpenDialog()) return;
    const std::string name = ops_.GetOpenDialogFileName();
    if (!HexFileExists(name)) {
        ops_.AppendHistoryLine("File not found: " + name);
        return;
    }
    ShowFileInStatus(name);
    LoadIntelHexFile(name);
    ops_.AppendHistoryLine("Opened: " + name);
}

void BootloaderWindow::ShowFileInStatus(const std::string& path) {
    if (profile_.shortened_status_text)
        SetShortenedStatusText(path);
    else
        ops_.SetStatusText(path);
}

void BootloaderWindow::SetShortenedStatusText(const std::string& path) {
    const int limit = ops_.StatusBarWidth() - ops_.StatusTextWidth("W");
    ops_.SetStatusText(shorten_path(": " + path, limit, [this](const std::string& text) {
        return ops_.StatusTextWidth(text);
    }));
}

void BootloaderWindow::LoadIntelHexFile(const std::string& path) {
    HandlerScope scope(*this);
    load_intel_hex_file(path, ops_.GetFamilyIndex(), LoadTarget{flash_image_, highest_end_},
                        profile_.conversion_errors,
                        [this](const std::string& text) { ops_.ShowWarning(text); });
}

void BootloaderWindow::extendFlashImage(std::int32_t n) {
    extend_flash_image(flash_image_, n, ops_.GetFamilyIndex());
}

}  // namespace flintwise
