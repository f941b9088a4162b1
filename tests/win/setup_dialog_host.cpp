// Test host run under wine: opens the setup dialog over a window of its own, as Change Settings
// does, and prints what it returned, for tests/wine/setup_dialog.sh to drive from outside.
//
//   setup_dialog_host [--destroy-owner MS] PORT BAUD DATA STOP PARITY FLOW [PORTS...]
//
// BAUD to FLOW are ordinals. Prints "result ok|cancel", the six values, and whether the owner
// window is enabled again.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win/setup_dialog.h"

namespace {

HWND owner_window = nullptr;

void CALLBACK destroy_owner(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HWND open = FindWindowW(L"#32770", flintwise::win::setup_caption);
    std::printf("owner destroyed with the dialog %s\n", open != nullptr && IsWindowVisible(open) ? "open" : "closed");
    DestroyWindow(owner_window);
}

}  // namespace

int main(int argc, char** argv) {
    int a = 1;
    int destroy_after_ms = 0;
    if (argc > 2 && std::string(argv[1]) == "--destroy-owner") {
        destroy_after_ms = std::atoi(argv[2]);
        a = 3;
    }
    if (argc - a < 6) {
        std::fprintf(stderr, "usage: setup_dialog_host [--destroy-owner MS] PORT BAUD DATA STOP PARITY FLOW [PORTS...]\n");
        return 2;
    }
    flintwise::SetupChoice choice;
    choice.port = argv[a];
    choice.baud_rate = static_cast<flintwise::BaudRate>(std::atoi(argv[a + 1]));
    choice.data_bits = static_cast<flintwise::DataBits>(std::atoi(argv[a + 2]));
    choice.stop_bits = static_cast<flintwise::StopBits>(std::atoi(argv[a + 3]));
    choice.parity = static_cast<flintwise::ParityBits>(std::atoi(argv[a + 4]));
    choice.flow_control = static_cast<flintwise::FlowControlKind>(std::atoi(argv[a + 5]));
    const std::vector<std::string> ports(argv + a + 6, argv + argc);

    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.lpszClassName = L"SetupDialogHostOwner";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClassW(&wc);
    owner_window = CreateWindowExW(0, wc.lpszClassName, L"Setup dialog host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                   100, 100, 500, 380, nullptr, nullptr, instance, nullptr);
    if (owner_window == nullptr) return 2;
    if (destroy_after_ms > 0) SetTimer(nullptr, 0, static_cast<UINT>(destroy_after_ms), destroy_owner);

    flintwise::win::Win32SetupDialog dialog(instance);
    dialog.SetOwner(owner_window);
    const bool ok = dialog.Execute(choice, ports);
    std::printf("result %s\n", ok ? "ok" : "cancel");
    std::printf("port %s\nbaud %d\ndata %d\nstop %d\nparity %d\nflow %d\n", choice.port.c_str(),
                static_cast<int>(choice.baud_rate), static_cast<int>(choice.data_bits),
                static_cast<int>(choice.stop_bits), static_cast<int>(choice.parity),
                static_cast<int>(choice.flow_control));
    if (IsWindow(owner_window))
        std::printf("owner enabled %d\n", IsWindowEnabled(owner_window) ? 1 : 0);
    std::fflush(stdout);
    return 0;
}
