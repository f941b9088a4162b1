// Program entry of Flintwise.exe: the application title, the main window and its event loop.
#include <windows.h>

#include <commctrl.h>

#include "platform/win/main_window.h"
#include "platform/win/serial/win32_serial_port.h"
#include "ui/event_dispatch.h"
#include "ui/port_list.h"
#include "ui/setup_dialog.h"
#include "ui/tessel.h"

namespace {

constexpr const char* application_title = "Flintwise";

// The ports present, as the registry's device map lists them.
class RegistryPortList : public flintwise::PortList {
public:
    std::vector<std::string> EnumComPorts() override { return flintwise::list_serial_ports(); }
};

// STAND-IN until the Win32 setup dialog lands: behaves as "Cancel" without showing anything.
class CancelledSetupDialog : public flintwise::SetupDialog {
public:
    bool Execute(flintwise::SetupChoice&, const std::vector<std::string>&) override { return false; }
};

int run(HINSTANCE instance, int show_command) {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES |
                                             ICC_PROGRESS_CLASS | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);

    flintwise::win::MainWindow window(instance, application_title);
    // The port's event thread reaches the lamps through the window thread.
    flintwise::Win32SerialPort port(
        [&window](unsigned events) { window.DeliverSerialEvents(events); });
    RegistryPortList ports;
    CancelledSetupDialog setup;
    flintwise::TTessel tessel(window, port, ports, setup);
    window.SetHandlers(&tessel);
    if (!window.Create()) {
        MessageBoxA(nullptr, "The main window could not be created.", application_title,
                    MB_ICONERROR | MB_OK);
        return 1;
    }
    // Creation ends with FormCreate while the window is still hidden; a dialog it raises comes
    // before the window shows.
    window.Run([&tessel] { tessel.FormCreate(); });
    window.Show(show_command);

    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // The lamps must not report into a window that is gone.
    window.SetHandlers(nullptr);
    port.Close();
    return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show_command) {
    try {
        return run(instance, show_command);
    } catch (const std::exception& e) {
        MessageBoxA(nullptr, e.what(), application_title, MB_ICONERROR | MB_OK);
    } catch (...) {
        MessageBoxA(nullptr, "Unknown error.", application_title, MB_ICONERROR | MB_OK);
    }
    return 1;
}
