// Binds the window's events to the handlers of the Linux window logic `TForm_Main`.
#pragma once

#include "platform/gtk/main_window.h"
#include "ui/form_main.h"

namespace flintwise {

void bind_form_main(GtkMainWindow& window, TForm_Main& form);

}  // namespace flintwise
