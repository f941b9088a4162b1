// "Settings.ini" for the unit tests: what a read finds, and every write attempted.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/settings_file.h"

namespace flintwise::testing {

class FakeSettingsFile : public SettingsFile {
public:
    Contents contents;           // what Read gives (missing by default)
    bool read_throws = false;    // Read then breaks its contract and raises
    bool write_fails = false;    // Write then reports failure and keeps text as it was
    bool write_throws = false;   // Write then breaks its contract and raises
    std::string text;            // the file as a later run would read it
    std::vector<std::string> writes;  // every text Write was given, failed ones included
    std::vector<Encoding> write_encodings;  // the encoding of each of them
    int reads = 0;
    std::map<std::string, std::string> storable;  // paths the file holds in another form

    // A file that holds this text.
    void holds(const std::string& file_text, bool read_only = false,
               Encoding encoding = Encoding::ansi) {
        contents = Contents{State::read, file_text, read_only, encoding};
        text = file_text;
    }

    Contents Read() override {
        ++reads;
        if (read_throws) throw std::runtime_error("disk on fire");
        return contents;
    }
    bool Write(const std::string& new_text, Encoding encoding) override {
        writes.push_back(new_text);
        write_encodings.push_back(encoding);
        if (write_throws) throw std::runtime_error("disk on fire");
        if (write_fails) return false;
        text = new_text;
        return true;
    }
    // A UTF-8 file holds every path as it is.
    std::string StorablePath(const std::string& path, Encoding encoding) override {
        if (encoding == Encoding::utf8) return path;
        const auto it = storable.find(path);
        return it == storable.end() ? path : it->second;
    }
};

}  // namespace flintwise::testing
