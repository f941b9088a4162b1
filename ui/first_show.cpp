// The first show of the Windows window (`TTessel::FormShow`): remembered file, run-time look,
// port check and the firmware's rate.
#include <array>
#include <functional>
#include <vector>

#include "core/ascii_case.h"
#include "core/hex_file_test.h"
#include "ui/tessel.h"

namespace flintwise {

namespace {

constexpr std::array<Control, 9> group_boxes{
    Control::AdvGroupBox1, Control::AdvGroupBox2, Control::AdvGroupBox3,
    Control::AdvGroupBox4, Control::AdvGroupBox5, Control::AdvGroupBox6,
    Control::AdvGroupBox7, Control::AdvGroupBox8, Control::AdvGroupBox9};

}  // namespace

void TTessel::FormShow() {
    HandlerScope scope(*this);
    // Declared after the scope, so it runs before the scope carries out a pending close.
    struct ShowEnd {
        const std::function<void()>& step;
        ~ShowEnd() {
            if (!step) return;
            try {
                step();
            } catch (...) {
                // The step only records; a failure there must not replace the show's own.
            }
        }
    } show_end{show_end_step_};

    // The line stands before the load, so it is in the log while a load warning shows and
    // also when the load fails; a loader error leaves the handler here.
    const std::string remembered = ops_.GetOpenDialogFileName();
    if (HexFileExists(remembered)) {
        SetFileStatusText(remembered);
        ops_.AppendHistoryLine("Opened: " + remembered);
        LoadIntelHexFile(remembered);
    }

    ops_.SetVisible(Control::AdvReflectionLabel1, false);
    for (Control box : group_boxes)
        ops_.SetGroupBoxLook(box, box == Control::AdvGroupBox2 ? terminal_box_colour
                                                                : group_box_colour);

    CheckComPort();  // a failed enumeration leaves the handler here

    ComPortSettings().baud_rate = BaudRate::br115200;
    ops_.SetCaption(Control::JvLabel6, ComPortName());
    ops_.SetCaption(Control::JvLabel7, baud_rate_text(ComPortSettings().baud_rate));
}

void TTessel::CheckComPort() {
    const std::vector<std::string> present = ports_.EnumComPorts();
    for (const std::string& name : present) {
        if (equal_ignoring_ascii_case(name, ComPortName())) return;  // kept in its own case
    }
    ops_.AppendHistoryLine("Unknown COM port: " + ComPortName() + ".");
    SetComPortName(present.empty() ? std::string{} : present.front());
    ops_.AppendHistoryLine("COM port set to: " + ComPortName() + ".");
}

}  // namespace flintwise
