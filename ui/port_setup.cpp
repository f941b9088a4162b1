// "Change Settings" of the Windows window (`TTessel::ButtonSetupPortClick`): the setup dialog,
// then the rate held at 115200, the only one the firmware speaks.
#include "ui/tessel.h"

namespace flintwise {

void TTessel::ButtonSetupPortClick() {
    HandlerScope scope(*this);
    if (Connected()) {
        ops_.AppendHistoryLine("Disconnect first.");
        return;
    }

    LineSettings& line = ComPortSettings();
    SetupChoice choice{ComPortName(),     line.baud_rate,  line.data_bits,
                       line.stop_bits,    line.parity.bits, flow_control_kind(line.flow)};
    const std::vector<std::string> present = ports_.EnumComPorts();
    if (setup_.Execute(choice, present)) {
        // All six at once; the flow choice sets its fields as a group ("Custom" none of them).
        SetComPortName(choice.port);
        line.baud_rate = choice.baud_rate;
        line.data_bits = choice.data_bits;
        line.stop_bits = choice.stop_bits;
        line.parity.bits = choice.parity;
        apply_flow_control_kind(line.flow, choice.flow_control);
    }

    // The labels and the rate test follow "Cancel" as well as "OK".
    ops_.SetCaption(Control::JvLabel6, ComPortName());
    ops_.SetCaption(Control::JvLabel7, baud_rate_text(line.baud_rate));
    if (line.baud_rate != BaudRate::br115200) {
        ops_.AppendHistoryLine("Invalid baud rate for Harrowgate firmware: " +
                               ops_.GetCaption(Control::JvLabel7) + ".");
        ops_.AppendHistoryLine("Baud rate set to: 115200.");
    }
    line.baud_rate = BaudRate::br115200;
    ops_.SetCaption(Control::JvLabel7, "115200");
    ops_.AppendHistoryLine("Setup: Port " + ComPortName() + ".");
}

}  // namespace flintwise
