// Program entry of Flintwise.exe: the application title, the main window, its settings and its
// event loop.
#include <windows.h>

#include <commctrl.h>

#include "platform/win/main_window.h"
#include "platform/win/serial/win32_port_list.h"
#include "platform/win/serial/win32_serial_port.h"
#include "platform/win/settings_file.h"
#include "platform/win/setup_dialog.h"
#include "platform/win/utf8_text.h"
#include "platform/win/window_placement.h"
#include "ui/event_dispatch.h"
#include "ui/form_storage.h"
#include "ui/tessel.h"

namespace {

constexpr const char* application_title = "Flintwise";

int run(HINSTANCE instance, int show_command) {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES |
                                             ICC_PROGRESS_CLASS | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);

    flintwise::win::MainWindow window(instance, application_title);
    // The port's event thread reaches the lamps through the window thread.
    flintwise::Win32SerialPort port(
        [&window](unsigned events) { window.DeliverSerialEvents(events); });
    flintwise::Win32PortList ports;
    flintwise::win::Win32SetupDialog setup_dialog(instance);
    flintwise::TTessel tessel(window, port, ports, setup_dialog);
    window.SetHandlers(&tessel);
    if (!window.Create()) {
        MessageBoxA(nullptr, "The main window could not be created.", application_title,
                    MB_ICONERROR | MB_OK);
        return 1;
    }
    setup_dialog.SetOwner(window.Handle());
    flintwise::win::Win32Placement placement(window.Handle());
    flintwise::win::Win32SettingsFile settings_file = flintwise::win::Win32SettingsFile::BesideProgram();
    flintwise::FormStorage storage(tessel, window, placement, settings_file);
    // The run's last step, once the window has closed, or at the session's end, after which the
    // process ends (MainWindow::EndSession). The lamps must not report into a window that is gone.
    const auto finish = [&window, &port, &storage] {
        window.SetHandlers(nullptr);
        port.Close();
        storage.WriteFile();
    };
    window.SetSessionEndStep(finish);

    // Creation: the settings file is read, then FormCreate runs while the window is still
    // hidden; a dialog it raises comes before the window shows.
    window.Run([&storage] { storage.ReadFile(); });
    window.SetClosingStep([&storage] { storage.Save(); });
    tessel.SetShowEndStep([&storage] { storage.FirstShowEnded(); });
    window.Run([&tessel] { tessel.FormCreate(); });
    // The first show: the stored settings are restored, then the show handler runs, each at
    // the dispatch boundary, so that a failure of the restore is reported and the show handler
    // runs all the same; only then does the window appear. A close accepted under a dialog of
    // one of these steps (a posted WM_CLOSE, as taskkill sends it) is carried out when that step
    // ends: the save has kept the file's own values for what was not restored, and nothing more
    // runs. The session's end is no close request: it saves, writes and ends the process at once.
    if (!window.Closing()) window.Run([&storage] { storage.Restore(); });
    if (!window.Closing()) window.Run([&tessel] { tessel.FormShow(); });
    if (!window.Closing()) {
        window.Show(placement.FirstShowCommand(show_command));
        placement.Appeared();
    }

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // The loop ends with the window; should it end otherwise, the window closes now, so that
    // its settings are saved before the file is written.
    window.CloseWindow();
    finish();
    window.LeaveApplicationWindowToExit();
    return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show_command) {
    try {
        return run(instance, show_command);
    } catch (const std::exception& e) {
        MessageBoxW(nullptr, flintwise::win::to_wide(e.what()).c_str(),
                    flintwise::win::to_wide(application_title).c_str(),
                    MB_ICONERROR | MB_OK);
    } catch (...) {
        MessageBoxA(nullptr, "Unknown error.", application_title, MB_ICONERROR | MB_OK);
    }
    return 1;
}
