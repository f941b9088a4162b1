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
// The placement keys that the save treats apart from the others.
constexpr const char* show_cmd_key = "ShowCmd";
constexpr const char* pixels_per_inch_key = "PixelsPerInch";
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

// The two class-valued properties of the line settings, bound to the settings given.
Property parity_property(ParitySettings& parity) {
    return {parity_section,
            {field("Bits", parity.bits), field("Check", parity.check),
             field("Replace", parity.replace), field("ReplaceChar", parity.replace_char)},
            true};
}

Property flow_property(FlowControlSettings& flow) {
    return {flow_section,
            {field<FlowControlKind>(
                 "FlowControl", [&flow] { return flow_control_kind(flow); },
                 [&flow](FlowControlKind k) { apply_flow_control_kind(flow, k); }),
             field("OutCTSFlow", flow.out_cts_flow), field("OutDSRFlow", flow.out_dsr_flow),
             field("ControlDTR", flow.control_dtr), field("ControlRTS", flow.control_rts),
             field("XonXoffOut", flow.xon_xoff_out), field("XonXoffIn", flow.xon_xoff_in),
             field("DSRSensitivity", flow.dsr_sensitivity),
             field("TxContinueOnXoff", flow.tx_continue_on_xoff),
             field("XonChar", flow.xon_char), field("XoffChar", flow.xoff_char)},
            true};
}

std::vector<Property> stored_properties(TTessel& w, WindowOps& ops) {
    LineSettings& line = w.ComPortSettings();
    auto simple = [](Field f) { return Property{main_section, {std::move(f)}, false}; };
    return {
        simple(field<std::string>(
            "ComPort1_Port", [&w] { return w.ComPortName(); },
            [&w](std::string v) { w.SetComPortName(v); })),
        simple(field("ComPort1_BaudRate", line.baud_rate)),
        simple(field("ComPort1_DataBits", line.data_bits)),
        simple(field("ComPort1_StopBits", line.stop_bits)),
        parity_property(line.parity),
        flow_property(line.flow),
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

// Applies what the file holds for one property. A class-valued one is read only when its
// section holds a key, field by field in the file's order, so a group field sets its fields
// first only when it comes first.
void apply_stored(const IniFile& ini, const Property& property) {
    if (!property.class_valued) {
        const Field& f = property.fields.front();
        if (auto v = ini.Get(property.section, f.key)) f.read(*v);
        return;
    }
    for (const auto& [key, value] : ini.Keys(property.section)) {
        for (const Field& f : property.fields) {
            if (equal_ignoring_ascii_case(f.key, key)) f.read(value);
        }
    }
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
            encoding_ = contents.encoding;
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
        snapshot_ = TakeSnapshot();
        throw;
    }
    snapshot_ = TakeSnapshot();
}

void FormStorage::FirstShowEnded() {
    if (restored_ && !saved_) snapshot_ = TakeSnapshot();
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
        if (required_integer(ini_, pixels_per_inch_key, screen_ppi) == screen_ppi)
            placement_.SetPlacement(p);
    }
    reached_ = Reached::position;

    const int show_cmd = required_integer(ini_, show_cmd_key, 0);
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
    for (const Property& property : stored_properties(window_, ops_)) apply_stored(ini_, property);
}

bool FormStorage::OlderLayout() const {
    const std::optional<std::string> v = ini_.Get(main_section, "FormVersion");
    const std::optional<int> version = v ? decimal(*v) : std::nullopt;
    return version && *version < form_version;
}

void FormStorage::Save() {
    if (saved_) return;
    saved_ = true;
    if (!writable_) return;
    const std::vector<Value> values = Values();
    const std::vector<std::optional<std::string>> texts = SavedTexts(values);
    ini_.Set(main_section, "FormVersion", std::to_string(form_version));
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!texts[i]) continue;
        const Value& v = values[i];
        ini_.Set(v.section, v.key, v.path ? file_.StorablePath(*texts[i], encoding_) : *texts[i]);
    }
}

std::vector<FormStorage::Value> FormStorage::Values() const {
    const WindowPlacement p = placement_.GetPlacement();
    const std::string screen = screen_suffix(placement_);
    const std::string min_max = position_text(p.min_x, p.min_y, p.max_x, p.max_y);
    const std::string normal = position_text(p.left, p.top, p.right, p.bottom);
    auto position = [&](const std::string& name, bool with_screen, const std::string& text) {
        Value v{main_section, with_screen ? name + screen : name, text, Reached::position};
        v.position = true;
        v.sibling = with_screen ? name : name + screen;
        return v;
    };
    auto integer = [](Value v) {
        v.integer = true;
        return v;
    };
    std::vector<Value> values{
        integer({main_section, show_cmd_key, std::to_string(p.show_cmd), Reached::show_state}),
        {main_section, "Flags", std::to_string(p.flags), Reached::position},
        integer({main_section, pixels_per_inch_key, std::to_string(placement_.PixelsPerInch()),
                 Reached::position}),
        position("MinMaxPos", true, min_max),
        position("MinMaxPos", false, min_max),
        position("NormPos", true, normal),
        position("NormPos", false, normal),
    };
    for (const Property& property : stored_properties(window_, ops_)) {
        for (const Field& f : property.fields) {
            Value v{property.section, f.key, f.write(), Reached::everything};
            v.path = f.path;
            v.class_valued = property.class_valued;
            values.push_back(std::move(v));
        }
    }
    return values;
}

