// The two programs' profiles.
#include "ui/program_profile.h"

namespace flintwise {

const ProgramProfile windows_profile{};

const ProgramProfile linux_profile{
    .windows = false,
    .conversion_errors = ConversionErrorStyle::linux_program,
    .connect_poll_ms = 10,
    .upload_poll_ms = 100,
    .progress_factor = 0.55,
    .finish_max = 63,
    .begin_caption = "Begin upload",
    .stop_caption = "Stop upload",
    .upload_locked = {Control::ButtonConnect, Control::ComboBox_Port, Control::ButtonOpenHex},
};

}  // namespace flintwise
