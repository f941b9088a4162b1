// The event table of Form_Main: which handler each click and the close request run.
#include "platform/gtk/form_binding.h"

namespace flintwise {

void bind_form_main(GtkMainWindow& window, TForm_Main& form) {
    MainWindowEvents events;
    events.connect_click = [&form] { form.ButtonConnectClick(); };
    events.open_hex_click = [&form] { form.ButtonOpenHexClick(); };
    events.start_click = [&form] { form.ButtonStartBootloaderClick(); };
    events.close_com_click = [&form] { form.Button_CloseComClick(); };
    events.show_details_click = [&form] { form.BitBtn_openClick(); };
    events.hide_details_click = [&form] { form.BitBtn_CloseClick(); };
    events.close_request = [&form] { return form.CloseRequest(); };
    events.form_close = [&form] { form.FormClose(); };
    window.SetEvents(std::move(events));
}

}  // namespace flintwise
