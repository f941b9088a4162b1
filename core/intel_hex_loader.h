// The Intel HEX loader: a checksum pass that takes the whole file or nothing, then a record pass.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/flash_image.h"

namespace flintwise {

// A field that is not one or more hexadecimal digits. what() is the program's own text.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that exists but cannot be read, or a record beyond what the image can index.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ConversionErrorStyle {
    windows_program,  // '$1G' is not a valid integer value
    linux_program,    // "$1G" is an invalid integer
};

// Walks a text line by line, cutting at CR LF, CR and LF: a last line without a break counts, a
// break at the very end adds no empty line. It keeps only its place, so that a load costs no
// memory per line, however short the lines are.
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : text_(text) {}
    // The next line, without its break; false after the last one.
    bool next(std::string_view& line) {
        const std::size_t n = text_.size();
        if (pos_ >= n) return false;
        std::size_t end = pos_;
        while (end < n && text_[end] != '\r' && text_[end] != '\n') ++end;
        line = text_.substr(pos_, end - pos_);
        if (end + 1 < n && text_[end] == '\r' && text_[end + 1] == '\n') ++end;
        pos_ = end + 1;
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Every line of text at once, as LineCursor cuts them.
std::vector<std::string_view> split_lines(std::string_view text);

// The state a load changes, held by the window.
struct LoadTarget {
    FlashImage& image;
    std::int32_t& highest_end;
};

// Loads the file at path (UTF-8) into the image under the family index. Returns at once,
// changing nothing, when no file or only a folder is there. A checksum failure calls warn with
// the dialog text (its two lines joined by CR LF) and returns normally with the image empty.
// Raises ConversionError (a field that is not hexadecimal or lies beyond its line), LoadError (a
// file that cannot be read or is no regular file, such as a FIFO or a device, also one put in
// the file's place since it was looked at; or a record of an unlimited family beyond
// 0x7FFFFFFF, lines counted from 0 in its text as in the warning) or std::bad_alloc, leaving the
// image as far as the load had come. Type-2 records set the upper address to value x 16, type-4
// records to value x 65536. Its memory is the file's size, the image and a constant.
void load_intel_hex_file(const std::string& path, int family_index, LoadTarget target,
                         ConversionErrorStyle style,
                         const std::function<void(const std::string&)>& warn);

// The same over a text in memory; file_name is what the warning names.
void load_intel_hex_text(std::string_view text, const std::string& file_name, int family_index,
                         LoadTarget target, ConversionErrorStyle style,
                         const std::function<void(const std::string&)>& warn);

}  // namespace flintwise
