// What differs between the Windows and the Linux program, as data for the shared handlers.
#pragma once

#include <array>
#include <cstdint>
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
    // Progress maximum while the image is sent: length x numerator / denominator, rounded half to
    // even. Kept as a fraction because 0.55 has no exact binary form and its halves must round
    // exactly (0.55 x 30 gives 16).
    std::int64_t progress_numerator = 35;
    std::int64_t progress_denominator = 10;
    int finish_max = 441;
    std::string begin_caption = "Begin uploading";
    std::string stop_caption = "Stop uploading";
    // The three controls an upload locks, in the order it unlocks them; the first is the connect
    // button, which the closing steps also relabel.
    std::array<Control, 3> upload_locked{Control::ButtonConnect, Control::ButtonSetupPort,
                                         Control::ButtonOpenHex};

    // Linux keeps a connected flag of its own; Windows asks the port whether it is open.
    bool own_connected_flag = false;
    // Linux picks Disconnect by the connect button's caption; Windows by the port being open.
    bool disconnect_by_caption = false;
    // Linux opens the port named in ComboBox_Port at the rate chosen in ComboBox_Baudrate;
    // Windows opens the window's stored port with its stored line settings.
    bool port_from_lists = false;
    // Windows clears both port buffers after opening (the Linux open discards them itself).
    bool purge_after_open = true;
    // Linux processes window events after every connect poll; on Windows the receive lamp does.
    bool connect_wait_processes_events = false;
    // Windows refuses to upload while the status panel still carries the no-file mark.
    bool refuse_without_file = true;
    // Windows reports in the task dialog; Linux in two message boxes.
    bool report_in_task_dialog = true;
    // Linux closes the port as the very last closing step of an upload; Windows first.
    bool close_port_last = false;
    // Windows writes ": " and the path shortened to the status bar; Linux the bare path.
    bool shortened_status_text = true;
};

extern const ProgramProfile windows_profile;
extern const ProgramProfile linux_profile;

// The text of status panel 0 until a Windows program has opened a file.
inline constexpr const char* no_files_opened_text = ": No files opened.";

}  // namespace flintwise
