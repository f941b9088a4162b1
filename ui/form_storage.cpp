// The Windows window's settings storage: the stored properties, their value rules and moments.
#include "ui/form_storage.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/ascii_case.h"

namespace flintwise {

namespace {

constexpr const char* main_section = "frmTessel";
constexpr const char* parity_section = "frmTessel\\ComPort1_Parity";
constexpr const char* flow_section = "frmTessel\\ComPort1_FlowControl";
constexpr int form_version = 0;
constexpr int lowest_family = -1;
constexpr int highest_family = 3;

// ---- values ------------------------------------------------------------------------------

// A decimal integer with an optional sign, nothing else; nullopt when the text is not one or
// does not fit an int.
std::optional<int> decimal(std::string_view s) {
    std::string_view digits = s;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    if (s.front() == '+') s.remove_prefix(1);
    int n = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return n;
}

bool one_of(std::string_view v, std::initializer_list<std::string_view> words) {
    for (std::string_view w : words) {
        if (equal_ignoring_ascii_case(v, w)) return true;
    }
    return false;
}

// The readings of one stored value; nullopt leaves the property as it was. An empty value is
// 0 for an enumeration, an integer and a character, unreadable for a boolean.
template <typename T>
std::optional<T> parse_value(const std::string& v) {
    if constexpr (std::is_same_v<T, std::string>) {
        return v;
    } else {
        if constexpr (std::is_same_v<T, bool>) {
            if (one_of(v, {"TRUE", "YES", "Y"})) return true;
            if (one_of(v, {"FALSE", "NO", "N"})) return false;
            // No word and no number: "XonXoffOut=" must not switch the design's TRUE off.
            if (v.empty()) return std::nullopt;
        } else if constexpr (std::is_enum_v<T>) {
            for (int i = 0; !enum_name(static_cast<T>(i)).empty(); ++i) {
                if (equal_ignoring_ascii_case(v, enum_name(static_cast<T>(i))))
                    return static_cast<T>(i);
            }
        }
        const std::optional<int> n = v.empty() ? 0 : decimal(v);
        if (!n) return std::nullopt;
        if constexpr (std::is_same_v<T, bool>) {
            return *n != 0;
        } else if constexpr (std::is_enum_v<T>) {
            // A number outside the list must never reach the port.
            if (*n < 0 || enum_name(static_cast<T>(*n)).empty()) return std::nullopt;
            return static_cast<T>(*n);
        } else if constexpr (std::is_same_v<T, std::uint8_t>) {
            if (*n < 0 || *n > 255) return std::nullopt;
            return static_cast<std::uint8_t>(*n);
        } else {
            static_assert(std::is_same_v<T, int>);
            return *n;
        }
    }
}

template <typename T>
std::string value_text(const T& v) {
    if constexpr (std::is_same_v<T, std::string>) {
        return v;
    } else if constexpr (std::is_same_v<T, bool>) {
        return v ? "TRUE" : "FALSE";
    } else if constexpr (std::is_enum_v<T>) {
        return std::string(enum_name(v));
    } else {
        return std::to_string(static_cast<int>(v));
    }
}

// ---- the stored properties ---------------------------------------------------------------

// One key: how its value is applied (only when readable) and what is written for it.
struct Field {
    std::string key;
    std::function<void(const std::string&)> read;
    std::function<std::string()> write;
    bool path = false;  // stored in the form the file can hold exactly
};

template <typename T>
Field field(std::string key, T& target) {
    return {std::move(key),
            [&target](const std::string& v) {
                if (auto x = parse_value<T>(v)) target = *x;
            },
            [&target] { return value_text(target); }};
}

template <typename T>
Field field(std::string key, std::function<T()> get, std::function<void(T)> set) {
    return {std::move(key),
            [set](const std::string& v) {
                if (auto x = parse_value<T>(v)) set(*x);
            },
            [get] { return value_text(get()); }};
}

// A path's key: a name the file cannot hold exactly must never come back as another file's.
Field path_field(Field f) {
    f.path = true;
    return f;
}

// A stored property: one key of the main section, or a class-valued one whose fields are the
// keys of a section of its own.
struct Property {
    std::string section;
    std::vector<Field> fields;
    bool class_valued = false;
};

std::vector<Property> stored_properties(TTessel& w, WindowOps& ops) {
    LineSettings& line = w.ComPortSettings();
    ParitySettings& parity = line.parity;
    FlowControlSettings& flow = line.flow;
    auto simple = [](Field f) { return Property{main_section, {std::move(f)}, false}; };
    return {
        simple(field<std::string>(
            "ComPort1_Port", [&w] { return w.ComPortName(); },
            [&w](std::string v) { w.SetComPortName(v); })),
        simple(field("ComPort1_BaudRate", line.baud_rate)),
        simple(field("ComPort1_DataBits", line.data_bits)),
        simple(field("ComPort1_StopBits", line.stop_bits)),
        Property{parity_section,
                 {field("Bits", parity.bits), field("Check", parity.check),
                  field("Replace", parity.replace), field("ReplaceChar", parity.replace_char)},
                 true},
        Property{flow_section,
                 {field<FlowControlKind>(
                      "FlowControl", [&flow] { return flow_control_kind(flow); },
                      [&flow](FlowControlKind k) { apply_flow_control_kind(flow, k); }),
                  field("OutCTSFlow", flow.out_cts_flow), field("OutDSRFlow", flow.out_dsr_flow),
                  field("ControlDTR", flow.control_dtr), field("ControlRTS", flow.control_rts),
                  field("XonXoffOut", flow.xon_xoff_out), field("XonXoffIn", flow.xon_xoff_in),
                  field("DSRSensitivity", flow.dsr_sensitivity),
                  field("TxContinueOnXoff", flow.tx_continue_on_xoff),
                  field("XonChar", flow.xon_char), field("XoffChar", flow.xoff_char)},
                 true},
        simple(field<int>(
            "RadioGroupPICFamily_ItemIndex", [&ops] { return ops.GetFamilyIndex(); },
            [&ops](int v) {
                ops.SetFamilyIndex(v < lowest_family    ? lowest_family
                                   : v > highest_family ? highest_family
                                                        : v);
            })),
        simple(field<bool>(
            "CheckBoxClose_Checked", [&ops] { return ops.IsChecked(Control::CheckBoxClose); },
            [&ops](bool v) { ops.SetChecked(Control::CheckBoxClose, v); })),
        simple(path_field(field<std::string>(
            "OpenDialog1_InitialDir", [&ops] { return ops.GetOpenDialogInitialDir(); },
            [&ops](std::string v) { ops.SetOpenDialogInitialDir(v); }))),
        simple(path_field(field<std::string>(
            "OpenDialog1_FileName", [&ops] { return ops.GetOpenDialogFileName(); },
            [&ops](std::string v) { ops.SetOpenDialogFileName(v); }))),
    };
}

// ---- placement ---------------------------------------------------------------------------

// The numbers of "a,b,c,d"; a piece that is not a number is nullopt, missing ones too.
std::vector<std::optional<int>> position_numbers(const std::string& v, std::size_t count) {
    std::vector<std::optional<int>> numbers;
    std::string_view rest = v;
    while (numbers.size() < count) {
        const auto comma = rest.find(',');
        std::string_view piece = rest.substr(0, comma);
        while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
        while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
        numbers.push_back(decimal(piece));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    numbers.resize(count);
    return numbers;
}

// One of the integers that end the restore when they are not integers; an empty value counts
// as a missing one.
int required_integer(const IniFile& ini, const char* key, int missing) {
    const std::optional<std::string> v = ini.Get(main_section, key);
    if (!v || v->empty()) return missing;
    if (const std::optional<int> n = decimal(*v)) return *n;
    throw std::runtime_error("'" + *v + "' is not a valid integer value");
}

// "(1920x1080)": the part of a position key that names the screen it was saved on.
std::string screen_suffix(const PlacementOps& placement) {
    std::string suffix = "(";
    suffix += std::to_string(placement.ScreenWidth());
    suffix += "x";
    suffix += std::to_string(placement.ScreenHeight());
    return suffix + ")";
}

// Puts an edge at start and its far edge at start + size, both within int: a stored place far
// out (2147483647) moves back rather than overflowing.
void place_span(int start, long long size, int& near_edge, int& far_edge) {
    const long long lowest = static_cast<long long>(INT_MIN) - std::min(size, 0LL);
    const long long highest = static_cast<long long>(INT_MAX) - std::max(size, 0LL);
    const long long placed = std::clamp(static_cast<long long>(start), lowest, highest);
    near_edge = static_cast<int>(placed);
    far_edge = static_cast<int>(placed + size);
}

std::string position_text(int a, int b, int c, int d) {
    return std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," +
           std::to_string(d);
}

}  // namespace

FormStorage::FormStorage(TTessel& window, WindowOps& ops, PlacementOps& placement,
                         SettingsFile& file)
    : window_(window), ops_(ops), placement_(placement), file_(file) {}

void FormStorage::ReadFile() {
    SettingsFile::Contents contents;
    try {
        contents = file_.Read();
    } catch (...) {
        contents.state = SettingsFile::State::unreadable;
    }
    switch (contents.state) {
        case SettingsFile::State::missing:
            ini_ = IniFile();
            writable_ = true;
            break;
        case SettingsFile::State::read:
            ini_ = IniFile::Parse(contents.text);
            writable_ = !contents.read_only;
            break;
        case SettingsFile::State::unreadable:
            // It may hold what the user wants back: start from the design and keep it whole.
            ini_ = IniFile();
            writable_ = false;
            break;
    }
}

void FormStorage::Restore() {
    if (restored_) return;
    restored_ = true;
    try {
        // An older layout: none of its values is taken, and the save writes the window's.
        if (required_integer(ini_, "FormVersion", 0) >= form_version) {
            RestorePlacement();
            RestoreProperties();
        }
        reached_ = Reached::everything;
    } catch (...) {
        restored_values_ = Snapshot();
        throw;
    }
    restored_values_ = Snapshot();
}

void FormStorage::RestorePlacement() {
    const std::string screen = screen_suffix(placement_);
    auto position = [&](const std::string& name) {
        std::optional<std::string> v = ini_.Get(main_section, name + screen);
        if (!v) v = ini_.Get(main_section, name);
        return v.value_or(std::string{});
    };
    const std::string min_max = position("MinMaxPos");
    const std::string normal = position("NormPos");

    WindowPlacement p = placement_.GetPlacement();
    if (!min_max.empty()) {
        const auto n = position_numbers(min_max, 4);
        p.min_x = n[0].value_or(0);
        p.min_y = n[1].value_or(0);
        p.max_x = n[2].value_or(0);
        p.max_y = n[3].value_or(0);
    }
    if (!normal.empty()) {
        // The border is fixed: only the place comes from the file, the size stays.
        const auto n = position_numbers(normal, 2);
        const long long width = static_cast<long long>(p.right) - p.left;
        const long long height = static_cast<long long>(p.bottom) - p.top;
        place_span(n[0].value_or(p.left), width, p.left, p.right);
        place_span(n[1].value_or(p.top), height, p.top, p.bottom);
    }
    if (!min_max.empty() || !normal.empty()) {
        const int screen_ppi = placement_.PixelsPerInch();
        // Positions saved at another pixels per inch would put the window in the wrong place.
        if (required_integer(ini_, "PixelsPerInch", screen_ppi) == screen_ppi)
            placement_.SetPlacement(p);
    }
    reached_ = Reached::position;

    const int show_cmd = required_integer(ini_, "ShowCmd", 0);
    reached_ = Reached::show_state;
    switch (show_cmd) {
        case 2:
        case 6:
        case 7: placement_.PostMinimizeApplication(); break;
        case 3: placement_.MaximizeWindow(); break;
        default: break;
    }
}

void FormStorage::RestoreProperties() {
    for (const Property& property : stored_properties(window_, ops_)) {
        if (!property.class_valued) {
            const Field& f = property.fields.front();
            if (auto v = ini_.Get(property.section, f.key)) f.read(*v);
            continue;
        }
        // Field by field in the file's order, so a group field sets its fields first only
        // when it comes first.
        for (const auto& [key, value] : ini_.Keys(property.section)) {
            for (const Field& f : property.fields) {
                if (equal_ignoring_ascii_case(f.key, key)) f.read(value);
            }
        }
    }
}

void FormStorage::Save() {
    if (saved_) return;
    saved_ = true;
    if (!writable_) return;
    ini_.Set(main_section, "FormVersion", std::to_string(form_version));
    for (const Value& v : Values()) {
        if (!KeepsStored(v)) ini_.Set(v.section, v.key, v.path ? file_.StorablePath(v.text) : v.text);
    }
}

std::vector<FormStorage::Value> FormStorage::Values() const {
    const WindowPlacement p = placement_.GetPlacement();
    const std::string screen = screen_suffix(placement_);
    const std::string min_max = position_text(p.min_x, p.min_y, p.max_x, p.max_y);
    const std::string normal = position_text(p.left, p.top, p.right, p.bottom);
    std::vector<Value> values{
        {main_section, "ShowCmd", std::to_string(p.show_cmd), Reached::show_state, true},
        {main_section, "Flags", std::to_string(p.flags), Reached::position},
        {main_section, "PixelsPerInch", std::to_string(placement_.PixelsPerInch()),
         Reached::position, true},
        {main_section, "MinMaxPos" + screen, min_max, Reached::position},
        {main_section, "MinMaxPos", min_max, Reached::position},
        {main_section, "NormPos" + screen, normal, Reached::position},
        {main_section, "NormPos", normal, Reached::position},
    };
    for (const Property& property : stored_properties(window_, ops_)) {
        for (const Field& f : property.fields)
            values.push_back({property.section, f.key, f.write(), Reached::everything, false, f.path});
    }
    return values;
}

std::map<std::string, std::string> FormStorage::Snapshot() const {
    std::map<std::string, std::string> texts;
    for (const Value& v : Values()) texts[v.section + '\n' + v.key] = v.text;
    return texts;
}

bool FormStorage::KeepsStored(const Value& v) const {
    if (reached_ >= v.applied_by) return false;
    const std::optional<std::string> stored = ini_.Get(v.section, v.key);
    if (!stored) return false;
    // A value that stopped the restore is replaced, or it would stop every later run's too.
    if (v.integer && !stored->empty() && !decimal(*stored)) return false;
    // Changed since the restore (the first show, Change Settings, the user): the run's own.
    if (restored_values_) {
        const auto it = restored_values_->find(v.section + '\n' + v.key);
        if (it == restored_values_->end() || it->second != v.text) return false;
    }
    return true;
}

void FormStorage::WriteFile() {
    if (!writable_) return;
    try {
        // A failed write has kept the old file; the run ends normally and says nothing.
        (void)file_.Write(ini_.Serialize());
    } catch (...) {
    }
}

}  // namespace flintwise
