// The DROPFILES block that another process may hand the window: checked against its own size
// before a byte of it is read as names, since any program on the desktop can send one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace flintwise::win {

// The fixed part of a DROPFILES block: offset of the names, drop point, non-client flag, wide flag.
inline constexpr std::size_t drop_header_size = 20;

struct DropNames {
    bool wide = false;
    std::vector<std::string> ansi;      // of a narrow block: the names in the sender's code page
    std::vector<std::u16string> utf16;  // of a wide block
};

// The names of a block of `size` bytes, or nothing unless every field holds: the header is
// whole, the names begin after it and inside the block, the wide flag is 0 or 1, a wide block
// has an even size and even offset, and the list ends with an empty name inside the block. A
// block that lists no names is valid and gives an empty list.
std::optional<DropNames> read_drop_block(const void* block, std::size_t size);

}  // namespace flintwise::win
