// Tests of the POSIX serial port as a host of the firmware simulator, and of the simulator's modes.
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "tests/posix_serial/posix_serial_fixtures.h"
#include "tests/sim/sim_process.h"

namespace flintwise::test {
namespace {

constexpr auto sim_limit = std::chrono::seconds(60);

std::vector<std::uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t line_count(const std::string& path) {
    std::ifstream in(path);
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

class SimExchangeTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string record = dir.path() + "/record.bin";
    std::string timing = dir.path() + "/timing.txt";
    PosixSerialPort port;

    std::unique_ptr<sim::SimProcess> Start(std::vector<std::string> args) {
        return std::make_unique<sim::SimProcess>(HARROWGATE_SIM, args);
    }

    void Send(std::uint8_t b) { port.Write(&b, 1); }

    // The host side of the handshake: waits for "g", passing over nothing else, and answers "r".
    void Handshake() {
        std::string other;
        ASSERT_EQ(await_byte(port, "g", &other), std::optional<std::uint8_t>('g'));
        EXPECT_EQ(other, "");
        Send('r');
    }
};

struct UploadCase {
    const char* name;
    std::vector<std::uint8_t> image;
    std::string noise_before_answer;
};

class SimUploadTest : public SimExchangeTest, public ::testing::WithParamInterface<UploadCase> {};

// Answers every request by hand, as the upload does, checking the firmware asks y, x, y, ... by
// index: the record must then be the image and its pads, byte for byte.
TEST_P(SimUploadTest, RecordHoldsTheImageAndPadsInOrder) {
    const auto& c = GetParam();
    std::vector<std::uint8_t> expected = c.image;
    expected.insert(expected.end(), 63, 0xFF);
    auto sim = Start({"--expect", std::to_string(expected.size()), "--record", record, "--timing", timing,
                      "--idle-ms", "10000"});
    port.Open(sim->slave_path(), linux_line_settings(115200));
    std::string other;
    ASSERT_EQ(await_byte(port, "g", &other), std::optional<std::uint8_t>('g'));
    for (char n : c.noise_before_answer) Send(static_cast<std::uint8_t>(n));
    Send('r');
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const char wanted = i % 2 == 0 ? 'y' : 'x';
        std::string passed;
        const auto request = await_byte(port, "yx", &passed);
        ASSERT_TRUE(request) << "no request for byte " << i;
        ASSERT_EQ(static_cast<char>(*request), wanted) << "byte " << i;
        // Only "g"s sent before the answer arrived may still be queued.
        EXPECT_EQ(passed.find_first_not_of('g'), std::string::npos) << passed;
        Send(expected[i]);
    }
    const std::string summary = sim->WaitSummary(sim_limit);
    EXPECT_EQ(summary, "r_count=1 received=" + std::to_string(expected.size()) + " ignored=" +
                           std::to_string(c.noise_before_answer.size()) + " ended=expect");
    EXPECT_EQ(file_bytes(record), expected);
    EXPECT_EQ(line_count(timing), expected.size());
}

INSTANTIATE_TEST_SUITE_P(
    Images, SimUploadTest,
    ::testing::Values(UploadCase{"Empty", {}, ""}, UploadCase{"OneByte", {0x3F}, ""},
                      // Bytes a line discipline would touch: NL, CR, XON, XOFF, NUL.
                      UploadCase{"LineControlBytes", {0x0A, 0x0D, 0x11, 0x13, 0x00}, ""},
                      UploadCase{"EvenWithNoise", {0xFF, 0x03, 0x7F, 0x80, 0x79, 0x78}, "zq"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimExchangeTest, VanishingFirmwareMakesTheHostsReadRaise) {
    auto sim = Start({"--vanish-after", "3", "--record", record, "--idle-ms", "10000"});
    port.Open(sim->slave_path(), linux_line_settings(115200));
    Handshake();
    for (std::uint8_t b : {1, 2, 3}) {
        ASSERT_TRUE(await_byte(port, "yx")) << "no request for byte " << int(b);
        Send(b);
    }
    bool raised = false;
    for (int i = 0; i < 100 && !raised; ++i) {
        try {
            port.ReadByte(100);
        } catch (const SerialError& e) {
            raised = true;
            EXPECT_NE(std::string(e.what()).find(sim->slave_path()), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(raised) << "reads went on after the firmware had gone";
    EXPECT_EQ(sim->WaitSummary(sim_limit), "r_count=1 received=3 ignored=0 ended=vanished");
    EXPECT_EQ(file_bytes(record), (std::vector<std::uint8_t>{1, 2, 3}));
}

// A user picks the HEX file between connecting and uploading: only the later bytes are held to
// the idle limit.
TEST_F(SimExchangeTest, FirstRequestWaitsForALateUploadThenSilenceEndsIt) {
    auto sim = Start({"--idle-ms", "200", "--record", record});
    port.Open(sim->slave_path(), linux_line_settings(115200));
    Handshake();
    ::usleep(800 * 1000);
    for (std::uint8_t b : {0xA5, 0x5A}) {
        ASSERT_TRUE(await_byte(port, "yx")) << "no request for " << int(b);
        Send(b);
    }
    EXPECT_EQ(sim->WaitSummary(sim_limit), "r_count=1 received=2 ignored=0 ended=idle");
    EXPECT_EQ(file_bytes(record), (std::vector<std::uint8_t>{0xA5, 0x5A}));
}

TEST_F(SimExchangeTest, HandshakeOnlyModeCountsRepeatedAnswersAndAsksNothing) {
    auto sim = Start({"--no-upload", "--record", record});
    port.Open(sim->slave_path(), linux_line_settings(115200));
    Handshake();
    Send('r');
    EXPECT_EQ(sim->WaitSummary(sim_limit), "r_count=2 received=1 ignored=0 ended=settled");
    std::string seen;
    try {
        while (auto b = port.ReadByte(0)) seen.push_back(static_cast<char>(*b));
    } catch (const SerialError&) {
        // The simulator has ended, so its side of the line is gone.
    }
    EXPECT_EQ(seen.find_first_of("yx"), std::string::npos) << seen;
}

TEST_F(SimExchangeTest, SilentFirmwareSendsNothingAndEndsByItself) {
    auto sim = Start({"--never-g", "--max-seconds", "1"});
    port.Open(sim->slave_path(), linux_line_settings(115200));
    std::string seen;
    const auto deadline = std::chrono::steady_clock::now() + sim_limit;
    try {
        while (std::chrono::steady_clock::now() < deadline) {
            if (auto b = port.ReadByte(100)) seen.push_back(static_cast<char>(*b));
        }
    } catch (const SerialError&) {
        // Expected: the simulator ended at its own limit.
    }
    EXPECT_EQ(seen, "");
    EXPECT_EQ(sim->WaitSummary(sim_limit), "r_count=0 received=0 ignored=0 ended=max-seconds");
}

TEST_F(SimExchangeTest, LinkPointsAtThePtyWhileTheSimulatorRuns) {
    const std::string link = dir.path() + "/com5";
    auto sim = Start({"--link", link, "--no-upload"});
    std::error_code ec;
    EXPECT_EQ(std::filesystem::read_symlink(link, ec).string(), sim->slave_path());
    port.Open(link, linux_line_settings(115200));
    Handshake();
    EXPECT_EQ(sim->WaitSummary(sim_limit), "r_count=1 received=0 ignored=0 ended=settled");
    struct stat st{};
    EXPECT_NE(::lstat(link.c_str(), &st), 0) << "the link outlived the simulator";
}

}  // namespace
}  // namespace flintwise::test
