// A port list for the unit tests: the names it gives, or the failure it raises.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/port_list.h"
#include "ui/serial_port.h"

namespace flintwise::testing {

class FakePortList : public PortList {
public:
    std::vector<std::string> ports{"COM1"};
    std::optional<std::string> error;  // raised as SerialError when set
    int calls = 0;

    std::vector<std::string> EnumComPorts() override {
        ++calls;
        if (error) throw SerialError(*error);
        return ports;
    }
};

}  // namespace flintwise::testing
