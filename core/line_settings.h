// The serial line settings the Windows port carries, and their enumerations with names and texts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace flintwise {

enum class BaudRate : int {
    brCustom, br110, br300, br600, br1200, br2400, br4800, br9600, br14400, br19200,
    br38400, br56000, br57600, br115200, br128000, br256000
};
enum class DataBits : int { dbFive, dbSix, dbSeven, dbEight };
enum class StopBits : int { sbOneStopBit, sbOne5StopBits, sbTwoStopBits };
enum class ParityBits : int { prNone, prOdd, prEven, prMark, prSpace };
enum class FlowControlKind : int { fcHardware, fcSoftware, fcNone, fcCustom };
enum class DtrControl : int { dtrDisable, dtrEnable, dtrHandshake };
enum class RtsControl : int { rtsDisable, rtsEnable, rtsHandshake, rtsToggle };

struct ParitySettings {
    ParityBits bits = ParityBits::prNone;
    bool check = false;
    bool replace = false;
    std::uint8_t replace_char = 0;
};

struct FlowControlSettings {
    bool out_cts_flow = false;
    bool out_dsr_flow = false;
    DtrControl control_dtr = DtrControl::dtrDisable;
    RtsControl control_rts = RtsControl::rtsDisable;
    bool xon_xoff_out = true;
    bool xon_xoff_in = true;
    bool dsr_sensitivity = false;
    bool tx_continue_on_xoff = false;
    std::uint8_t xon_char = 17;
    std::uint8_t xoff_char = 19;
};

// What the serial port opens with. The defaults are the Windows window design's values; the
// Linux program's plain rates travel as brCustom with custom_baud.
struct LineSettings {
    BaudRate baud_rate = BaudRate::br9600;
    int custom_baud = 0;  // the bits per second used when baud_rate is brCustom
    DataBits data_bits = DataBits::dbEight;
    StopBits stop_bits = StopBits::sbOneStopBit;
    ParitySettings parity;
    FlowControlSettings flow;
    int input_buffer = 2048;
    int output_buffer = 2048;
    int write_total_multiplier_ms = 100;
    int write_total_constant_ms = 1000;
};

// Bits per second of a rate (custom_baud for brCustom).
int baud_value(const LineSettings& s);
// "115200" for br115200, "Custom" for brCustom.
std::string baud_rate_text(BaudRate r);

// The line settings the Linux program connects with: the given rate, 8N1, no flow control, DTR
// and RTS raised.
LineSettings linux_line_settings(int bits_per_second);

// Names as stored in the settings file, and parsing them back without regard to case.
std::string_view enum_name(BaudRate v);
std::string_view enum_name(DataBits v);
std::string_view enum_name(StopBits v);
std::string_view enum_name(ParityBits v);
std::string_view enum_name(FlowControlKind v);
std::string_view enum_name(DtrControl v);
std::string_view enum_name(RtsControl v);

// The flow-control group that the fields make up.
FlowControlKind flow_control_kind(const FlowControlSettings& f);
// Sets the fields of a group; fcCustom changes nothing.
void apply_flow_control_kind(FlowControlSettings& f, FlowControlKind k);

}  // namespace flintwise
