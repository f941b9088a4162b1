// The Windows program's main window `TTessel`: creation, drops, lamps and the activity panel on
// top of the shared logic.
#pragma once

#include <string>

#include "ui/bootloader_window.h"
#include "ui/lamped_serial_port.h"

namespace flintwise {

namespace detail {
// Holds the lamp-reporting port so that it exists before the shared logic is handed it.
struct LampedPortHolder {
    LampedPortHolder(SerialPort& port, LampListener& listener) : lamped_port(port, listener) {}
    LampedSerialPort lamped_port;
};
}  // namespace detail

class TTessel : private LampListener, private detail::LampedPortHolder, public BootloaderWindow {
public:
    TTessel(WindowOps& ops, SerialPort& port);

    void FormCreate();
    void WMDropFiles(DropHandle drop);
    // Lamp notifications (true = lsOn). The port's own operations raise them through the
    // lamp-reporting port; the platform delivers the event thread's receive-on and
    // transmit-off on the window thread by calling these.
    void ComLedConnectChange(bool on);
    void ComLedRxChange(bool on);
    void ComLedTxChange(bool on);
    void AdvGlowButton1Click();
    void Timer1Timer();

    // Writes ": " and the path, shortened to the status bar's width, into status panel 0.
    void SetFileStatusText(const std::string& path);
    // "1.0.0.2" from the file's version block; empty without one.
    std::string GetVersionString(const std::string& file_name) const;

    // The window's width without the activity panel.
    int NarrowWidth() const;

private:
    void LampChanged(Lamp lamp, bool on) override;
    void LampChange(Control lit_image, bool on);
};

// "1.0.0.2" from the program file's version block; empty without one.
std::string GetVersionString(const WindowOps& ops, const std::string& file_name);

// Colours of AdvGroupBox8 (0x00BBGGRR) while the activity panel is shown or moving, and hidden.
inline constexpr std::uint32_t activity_shown_colour = 14474460;
inline constexpr std::uint32_t activity_hidden_colour = 16448250;

}  // namespace flintwise
