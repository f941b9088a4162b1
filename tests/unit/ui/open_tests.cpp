// Opening a HEX file: browsing in both programs, dropping files onto the Windows window, and
// the status text.
#include "ui_fixtures.h"

#include "ui/event_dispatch.h"

namespace flintwise::testing {
namespace {

using ::testing::ElementsAre;

// HEX text whose loaded image is 12 34, as the expected images below show.
const std::string good_hex = hex_text({0x12, 0x34});
using Kind = FileKind;

// One browse case: the dialog's pick, the file kind to create, and the expected events, status and
// image.
struct BrowseCase {
    const char* name;
    bool linux_program;
    const char* file;  // nullptr: the dialog is cancelled
    Kind kind;
    // Events with {} for the path; "status" is the panel afterwards ({} the path, "-" unchanged).
    std::vector<std::string> events;
    const char* status;
    std::vector<std::uint8_t> image;
};

// Replaces every "{}" with the path, searching from the start each time.
std::string fill(std::string text, const std::string& path) {
    for (auto at = text.find("{}"); at != std::string::npos; at = text.find("{}"))
        text.replace(at, 2, path);
    return text;
}

// Takes the name as given in the row, not the full path, so the expected warning names only the
// file.
const std::string crc_warning_for(const std::string& file) {
    return "warning: CRC check failed. Invalid CRC at line 0 in file '" + file +
           "'.\r\nNo data will be loaded.";
}

// Windows accepts .hex in any case, even a name that is only ".hex". Another or cut extension, no
// extension, a missing file or a folder gives "File not found" and keeps the earlier image and
// status. A loader error logs only the error yet still sets the status. Linux shows the bare path
// without ": " and words its integer error differently.
TEST(Browse, Table) {
    const BrowseCase cases[] = {
        {"cancelled", false, nullptr, Kind::good, {}, "-", {0xAA}},
        {"upper-case extension", false, "prog.HEX", Kind::good, {"history: Opened: {}"}, ": {}", {0x12, 0x34}},
        {"mixed-case extension", false, "prog.Hex", Kind::good, {"history: Opened: {}"}, ": {}", {0x12, 0x34}},
        {"a name that is only the extension", false, ".hex", Kind::good, {"history: Opened: {}"}, ": {}", {0x12, 0x34}},
        {"another extension", false, "prog.hex.txt", Kind::good, {"history: File not found: {}"}, "-", {0xAA}},
        {"a cut extension", false, "prog.he", Kind::good, {"history: File not found: {}"}, "-", {0xAA}},
        {"no extension", false, "prog", Kind::good, {"history: File not found: {}"}, "-", {0xAA}},
        {"missing file", false, "gone.hex", Kind::missing, {"history: File not found: {}"}, "-", {0xAA}},
        {"folder", false, "x.hex", Kind::folder, {"history: File not found: {}"}, "-", {0xAA}},
        {"checksum failure: warning, then the line", false, "bad.hex", Kind::bad_checksum,
         {"WARN", "history: Opened: {}"}, ": {}", {}},
        {"loader error: no line", false, "bad.hex", Kind::bad_digit,
         {"error: '$3G' is not a valid integer value"}, ": {}", {}},
        {"linux: the bare path", true, "prog.hex", Kind::good, {"history: Opened: {}"}, "{}", {0x12, 0x34}},
        {"linux: checksum failure", true, "bad.hex", Kind::bad_checksum,
         {"WARN", "history: Opened: {}"}, "{}", {}},
        {"linux: loader error", true, "bad.hex", Kind::bad_digit,
         {"error: \"$3G\" is an invalid integer"}, "{}", {}},
        {"linux: another extension", true, "prog.txt", Kind::good, {"history: File not found: {}"}, "-", {0xAA}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowRig f;
        f.make(c.linux_program);
        f.fake->status_bar_width = 10000;
        f.fake->family_index = 0;
        // An earlier file, so that what stays unchanged can be seen.
        f.open_image({0xAA}, "earlier.hex");
        const std::string status_before = f.fake->status_text;
        // Clears what opening the earlier file recorded, so only this browse's events are
        // compared.
        f.clear_records();

        std::string path;
        if (c.file) {
            path = make_file(f.files, c.file, c.kind, good_hex);
            // Each queued result is used by one dialog; nullopt stands for Cancel.
            f.fake->open_dialog_results.push_back(path);
        } else {
            f.fake->open_dialog_results.push_back(std::nullopt);
        }
        dispatch_event(*f.fake, [&f] { f.window->ButtonOpenHexClick(); });

        std::vector<std::string> events;
        // "WARN" becomes the CRC warning for the row's name; other entries get the path filled in.
        for (const auto& e : c.events) events.push_back(e == "WARN" ? crc_warning_for(c.file) : fill(e, path));
        EXPECT_EQ(f.fake->events, events);
        EXPECT_EQ(f.fake->status_text, std::string(c.status) == "-" ? status_before : fill(c.status, path));
        EXPECT_EQ(f.window->Image(), c.image);
        if (c.file) {
            EXPECT_EQ(f.fake->open_dialog_file_name, path);  // kept, also when refused
        }
    }
}

// One drop case: files in drop order, expected events, which file loaded, how many names were
// read, and the final image.
struct DropCase {
    const char* name;
    std::vector<std::pair<const char*, Kind>> files;  // in the drop's order
    std::vector<std::string> events;  // {0}, {1}, ... the dropped paths
    int loaded;                       // index of the file that passed, -1 none
    unsigned names_queried;
    std::vector<std::uint8_t> image;
};

// Only the first name with a .hex extension is tried, and names after it are not read, so the
// first row reads 2 of 3. Folders and missing files are skipped silently, and the drop is always
// finished. Unlike browsing, the Opened line comes before the checksum warning.
TEST(Drop, Table) {
    const DropCase cases[] = {
        {"first suitable name only", {{"a.txt", Kind::good}, {"b.hex", Kind::good}, {"c.hex", Kind::good}},
         {"history: Opened: {1}"}, 1, 2, {0x12, 0x34}},
        {"only other extensions and a folder", {{"a.txt", Kind::good}, {"x.hex", Kind::folder}, {"m.hex", Kind::missing}},
         {}, -1, 3, {0xAA}},
        {"an empty drop", {}, {}, -1, 0, {0xAA}},
        {"checksum failure: the line comes first", {{"bad.HEX", Kind::bad_checksum}},
         {"history: Opened: {0}", "WARN"}, 0, 1, {}},
        {"loader error: the line, the error, the drop finished", {{"bad.hex", Kind::bad_digit}},
         {"history: Opened: {0}", "error: '$3G' is not a valid integer value"}, 0, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowRig f;
        f.make(false);
        f.fake->status_bar_width = 10000;
        f.fake->family_index = 0;
        f.open_image({0xAA}, "earlier.hex");
        const std::string status_before = f.fake->status_text;
        f.clear_records();
        std::vector<std::string> paths;
        for (const auto& [name, kind] : c.files) paths.push_back(make_file(f.files, name, kind, good_hex));
        // Drop handle 42 yields these paths; the test expects it to be finished exactly once.
        f.fake->drops[42] = paths;
        dispatch_event(*f.fake, [&f] { f.tessel->WMDropFiles(42); });

        std::vector<std::string> events;
        for (auto e : c.events) {
            if (e == "WARN") {
                e = crc_warning_for(c.files[static_cast<std::size_t>(c.loaded)].first);
            } else if (auto at = e.find("{"); at != std::string::npos) {
                // "{n}" becomes path n. Only one digit is read, and any text after the placeholder
                // is dropped.
                e = e.substr(0, at) + paths[static_cast<std::size_t>(e[at + 1] - '0')];
            }
            events.push_back(e);
        }
        EXPECT_EQ(f.fake->events, events);
        EXPECT_THAT(f.fake->drops_finished, ElementsAre(42u));
        EXPECT_EQ(f.fake->drop_names_queried.size(), c.names_queried);
        EXPECT_EQ(f.fake->status_text,
                  c.loaded < 0 ? status_before : ": " + paths[static_cast<std::size_t>(c.loaded)]);
        EXPECT_EQ(f.window->Image(), c.image);
    }
}

// A drop during an upload is finished without reading its names. The history notes it was ignored,
// and the status and image stay as they were, so the upload still sends the earlier image.
TEST(Drop, DuringAnUploadIsFinishedAndIgnored) {
    WindowRig f;
    f.make(false);
    f.fake->family_index = 0;
    const std::string path = f.open_image({0x01, 0x02, 0x03, 0x04});
    const std::string other = f.files.write("other.hex", good_hex);
    f.connect();
    f.fake->drops[9] = {other};
    // On the first poll of request 2 the next event processing delivers drop 9, inside the running
    // upload.
    f.firmware.on_poll = [&f](long request, long poll) {
        if (request == 2 && poll == 1) f.fake->at_next_process([&f] { f.tessel->WMDropFiles(9); });
    };
    const std::string status = f.fake->status_text;
    f.clear_records();
    f.window->ButtonStartBootloaderClick();
    EXPECT_THAT(f.fake->history, ElementsAre("Uploading...", "Upload running: dropped file ignored.",
                                             "Finishing...", "Completed successfully.", "Disconnected."));
    EXPECT_THAT(f.fake->drops_finished, ElementsAre(9u));
    EXPECT_TRUE(f.fake->drop_names_queried.empty());
    EXPECT_EQ(f.fake->status_text, status);
    EXPECT_EQ(f.window->Image(), (std::vector<std::uint8_t>{0x01, 0x02, 0x03, 0x04}));
    // After the first written byte come the four image bytes, proving the dropped file did not
    // replace the image mid-upload.
    const auto sent = f.written();
    EXPECT_EQ(std::vector<std::uint8_t>(sent.begin() + 1, sent.begin() + 5),
              (std::vector<std::uint8_t>{0x01, 0x02, 0x03, 0x04}));
}

TEST(StatusText, LimitIsTheBarLessTheWidthOfW) {
    FakeWindow fake(7);
    FakeSerialPort port;
    FakePortList ports;
    FakeSetupDialog setup;
    TTessel win(fake, port, ports, setup);
    const std::string path = "C:\\dir\\f.hex";
    // The fake measures 7 pixels per character: ": C:\dir\f.hex" is 14 characters, so 98 pixels.
    const int text_width = static_cast<int>((": " + path).size()) * 7;
    struct Case {
        int bar_width;
        const char* shown;
    };
    // With the limit at the bar width less 7, a bar of 105 leaves 98 and the text fits. A bar of
    // 104 leaves 97, so "C:" is cut to "...\dir\f.hex" (91 pixels). A bar of 20 leaves 13, where
    // not even "...\f.hex" fits, so the name alone is shown although it is wider.
    const Case cases[] = {
        {text_width + 7, ": C:\\dir\\f.hex"},  // fits the limit exactly
        {text_width + 6, "...\\dir\\f.hex"},   // one pixel short: the first folder goes
        {20, "f.hex"},                          // not even "...\" and the name: the name alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bar_width);
        fake.status_bar_width = c.bar_width;
        win.SetFileStatusText(path);
        EXPECT_EQ(fake.status_text, c.shown);
    }
}

}  // namespace
}  // namespace flintwise::testing
