// Names, texts and flow-control groups of the serial line settings.
#include "core/line_settings.h"

namespace flintwise {

namespace {

// Indexed by BaudRate's underlying value, so it must keep the enum's order; slot 0 is brCustom,
// whose rate lives in custom_baud instead. For example, br115200 is 13, which gives 115200.
constexpr std::array<int, 16> baud_values{0,     110,   300,   600,   1200,   2400,
                                           4800,  9600,  14400, 19200, 38400,  56000,
                                           57600, 115200, 128000, 256000};

template <typename E, std::size_t N>
std::string_view name_of(E v, const std::array<std::string_view, N>& names) {
    // A value outside the enum's range converts to an index of N or more (a negative one wraps to
    // a huge size_t), so it yields an empty name rather than reading past the array.
    auto i = static_cast<std::size_t>(v);
    return i < N ? names[i] : std::string_view{};
}

}  // namespace

int baud_value(const LineSettings& s) {
    // custom_baud is returned as stored, with no range check, so it may be 0.
    if (s.baud_rate == BaudRate::brCustom) return s.custom_baud;
    auto i = static_cast<std::size_t>(s.baud_rate);
    // An unknown enum value gives 0 bits per second.
    return i < baud_values.size() ? baud_values[i] : 0;
}

std::string baud_rate_text(BaudRate r) {
    if (r == BaudRate::brCustom) return "Custom";
    auto i = static_cast<std::size_t>(r);
    // An unknown value gives an empty text.
    return i < baud_values.size() ? std::to_string(baud_values[i]) : std::string{};
}

LineSettings linux_line_settings(int bits_per_second) {
    // Starts from the defaults, so the buffer sizes and write timeouts keep LineSettings' values.
    LineSettings s;
    s.baud_rate = BaudRate::brCustom;
    s.custom_baud = bits_per_second;
    s.data_bits = DataBits::dbEight;
    s.stop_bits = StopBits::sbOneStopBit;
    s.parity = ParitySettings{};
    s.flow = FlowControlSettings{};
    // FlowControlSettings turns XON/XOFF on by default, so both directions are cleared here. With
    // RTS enabled, flow_control_kind reports these settings as fcCustom, not fcNone.
    s.flow.xon_xoff_in = false;
    s.flow.xon_xoff_out = false;
    s.flow.control_dtr = DtrControl::dtrEnable;
    s.flow.control_rts = RtsControl::rtsEnable;
    return s;
}

std::string_view enum_name(BaudRate v) {
    // Each names array follows its enum's declaration order, because name_of looks names up by
    // underlying value.
    static constexpr std::array<std::string_view, 16> names{
        "brCustom", "br110",   "br300",   "br600",   "br1200",   "br2400",   "br4800",  "br9600",
        "br14400",  "br19200", "br38400", "br56000", "br57600", "br115200", "br128000", "br256000"};
    return name_of(v, names);
}
std::string_view enum_name(DataBits v) {
    static constexpr std::array<std::string_view, 4> names{"dbFive", "dbSix", "dbSeven", "dbEight"};
    return name_of(v, names);
}
std::string_view enum_name(StopBits v) {
    static constexpr std::array<std::string_view, 3> names{"sbOneStopBit", "sbOne5StopBits",
                                                           "sbTwoStopBits"};
    return name_of(v, names);
}
std::string_view enum_name(ParityBits v) {
    static constexpr std::array<std::string_view, 5> names{"prNone", "prOdd", "prEven", "prMark",
                                                           "prSpace"};
    return name_of(v, names);
}
std::string_view enum_name(FlowControlKind v) {
    static constexpr std::array<std::string_view, 4> names{"fcHardware", "fcSoftware", "fcNone",
                                                           "fcCustom"};
    return name_of(v, names);
}
std::string_view enum_name(DtrControl v) {
    static constexpr std::array<std::string_view, 3> names{"dtrDisable", "dtrEnable",
                                                           "dtrHandshake"};
    return name_of(v, names);
}
std::string_view enum_name(RtsControl v) {
    static constexpr std::array<std::string_view, 4> names{"rtsDisable", "rtsEnable",
                                                           "rtsHandshake", "rtsToggle"};
    return name_of(v, names);
}

FlowControlKind flow_control_kind(const FlowControlSettings& f) {
    // A mixed pair (XON/XOFF on in only one direction) makes both xon and xoff false, so such
    // fields can only be fcCustom. DTR, DSR and the characters play no part. The default fields
    // (rtsDisable, no CTS, both XON/XOFF on) give fcSoftware.
    const bool xon = f.xon_xoff_in && f.xon_xoff_out;
    const bool xoff = !f.xon_xoff_in && !f.xon_xoff_out;
    if (f.control_rts == RtsControl::rtsHandshake && f.out_cts_flow && xoff)
        return FlowControlKind::fcHardware;
    if (f.control_rts == RtsControl::rtsDisable && !f.out_cts_flow && xon)
        return FlowControlKind::fcSoftware;
    if (f.control_rts == RtsControl::rtsDisable && !f.out_cts_flow && xoff)
        return FlowControlKind::fcNone;
    return FlowControlKind::fcCustom;
}

void apply_flow_control_kind(FlowControlSettings& f, FlowControlKind k) {
    // Writes exactly the fields flow_control_kind reads, so flow_control_kind(f) afterwards
    // returns k for each group but fcCustom.
    switch (k) {
        case FlowControlKind::fcHardware:
            f.control_rts = RtsControl::rtsHandshake;
            f.out_cts_flow = true;
            f.xon_xoff_in = f.xon_xoff_out = false;
            break;
        case FlowControlKind::fcSoftware:
            f.control_rts = RtsControl::rtsDisable;
            f.out_cts_flow = false;
            f.xon_xoff_in = f.xon_xoff_out = true;
            break;
        case FlowControlKind::fcNone:
            f.control_rts = RtsControl::rtsDisable;
            f.out_cts_flow = false;
            f.xon_xoff_in = f.xon_xoff_out = false;
            break;
        case FlowControlKind::fcCustom:
            // The fields are left as they are, whatever group they make up.
            break;
    }
}

}  // namespace flintwise
