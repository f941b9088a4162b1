// The Intel HEX loader: the whole-file checksum pass, then the record pass into the flash image.
#include "core/intel_hex_loader.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <new>
#include <optional>
#include <system_error>

#include "core/file_name.h"
#include "core/regular_file.h"

namespace flintwise {

namespace {

constexpr std::array<std::int8_t, 256> make_hex_table() {
    std::array<std::int8_t, 256> t{};
    for (auto& v : t) v = -1;
    for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) t[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c) t[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'a' + 10);
    return t;
}
constexpr auto hex_table = make_hex_table();

[[noreturn]] void raise_conversion_error(std::string_view field, ConversionErrorStyle style) {
    // The text the user sees is the integer parser's, with the "$" hex prefix it was given.
    std::string shown = "$";
    shown.append(field);
    if (style == ConversionErrorStyle::windows_program)
        throw ConversionError("'" + shown + "' is not a valid integer value");
    throw ConversionError("\"" + shown + "\" is an invalid integer");
}

// The field at 1-based positions first..first+width-1, as far as the line reaches.
std::uint32_t field_value(std::string_view line, std::size_t first, std::size_t width,
                          ConversionErrorStyle style) {
    const std::size_t begin = first - 1;
    const std::string_view field =
        begin < line.size() ? line.substr(begin, width) : std::string_view{};
    if (field.empty()) raise_conversion_error(field, style);
    std::uint32_t value = 0;
    for (char c : field) {
        const int digit = hex_table[static_cast<unsigned char>(c)];
        if (digit < 0) raise_conversion_error(field, style);
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

// A two-character field; the common case of two digits within the line stays inline.
inline std::uint32_t pair_value(std::string_view line, std::size_t first,
                                ConversionErrorStyle style) {
    if (first < line.size()) {
        const int hi = hex_table[static_cast<unsigned char>(line[first - 1])];
        const int lo = hex_table[static_cast<unsigned char>(line[first])];
        if ((hi | lo) >= 0) return static_cast<std::uint32_t>(hi * 16 + lo);
    }
    return field_value(line, first, 2, style);
}

// The first address a family does not accept, when it has one.
std::optional<std::uint32_t> family_limit(int family_index) {
    switch (family_index) {
        case 0: return 16398;      // 0x400E
        case 1: return 0x300000;
        case 3: return 0x7FF000;
        default: return std::nullopt;
    }
}

constexpr std::uint64_t image_capacity = 0x7FFFFFFF;

std::string checksum_warning(std::size_t line_index, const std::string& file_name) {
    return "CRC check failed. Invalid CRC at line " + std::to_string(line_index) + " in file '" +
           std::string(file_name_part(file_name)) + "'." + "\r\n" + "No data will be loaded.";
}

// True when every line's byte pairs after its first character sum to 0 modulo 256; otherwise
// warns naming the first line that does not.
bool checksum_pass(std::string_view text, const std::string& file_name, ConversionErrorStyle style,
                   const std::function<void(const std::string&)>& warn) {
    LineCursor lines(text);
    std::string_view line;
    for (std::size_t i = 0; lines.next(line); ++i) {
        const std::size_t pairs = line.size() / 2;
        std::uint32_t sum = 0;
        // On a line of even length the last "pair" is its single last character.
        for (std::size_t k = 0; k < pairs; ++k) sum += pair_value(line, 2 + 2 * k, style);
        if (sum % 256 != 0) {
            if (warn) warn(checksum_warning(i, file_name));
            return false;
        }
    }
    return true;
}

void record_pass(std::string_view text, int family_index, LoadTarget target,
                 ConversionErrorStyle style) {
    const auto limit = family_limit(family_index);
    std::uint32_t upper_address = 0;  // from the last type-2 or type-4 record
    LineCursor lines(text);
    std::string_view line;
    for (std::size_t i = 0; lines.next(line); ++i) {
        if (line.empty()) continue;
        const std::uint32_t type = field_value(line, 8, 2, style);
        if (type == 2) upper_address = field_value(line, 10, 4, style) * 16;
        if (type == 4) upper_address = field_value(line, 10, 4, style) << 16;
        const std::uint32_t count = field_value(line, 2, 2, style);
        const std::uint32_t address = field_value(line, 4, 4, style);
        const std::uint64_t start = std::uint64_t{upper_address} + address;
        if (type != 0) continue;
        if (limit && start >= *limit) continue;
        const std::uint64_t end = start + count;
        if (end > image_capacity) {
            throw LoadError("Record at line " + std::to_string(i) +
                            " lies beyond the 2 GB the flash image can hold.");
        }
        if (end > static_cast<std::uint64_t>(target.highest_end))
            target.highest_end = static_cast<std::int32_t>(end);
        extend_flash_image(target.image, target.highest_end, family_index);
        std::uint8_t* const out = target.image.data() + start;
        for (std::uint32_t k = 0; k < count; ++k)
            out[k] = static_cast<std::uint8_t>(pair_value(line, 10 + 2 * std::size_t{k}, style));
    }
}

void reset(LoadTarget target) {
    target.highest_end = 0;
    FlashImage().swap(target.image);  // release the earlier image's memory too
}

void load_after_reset(std::string_view text, const std::string& file_name, int family_index,
                      LoadTarget target, ConversionErrorStyle style,
                      const std::function<void(const std::string&)>& warn) {
    // Both passes walk the text itself: no table of lines, whose size would follow their count.
    if (!checksum_pass(text, file_name, style, warn)) return;
    // Every data byte takes two characters of the text, so an image without gaps fits in half its
    // size: room set aside (not yet touched, so not yet resident) spares the growth that would
    // hold the old and the new image at once. Only an aid: without it the image still grows.
    try {
        target.image.reserve(std::min<std::size_t>(text.size() / 2, image_capacity));
    } catch (const std::bad_alloc&) {
    }
    record_pass(text, family_index, target, style);
    if (family_index == 3) remove_every_fourth_byte(target.image);
}

}  // namespace

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    LineCursor cursor(text);
    std::string_view line;
    while (cursor.next(line)) lines.push_back(line);
    return lines;
}

void load_intel_hex_text(std::string_view text, const std::string& file_name, int family_index,
                         LoadTarget target, ConversionErrorStyle style,
                         const std::function<void(const std::string&)>& warn) {
    reset(target);
    load_after_reset(text, file_name, family_index, target, style, warn);
}

void load_intel_hex_file(const std::string& path, int family_index, LoadTarget target,
                         ConversionErrorStyle style,
                         const std::function<void(const std::string&)>& warn) {
    namespace fs = std::filesystem;
    const auto name = path_from_utf8(path);
    if (path.empty() || !name) return;
    std::error_code ec;
    const fs::file_status status = fs::status(*name, ec);
    if (ec || !fs::exists(status) || fs::is_directory(status)) return;

    reset(target);
    // A device is not even opened: opening a terminal can raise its modem lines.
    if (!fs::is_regular_file(status))
        throw LoadError("Cannot read file '" + path + "': Not a regular file");
    // The file is looked at again once open: it may have been replaced since.
    const std::string text = read_regular_file(path);
    load_after_reset(text, path, family_index, target, style, warn);
}

}  // namespace flintwise
