// The window logic both programs share: the flash image, the connect handshake, the upload and
// the browse handler, with the two programs' differences given as a profile.
#pragma once

#include <cstdint>
#include <string>

#include "core/flash_image.h"
#include "ui/program_profile.h"
#include "ui/serial_port.h"
#include "ui/window_ops.h"

namespace flintwise {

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
    // close now; false while a handler runs a wait, which the request then ends as a Stop or
    // Disconnect click would, and the window closes once that handler has unwound.
    bool CloseRequest();

    const FlashImage& Image() const { return flash_image_; }
    std::int32_t HighestEndAddress() const { return highest_end_; }

protected:
    WindowOps& ops_;
    SerialPort& port_;
    const ProgramProfile& profile_;
    FlashImage flash_image_;
    std::int32_t highest_end_ = 0;
};

}  // namespace flintwise
