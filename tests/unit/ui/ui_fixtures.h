// Shared fixtures of the ui/ tests: both windows on a fake window and port, a scripted firmware,
// and HEX files in a private folder.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/fakes/fake_port_list.h"
#include "tests/fakes/fake_serial_port.h"
#include "tests/fakes/fake_setup_dialog.h"
#include "tests/unit/core/core_fixtures.h"
#include "tests/fakes/fake_window.h"
#include "ui/form_main.h"
#include "ui/tessel.h"

namespace flintwise::testing {

// The core tests' private folder, with sub-folders as well.
class TempFolder : public test::TempDir {
public:
    std::string folder(const std::string& name) const {
        std::filesystem::create_directory(path() / name);
        return file(name);
    }
};

// Intel HEX text whose image is exactly these bytes from address 0, 16 bytes per record.
inline std::string hex_text(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    for (std::size_t at = 0; at < bytes.size(); at += 16) {
        const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(at);
        const auto last = bytes.begin() + static_cast<std::ptrdiff_t>(std::min(at + 16, bytes.size()));
        text += test::data_record(static_cast<std::uint16_t>(at), {first, last}) + "\r\n";
    }
    return text + test::eof_record + "\r\n";
}

// Files the open tests make: a good one with the given text, a checksum failure, a line with
// a pair that is not hexadecimal, a folder, or nothing at all.
enum class FileKind { good, bad_checksum, bad_digit, folder, missing };

inline const std::string bad_checksum_hex = ":0200000012340A\r\n";  // sums to 0x01
inline const std::string bad_digit_hex = ":02000000123G00B8\r\n";   // fails in the checksum pass

inline std::string make_file(const TempFolder& files, const std::string& name, FileKind kind,
                             const std::string& good_text) {
    switch (kind) {
        case FileKind::good: return files.write(name, good_text);
        case FileKind::bad_checksum: return files.write(name, bad_checksum_hex);
        case FileKind::bad_digit: return files.write(name, bad_digit_hex);
        case FileKind::folder: return files.folder(name);
        case FileKind::missing: break;
    }
    return files.file(name);
}

// Image bytes 0x30, 0x31, ... (first + i).
inline std::vector<std::uint8_t> image_bytes(int n, std::uint8_t first = 0x30) {
    std::vector<std::uint8_t> v;
    for (int i = 0; i < n; ++i) v.push_back(static_cast<std::uint8_t>(first + i));
    return v;
}

// The bootloader as the host sees it: "g" at the first connect poll, then one request per byte
// the host has written ("r" counts), "y" and "x" in turn, each at the first poll of its wait.
// Requests are numbered from 1 (the one the first image byte waits for).
struct Firmware {
    bool ready = true;
    long silent_from = 0;          // this request and all later ones never come
    long late_request = 0;         // this request comes only at poll late_poll of its wait
    long late_poll = 1;
    std::set<long> foreign_before;  // these requests are preceded by a foreign "q" poll
    std::function<void(long request, long poll)> on_poll;

    std::optional<std::uint8_t> answer(const FakeSerialPort& port) const {
        const long writes = static_cast<long>(port.written.size());
        const long poll = port.polls_since_write;
        if (writes == 0) {
            if (ready && poll == 1) return 'g';
            return std::nullopt;
        }
        const long request = writes;
        if (on_poll) on_poll(request, poll);
        if (silent_from != 0 && request >= silent_from) return std::nullopt;
        long at = request == late_request ? late_poll : 1;
        if (foreign_before.count(request)) {
            if (poll == 1) return 'q';
            ++at;
        }
        if (poll != at) return std::nullopt;
        return request % 2 == 1 ? 'y' : 'x';
    }
};

// Both programs' windows with their layout's start values, on the fake window and port.
struct WindowRig {
    WindowRig() = default;
    WindowRig(const WindowRig&) = delete;
    WindowRig& operator=(const WindowRig&) = delete;

    void make(bool linux_program) {
        linux_ = linux_program;
        fake = std::make_unique<FakeWindow>(linux_program ? 1 : 7);
        port.event_log = &fake->events;
        port.script = [this](const FakeSerialPort& p) { return firmware.answer(p); };
        fake->control(Control::ButtonConnect).caption = "Connect";
        if (linux_program) {
            fake->control(Control::ButtonStartBootloader).caption = "Begin upload";
            fake->window_width = 504;
            fake->control(Control::BitBtn_Close).visible = false;
            fake->control(Control::Button_CloseCom).visible = false;
            fake->control(Control::Button_CloseCom).enabled = false;
            fake->control(Control::CheckBoxClose).visible = false;
            form_main = std::make_unique<TForm_Main>(*fake, port);
            window = form_main.get();
            // Both lists start empty; a Linux connect needs the user to pick a port and a rate.
            fake->port_text = "/dev/ttyUSB0";
            fake->baud_index = 9;
        } else {
            fake->control(Control::ButtonStartBootloader).caption = "Begin uploading";
            fake->control(Control::AdvGlowButton1).caption = "Show Activity";
            fake->control(Control::AdvGroupBox3).left = 354;
            fake->control(Control::AdvGroupBox3).width = 129;
            fake->control(Control::RxOn).visible = false;
            fake->control(Control::TxOn).visible = false;
            fake->control(Control::ConnectedOn).visible = false;
            fake->window_width = 688;
            fake->status_text = no_files_opened_text;
            tessel = std::make_unique<TTessel>(*fake, port, ports, setup);
            tessel->SetComPortName("COM5");
            window = tessel.get();
        }
    }

    // Connects with the firmware ready at once; fails the test when it does not connect.
    void connect() {
        window->ButtonConnectClick();
        ASSERT_TRUE(window->Connected());
    }

    // Browses for a HEX file with this image.
    std::string open_image(const std::vector<std::uint8_t>& bytes, const std::string& name = "prog.hex") {
        const std::string path = files.write(name, hex_text(bytes));
        fake->open_dialog_results.push_back(path);
        window->ButtonOpenHexClick();
        return path;
    }

    // Forgets what the set-up steps recorded.
    void clear_records() {
        fake->events.clear();
        fake->history.clear();
        fake->progress_max_set.clear();
        fake->progress_steps = 0;
    }

    std::vector<std::uint8_t> written() const { return port.written_bytes(); }

    bool linux_ = false;
    TempFolder files;
    Firmware firmware;
    FakeSerialPort port;
    FakePortList ports;
    FakeSetupDialog setup;
    std::unique_ptr<FakeWindow> fake;
    std::unique_ptr<TTessel> tessel;
    std::unique_ptr<TForm_Main> form_main;
    BootloaderWindow* window = nullptr;
};

class WindowFixture : public ::testing::Test, public WindowRig {};

inline constexpr const char* even_line = "                     yy: ";
inline constexpr const char* odd_line = "         xx: ";

}  // namespace flintwise::testing
