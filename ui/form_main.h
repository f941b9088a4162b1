// The Linux program's main window `TForm_Main` on top of the shared logic.
#pragma once

#include "ui/bootloader_window.h"

namespace flintwise {

class TForm_Main : public BootloaderWindow {
public:
    TForm_Main(WindowOps& ops, SerialPort& port);

    void FormCreate();
    void FormClose();
    void Button_CloseComClick();
    // Show Details / Hide Details.
    void BitBtn_openClick();
    void BitBtn_CloseClick();
};

inline constexpr int details_shown_width = 738;
inline constexpr int details_hidden_width = 504;

}  // namespace flintwise
