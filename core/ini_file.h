// The in-memory copy of an INI file: read from text, changed key by key, written back whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace flintwise {

// Text is taken as bytes; section names and keys compare without regard to the case of A-Z.
//
// Reading: every line is trimmed of blanks (space and control characters) at both ends; empty
// lines and lines beginning with ";" are dropped; "[name]" opens a section (name trimmed); in a
// section a line holding "=" is a key (text before the first "=", trimmed) and its value (the
// rest, trimmed), and a line without "=" is kept as it is but names no key. Lines before the
// first section are dropped. Lines end at CR LF, LF or CR.
//
// Duplicates stay in the copy as they were, but only the last counts: when a section name
// occurs twice, reading and writing use its last occurrence; when a key occurs twice in a
// section, its last line.
//
// Writing: each section as "[name]", its lines in order, then one empty line; every line ends
// with CR LF. Sections keep the order of their first creation, keys the order of their first
// writing.
class IniFile {
public:
    // One key and the value that counts for it, in a section's file order.
    using Entry = std::pair<std::string, std::string>;

    IniFile() = default;
    static IniFile Parse(std::string_view text);

    // The value of a key; nullopt when the section or the key is missing.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    // Sets a key's value: an existing key keeps its place and its spelling, a new key goes to
    // the end of its section, a new section after the last one. CR and LF in the value become
    // blanks, so that a value never splits its line.
    void Set(std::string_view section, std::string_view key, std::string_view value);

    bool HasSection(std::string_view section) const;
    // The section's keys in file order, each once (at its first line) with the value that
    // counts; empty when the section is missing or holds no key.
    std::vector<Entry> Keys(std::string_view section) const;
    // Section names in file order, duplicates included.
    std::vector<std::string> Sections() const;

    // The whole copy as file text.
    std::string Serialize() const;

private:
    struct Line {
        std::string text;       // the key, or the whole line when it names no key
        std::string value;
        bool is_key = false;
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
    };

    const Section* FindSection(std::string_view name) const;
    Section* FindSection(std::string_view name);

    std::vector<Section> sections_;
};

}  // namespace flintwise
