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
    void BitBtn_openClick();
    void BitBtn_CloseClick();
};

}  // namespace flintwise
