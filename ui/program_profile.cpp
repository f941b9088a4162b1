// The two programs' profiles.
#include "ui/program_profile.h"

namespace flintwise {

// Every field keeps its default, so the defaults declared in ProgramProfile are the Windows
// program's values.
const ProgramProfile windows_profile{};

// The designated initializers must follow ProgramProfile's member order. With 55/100, a 30-byte
// image gives 16.5, which rounds half to even to 16.
const ProgramProfile linux_profile{
    .windows = false,
    .conversion_errors = ConversionErrorStyle::linux_program,
    .connect_poll_ms = 10,
    .upload_poll_ms = 100,
    .progress_numerator = 55,
    .progress_denominator = 100,
    .finish_max = 63,
    .begin_caption = "Begin upload",
    .stop_caption = "Stop upload",
    .upload_locked = {Control::ButtonConnect, Control::ComboBox_Port, Control::ButtonOpenHex},
    .own_connected_flag = true,
    .disconnect_by_caption = true,
    .port_from_lists = true,
    .purge_after_open = false,
    .connect_wait_processes_events = true,
    .refuse_without_file = false,
    .report_in_task_dialog = false,
    .close_port_last = true,
    .shortened_status_text = false,
};

}  // namespace flintwise
