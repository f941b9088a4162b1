// What differs between the Windows and the Linux program, as data for the shared handlers.
#pragma once

#include <array>
#include <string>

#include "core/intel_hex_loader.h"
#include "ui/window_ops.h"

namespace flintwise {

struct ProgramProfile {
    bool windows = true;
    // Which conversion error text the loader raises.
    ConversionErrorStyle conversion_errors = ConversionErrorStyle::windows_program;
    // Poll time-outs in ms: 0 returns at once with what waits.
    int connect_poll_ms = 0;
    int upload_poll_ms = 0;
    // Progress maximum while the image is sent is length x factor, rounded half to even; the
    // finishing phase's maximum.
    double progress_factor = 3.5;
    int finish_max = 441;
    std::string begin_caption = "Begin uploading";
    std::string stop_caption = "Stop uploading";
    // The three controls an upload locks, in the order it unlocks them.
    std::array<Control, 3> upload_locked{Control::ButtonConnect, Control::ButtonSetupPort,
                                         Control::ButtonOpenHex};
};

extern const ProgramProfile windows_profile;
extern const ProgramProfile linux_profile;

}  // namespace flintwise
