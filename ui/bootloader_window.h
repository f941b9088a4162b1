// The window logic both programs share: the flash image, the connect handshake, the upload and
// the browse handler, with the two programs' differences given as a profile.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/flash_image.h"
#include "core/line_settings.h"
#include "ui/program_profile.h"
#include "ui/serial_port.h"
#include "ui/window_ops.h"

namespace flintwise {

// Polls per wait for the firmware, in the connect handshake and in every wait of an upload.
inline constexpr std::int32_t poll_limit = 0x50000;

class BootloaderWindow {
public:
    BootloaderWindow(WindowOps& ops, SerialPort& port, const ProgramProfile& profile);
    virtual ~BootloaderWindow() = default;
    BootloaderWindow(const BootloaderWindow&) = delete;
    BootloaderWindow& operator=(const BootloaderWindow&) = delete;

    // Click handlers of the step buttons.
    void ButtonConnectClick();
    void ButtonStartBootloaderClick();
    void ButtonOpenHexClick();

    // Replaces the flash image by the file's content under the current family index.
    void LoadIntelHexFile(const std::string& path);
    void extendFlashImage(std::int32_t n);

    // A close request of the window (close box, Alt+F4, system menu). True when the window may
    // close now; false while a handler runs, which the request then ends as a Stop (upload) or
    // Disconnect (connect wait) click would, and the window closes once the outermost handler
    // has unwound.
    bool CloseRequest();

    // The port the Windows program connects to and its line settings; the first show, the
    // setup dialog and the settings file set them. The Linux program takes both from its lists.
    const std::string& ComPortName() const { return com_port_name_; }
    void SetComPortName(const std::string& name) { com_port_name_ = name; }
    LineSettings& ComPortSettings() { return line_settings_; }
    const LineSettings& ComPortSettings() const { return line_settings_; }

    // Windows: the port is open; Linux: the connected flag.
    bool Connected() const;

    const FlashImage& Image() const { return flash_image_; }
    std::int32_t HighestEndAddress() const { return highest_end_; }
    std::int32_t PollCounter() const { return poll_counter_; }
    // The Linux rate kept from one Connect to the next (0 before the first).
    int BaudRate() const { return baud_rate_; }

protected:
    // Counts the handlers on the stack, so that a close request taken inside one closes the
    // window only once all of them have returned.
    class HandlerScope {
    public:
        explicit HandlerScope(BootloaderWindow& w) : w_(w) { ++w_.handler_depth_; }
        ~HandlerScope();
        HandlerScope(const HandlerScope&) = delete;
        HandlerScope& operator=(const HandlerScope&) = delete;

    private:
        BootloaderWindow& w_;
    };

    // Names an opened file in status panel 0 as the program does it.
    void ShowFileInStatus(const std::string& path);
    // Writes ": " and the path, shortened to the status bar's width, into status panel 0.
    void SetShortenedStatusText(const std::string& path);
    bool UploadActive() const { return upload_depth_ > 0; }

    WindowOps& ops_;
    SerialPort& port_;
    const ProgramProfile& profile_;
    FlashImage flash_image_;
    std::int32_t highest_end_ = 0;

private:
    void Connect();
    void Disconnect();
    void StopClick();
    void Upload();
    // One wait of an upload for the character c; true when it ended at the poll limit.
    bool WaitForRequest(std::uint8_t c);
    void SendByte(std::uint8_t byte);
    void Report();
    void ClosingSteps();
    int ImageProgressMax(std::size_t length) const;

    std::string com_port_name_ = "COM1";
    LineSettings line_settings_;
    std::int32_t poll_counter_ = 0;
    std::optional<std::uint8_t> last_received_;
    bool connected_ = false;  // the Linux connected flag
    int baud_rate_ = 0;
    int handler_depth_ = 0;
    int connect_wait_depth_ = 0;
    int upload_depth_ = 0;
    bool close_pending_ = false;
};

}  // namespace flintwise
