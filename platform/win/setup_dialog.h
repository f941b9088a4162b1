// The modal port setup dialog "Setup" of Flintwise.exe: six drop-down lists, OK and Cancel.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ui/setup_dialog.h"

namespace flintwise::win {

// Ids of the dialog's controls, which the probe finds them by; OK and Cancel are IDOK and
// IDCANCEL. The lists come in the order Port, Baud rate, Data bits, Stop bits, Parity, Flow
// control, each with its label at the list's id + 10.
enum SetupControlId : int {
    id_SetupGroup = 100,
    id_SetupPort = 101,
    id_SetupBaudRate,
    id_SetupDataBits,
    id_SetupStopBits,
    id_SetupParity,
    id_SetupFlowControl,
};
inline constexpr int setup_list_count = 6;
inline constexpr const wchar_t* setup_caption = L"Setup";

class Win32SetupDialog final : public SetupDialog {
public:
    explicit Win32SetupDialog(HINSTANCE instance) : instance_(instance) {}
    // The window the dialog is modal over; it is disabled while the dialog is open.
    void SetOwner(HWND owner) { owner_ = owner; }

    bool Execute(SetupChoice& choice, const std::vector<std::string>& ports) override;

private:
    HINSTANCE instance_;
    HWND owner_ = nullptr;
};

}  // namespace flintwise::win
