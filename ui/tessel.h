// The Windows program's main window `TTessel`: creation, drops, lamps and the activity panel on
// top of the shared logic.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "ui/bootloader_window.h"
#include "ui/lamped_serial_port.h"
#include "ui/port_list.h"
#include "ui/setup_dialog.h"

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
    // ports lists the serial ports present for the first show and the setup dialog.
    TTessel(WindowOps& ops, SerialPort& port, PortList& ports, SetupDialog& setup);

    void FormCreate();
    // The show handler: reopens the remembered file, gives the window its run-time look,
    // checks the port against the ports present and holds the rate at 115200. A loader error
    // or a failed port enumeration leaves it at once (raised).
    void FormShow();
    // Runs at the end of every FormShow, also when it raises, and before a close accepted
    // while it ran is carried out: what the show set by itself is known to the step.
    void SetShowEndStep(std::function<void()> step) { show_end_step_ = std::move(step); }
    // "Change Settings": the setup dialog while the port is closed, then the rate held at
    // 115200. Raises SerialError when the ports present cannot be listed.
    void ButtonSetupPortClick();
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
    // Stage 3 of the first show: the port name made one of the ports present.
    void CheckComPort();

    PortList& ports_;
    SetupDialog& setup_;
    std::function<void()> show_end_step_;
};

// "1.0.0.2" from the program file's version block; empty without one.
std::string GetVersionString(const WindowOps& ops, const std::string& file_name);

// Colours of the group boxes after the first show: all of them, and the terminal's box.
inline constexpr std::uint32_t group_box_colour = 16448250;
inline constexpr std::uint32_t terminal_box_colour = 14474460;

// Colours of AdvGroupBox8 (0x00BBGGRR) while the activity panel is shown or moving, and hidden.
inline constexpr std::uint32_t activity_shown_colour = 14474460;
inline constexpr std::uint32_t activity_hidden_colour = 16448250;

}  // namespace flintwise
