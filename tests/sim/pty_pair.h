// A pseudo-terminal pair for the firmware simulator and the serial tests: master side, raw slave.
#pragma once

#include <string>

namespace flintwise::sim {

class PtyPair {
public:
    // Makes a pty whose slave is in raw mode, so that no echo or line editing touches the bytes.
    // keep_slave_open holds a slave descriptor for the pair's lifetime: without one, the master
    // sees a hang-up whenever no host has the slave open. Raises std::runtime_error on failure.
    explicit PtyPair(bool keep_slave_open);
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int master() const { return master_; }
    const std::string& slave_path() const { return slave_path_; }
    // Closes the master side: to the slave's holder the device is gone.
    void CloseMaster();
    void CloseSlave();

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slave_path_;
};

}  // namespace flintwise::sim
