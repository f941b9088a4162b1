// The in-memory copy of an INI file.
#include "core/ini_file.h"

#include <unordered_map>

#include "core/ascii_case.h"

namespace flintwise {

namespace {

// The byte is compared as unsigned, so bytes 0x80 and above (letters of ANSI or UTF-8 text) are
// never trimmed even where char is signed.
bool is_blank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// The next line of text and what follows its line break (CR LF, LF or CR).
std::string_view next_line(std::string_view& text) {
    // A CR not followed by LF ends a line alone: "a\r\rb" gives "a", "", "b". A break at the very
    // end leaves text empty, so no extra empty line follows.
    const auto end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) {
        const std::string_view line = text;
        text = {};
        return line;
    }
    const std::string_view line = text.substr(0, end);
    // The bounds test keeps a CR in the last position from reading past the text.
    const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    text.remove_prefix(end + (crlf ? 2 : 1));
    return line;
}

// Each break byte is replaced, not removed, so "a\r\nb" becomes "a  b" and keeps its length.
std::string one_line(std::string_view value) {
    std::string s(value);
    for (char& c : s) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return s;
}

// Hash and equality of names without regard to the case of A-Z.
struct FoldedHash {
    std::size_t operator()(std::string_view s) const {
        // The bytes are hashed after folding A-Z, so names that FoldedEqual calls equal hash
        // equally, as unordered_map requires.
        std::size_t h = 14695981039346656037ull;  // FNV-1a
        for (char c : s) h = (h ^ static_cast<unsigned char>(ascii_lower(c))) * 1099511628211ull;
        return h;
    }
};
struct FoldedEqual {
    bool operator()(std::string_view a, std::string_view b) const { return equal_ignoring_ascii_case(a, b); }
};

}  // namespace

IniFile IniFile::Parse(std::string_view text) {
    IniFile ini;
    // The pointer stays null until the first header, which is what drops the lines before it.
    Section* current = nullptr;
    while (!text.empty()) {
        const std::string_view line = trim(next_line(text));
        if (line.empty() || line.front() == ';') continue;
        // "[]" opens a section with an empty name. "[a]b" is no header and becomes a key line or a
        // plain line.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            ini.sections_.push_back(Section{std::string(trim(line.substr(1, line.size() - 2))), {}});
            // The pointer into sections_ stays valid because nothing else is pushed there before
            // the next header replaces it.
            current = &ini.sections_.back();
            continue;
        }
        if (current == nullptr) continue;
        // The cut is at the first "=", so the value may hold more: "a = b=c" gives key "a" and
        // value "b=c".
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) {
            current->lines.push_back(Line{std::string(line), {}, false});
        } else {
            current->lines.push_back(Line{std::string(trim(line.substr(0, eq))),
                                          std::string(trim(line.substr(eq + 1))), true});
        }
    }
    return ini;
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
    // The search runs from the back, so the last occurrence of a duplicated section name is the
    // one found.
    for (auto it = sections_.rbegin(); it != sections_.rend(); ++it) {
        if (equal_ignoring_ascii_case(it->name, name)) return &*it;
    }
    return nullptr;
}

IniFile::Section* IniFile::FindSection(std::string_view name) {
    // The const_cast is sound because this overload runs only on a non-const object.
    return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
    const Section* s = FindSection(section);
    if (s == nullptr) return std::nullopt;
    // The search runs backward so that the last line of a duplicated key is the one that counts.
    for (auto it = s->lines.rbegin(); it != s->lines.rend(); ++it) {
        if (it->is_key && equal_ignoring_ascii_case(it->text, key)) return it->value;
    }
    return std::nullopt;
}

void IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    Section* s = FindSection(section);
    if (s == nullptr) {
        // A new section's name is made one line as well, so a CR in it cannot split its header
        // when written.
        sections_.push_back(Section{one_line(section), {}});
        s = &sections_.back();
    }
    for (auto it = s->lines.rbegin(); it != s->lines.rend(); ++it) {
        if (it->is_key && equal_ignoring_ascii_case(it->text, key)) {
            it->value = one_line(value);
            return;
        }
    }
    s->lines.push_back(Line{one_line(key), one_line(value), true});
}

bool IniFile::HasSection(std::string_view section) const { return FindSection(section) != nullptr; }

std::vector<IniFile::Entry> IniFile::Keys(std::string_view section) const {
    std::vector<Entry> keys;
    const Section* s = FindSection(section);
    if (s == nullptr) return keys;
    // One pass with an index by folded name: a section of many keys, typed or pasted in by
    // hand, must cost time in proportion to its lines, not to their square.
    std::unordered_map<std::string_view, std::size_t, FoldedHash, FoldedEqual> index;
    index.reserve(s->lines.size());
    keys.reserve(s->lines.size());
    for (const Line& line : s->lines) {
        if (!line.is_key) continue;
        // try_emplace keeps the position of a key's first line. The views point into the section's
        // lines, which this const method leaves untouched.
        const auto [at, added] = index.try_emplace(line.text, keys.size());
        if (added)
            keys.emplace_back(line.text, line.value);
        else
            keys[at->second].second = line.value;  // the last line of a key counts
    }
    return keys;
}

std::vector<std::string> IniFile::Sections() const {
    std::vector<std::string> names;
    for (const Section& s : sections_) names.push_back(s.name);
    return names;
}

std::string IniFile::Serialize() const {
    std::string text;
    for (const Section& s : sections_) {
        // Every section is written, duplicates and plain lines included. Comments and blank lines
        // dropped by Parse do not come back.
        text += "[" + s.name + "]\r\n";
        for (const Line& line : s.lines) {
            text += line.text;
            if (line.is_key) text += "=" + line.value;
            text += "\r\n";
        }
        // Parse drops this empty line again, so a parse of written text gives the same sections
        // and lines.
        text += "\r\n";
    }
    return text;
}

}  // namespace flintwise
