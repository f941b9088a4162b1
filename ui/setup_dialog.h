// The modal port setup dialog of the Windows program, as Change Settings uses it.
#pragma once

#include <string>
#include <vector>

#include "core/line_settings.h"

namespace flintwise {

// The six choices of the dialog. The flow-control choice is the group as a whole; applying it
// to the port is the caller's (apply_flow_control_kind).
struct SetupChoice {
    std::string port;
    BaudRate baud_rate = BaudRate::br9600;
    DataBits data_bits = DataBits::dbEight;
    StopBits stop_bits = StopBits::sbOneStopBit;
    ParityBits parity = ParityBits::prNone;
    FlowControlKind flow_control = FlowControlKind::fcSoftware;
};

class SetupDialog {
public:
    virtual ~SetupDialog() = default;
    // Shows the dialog "Setup" modally, each list preset to the value in choice, the port list
    // offering ports (and choice.port, when it is not among them). Returns once it is closed:
    // true on "OK" with choice holding the six values picked; false on "Cancel" or a close
    // request of the dialog, choice untouched. Window events run while it is open.
    virtual bool Execute(SetupChoice& choice, const std::vector<std::string>& ports) = 0;
};

}  // namespace flintwise
