// The port list of Flintwise.exe: the serial ports that Windows lists.
#pragma once

#include <string>
#include <vector>

#include "platform/win/serial/win32_serial_port.h"
#include "ui/port_list.h"

namespace flintwise {

class Win32PortList final : public PortList {
public:
    std::vector<std::string> EnumComPorts() override { return list_serial_ports(); }
};

}  // namespace flintwise
