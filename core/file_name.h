// The parts of a path, with "\" and "/" both taken as separators.
#pragma once

#include <string_view>

namespace flintwise {

// The text after the last "\" or "/" of path; the whole path when it holds neither.
std::string_view file_name_part(std::string_view path);

// A remembered path as a file dialog is to start with it: the folder to open in, with its last
// separator (empty when the path names no folder), and the name for the dialog's name field.
// A file dialog takes a name holding "?" or "*" as a filter of its list, and no file can be
// named so (such a name comes from a settings file that could not hold the real one), so the
// name is then empty. A folder holding one names no folder that exists: both are empty then,
// for the name alone would point into whatever folder the dialog opens instead.
struct DialogPreset {
    std::string_view folder;
    std::string_view name;
};
DialogPreset dialog_preset(std::string_view path);

}  // namespace flintwise
