// The Linux program's main window `TForm_Main`.
#include "ui/form_main.h"

namespace flintwise {

TForm_Main::TForm_Main(WindowOps& ops, SerialPort& port)
    : BootloaderWindow(ops, port, linux_profile) {}

void TForm_Main::FormCreate() {
    HandlerScope scope(*this);
    ops_.SetWindowCaption("Harrowgate Bootloader v1.00");
    ops_.SetCaption(Control::Label_ime, "Flintwise");
    ops_.SetFamilyIndex(0);
}

// The window closes with the toolkit's default action; nothing is kept.
void TForm_Main::FormClose() {}

void TForm_Main::Button_CloseComClick() {
    HandlerScope scope(*this);
    // Only the port: the caption, the connected flag and the logs stay as they are.
    port_.Close();
}

void TForm_Main::BitBtn_openClick() {
    HandlerScope scope(*this);
    ops_.SetWindowWidth(details_shown_width);
    ops_.SetVisible(Control::BitBtn_open, false);
    ops_.SetVisible(Control::BitBtn_Close, true);
}

void TForm_Main::BitBtn_CloseClick() {
    HandlerScope scope(*this);
    ops_.SetWindowWidth(details_hidden_width);
    ops_.SetVisible(Control::BitBtn_open, true);
    ops_.SetVisible(Control::BitBtn_Close, false);
}

}  // namespace flintwise