FormStorage::Snapshot FormStorage::TakeSnapshot() const {
    Snapshot snapshot{{}, window_.ComPortSettings()};
    for (const Value& v : Values()) snapshot.texts[v.section + '\n' + v.key] = v.text;
    return snapshot;
}

bool FormStorage::Changed(const Value& v) const {
    // Before any restore only the creation has run, which sets nothing the file keeps.
    if (!snapshot_) return false;
    const auto it = snapshot_->texts.find(v.section + '\n' + v.key);
    return it == snapshot_->texts.end() || it->second != v.text;
}

std::vector<std::optional<std::string>> FormStorage::SavedTexts(const std::vector<Value>& values) const {
    std::vector<std::optional<std::string>> texts;
    for (const Value& v : values) texts.emplace_back(v.text);
    // An older layout is not taken at all, so the run's values replace it whole.
    if (OlderLayout()) return texts;
    if (reached_ != Reached::everything) KeepWhatTheRestoreDidNotReach(values, texts);
    // Until the window appears it is hidden, whatever the restore asked of it: the stored show
    // state is the one that stands.
    if (!placement_.HasAppeared()) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (values[i].key != show_cmd_key) continue;
            const std::optional<std::string> stored = ini_.Get(values[i].section, values[i].key);
            if (stored && decimal(*stored)) texts[i] = std::nullopt;
        }
    }
    return texts;
}

void FormStorage::KeepWhatTheRestoreDidNotReach(const std::vector<Value>& values,
                                                std::vector<std::optional<std::string>>& texts) const {
    // A class-valued property changes as one (Change Settings sets its fields as a group).
    std::vector<std::string> changed_sections;
    for (const Value& v : values) {
        if (v.class_valued && Changed(v)) changed_sections.push_back(v.section);
    }
    // The position keys hold one place, which the next run takes only at the pixels per inch
    // stored with it: once the user has moved the window, the place and its pixels per inch
    // are this run's.
    bool place_changed = false;
    for (const Value& v : values) {
        if (v.position && Changed(v)) place_changed = true;
    }
    const std::vector<std::string> restored = RestoredTexts(values);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Value& v = values[i];
        if (reached_ >= v.applied_by) continue;
        if (place_changed && (v.position || v.key == pixels_per_inch_key)) continue;
        const std::optional<std::string> stored = ini_.Get(v.section, v.key);
        // A value that stopped the restore is replaced, or it would stop every later run's too.
        if (v.integer && stored && !stored->empty() && !decimal(*stored)) continue;
        const bool changed =
            v.class_valued ? std::find(changed_sections.begin(), changed_sections.end(),
                                       v.section) != changed_sections.end()
                           : Changed(v);
        if (!changed) {
            if (stored) {
                texts[i] = std::nullopt;  // the file's own text stays
                continue;
            }
            // Both forms of a position key hold one place, and a run reads the one of its
            // screen size first: one the file lacks takes the place its sibling holds.
            if (v.position) {
                if (const std::optional<std::string> place = ini_.Get(v.section, v.sibling)) {
                    texts[i] = place;
                    continue;
                }
            }
        }
        texts[i] = restored[i];
    }
}

std::vector<std::string> FormStorage::RestoredTexts(const std::vector<Value>& values) const {
    // Only the line settings' sections read one key into several fields; for every other key
    // a restore of a key the file lacks leaves the window's value.
    LineSettings line = snapshot_ ? snapshot_->line : window_.ComPortSettings();
    const std::vector<Property> sections{parity_property(line.parity), flow_property(line.flow)};
    for (const Property& property : sections) apply_stored(ini_, property);
    // The run's own changes on top, the group field first, as Change Settings sets them.
    auto value_of = [&values](const std::string& section, const std::string& key) {
        return std::find_if(values.begin(), values.end(), [&](const Value& v) {
            return v.section == section && v.key == key;
        });
    };
    for (const Property& property : sections) {
        for (const Field& f : property.fields) {
            const auto v = value_of(property.section, f.key);
            if (v != values.end() && Changed(*v)) f.read(v->text);
        }
    }
    std::vector<std::string> texts;
    for (const Value& v : values) texts.push_back(v.text);
    for (const Property& property : sections) {
        for (const Field& f : property.fields) {
            const auto v = value_of(property.section, f.key);
            if (v != values.end()) texts[static_cast<std::size_t>(v - values.begin())] = f.write();
        }
    }
    return texts;
}

void FormStorage::WriteFile() {
    if (!writable_ || written_) return;
    written_ = true;
    try {
        // A failed write has kept the old file; the run ends normally and says nothing.
        (void)file_.Write(ini_.Serialize(), encoding_);
    } catch (...) {
    }
}

}  // namespace flintwise
