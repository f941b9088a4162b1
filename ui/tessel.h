// The Windows program's main window `TTessel`: creation, drops, lamps and the activity panel on
// top of the shared logic.
#pragma once

#include "ui/bootloader_window.h"

namespace flintwise {

class TTessel : public BootloaderWindow {
public:
    TTessel(WindowOps& ops, SerialPort& port);

    void FormCreate();
    void WMDropFiles(DropHandle drop);
    // Lamp notifications of the serial port (true = lsOn).
    void ComLedConnectChange(bool on);
    void ComLedRxChange(bool on);
    void ComLedTxChange(bool on);
    void AdvGlowButton1Click();
    void Timer1Timer();

    // Writes ": " and the path, shortened to the status bar's width, into status panel 0.
    void SetFileStatusText(const std::string& path);
};

// "1.0.0.2" from the program file's version block; empty without one.
std::string GetVersionString(const WindowOps& ops, const std::string& file_name);

}  // namespace flintwise
