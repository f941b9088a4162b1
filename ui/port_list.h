// The serial ports present, as the Windows program's serial component lists them.
#pragma once

#include <string>
#include <vector>

namespace flintwise {

class PortList {
public:
    virtual ~PortList() = default;
    // Names of the ports present ("COM3"), sorted as text without regard to letter case, so
    // that COM10 comes before COM2; empty when no port is present. Raises SerialError when the
    // system's list of ports cannot be read.
    virtual std::vector<std::string> EnumComPorts() = 0;
};

}  // namespace flintwise
