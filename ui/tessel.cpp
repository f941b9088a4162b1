// The Windows program's main window `TTessel`.
#include "ui/tessel.h"

#include "core/hex_file_test.h"
#include "core/version_text.h"

namespace flintwise {

namespace {
// Pixels the window width changes on each timer tick while the activity panel opens or closes.
constexpr int activity_step = 20;
constexpr const char* mcu_entry = "<P align=\"center\">PIC16</P>";
}  // namespace

// Bases are built in declaration order, so LampedPortHolder's lamped_port exists before
// BootloaderWindow receives it. *this is passed as the private LampListener base.
TTessel::TTessel(WindowOps& ops, SerialPort& port, PortList& ports, SetupDialog& setup)
    : LampedPortHolder(port, *this),
      BootloaderWindow(ops, lamped_port, windows_profile),
      ports_(ports),
      setup_(setup) {}

std::string GetVersionString(const WindowOps& ops, const std::string& file_name) {
    std::uint32_t ms = 0;
    std::uint32_t ls = 0;
    // Both version words start at 0 and are only formatted when ReadFileVersion succeeds.
    if (!ops.ReadFileVersion(file_name, ms, ls)) return {};
    return version_text(ms, ls);
}

std::string TTessel::GetVersionString(const std::string& file_name) const {
    return flintwise::GetVersionString(ops_, file_name);
}

int TTessel::NarrowWidth() const {
    // The narrow width is AdvGroupBox3's right edge plus 6 pixels.
    return ops_.GetLeft(Control::AdvGroupBox3) + ops_.GetWidth(Control::AdvGroupBox3) + 6;
}

void TTessel::FormCreate() {
    HandlerScope scope(*this);
    ops_.AcceptDroppedFiles();
    // The designed full width is kept in the window tag before narrowing, and Timer1Timer grows
    // the window back to it.
    ops_.SetWindowTag(ops_.GetWindowWidth());
    ops_.SetWindowWidth(NarrowWidth());
    ops_.SetWindowCaption("Harrowgate Bootloader");
    ops_.SetVisible(Control::RadioGroupPICFamily, false);
    ops_.SetMcuItems({mcu_entry}, 0);
    ops_.SetFamilyIndex(0);
    // Without a version block, the caption ends in a bare " v".
    ops_.SetWindowCaption(ops_.GetWindowCaption() + " v" + GetVersionString(ops_.ExePath()));

    const std::vector<std::string> args = ops_.CommandLineArgs();
    // Only the first argument is tried; anything else leaves the window without a file.
    if (args.empty() || !HexFileExists(args.front())) return;
    const std::string& file = args.front();
    SetFileStatusText(file);
    LoadIntelHexFile(file);
    ops_.AppendHistoryLine("Opened: " + file);
}

void TTessel::SetFileStatusText(const std::string& path) { SetShortenedStatusText(path); }

void TTessel::WMDropFiles(DropHandle drop) {
    HandlerScope scope(*this);
    // The drop is released however the handler ends, a failed load included.
    struct Finish {
        WindowOps& ops;
        DropHandle drop;
        // The destructor releases the drop on every exit, including an exception from
        // LoadIntelHexFile.
        ~Finish() { ops.DropFinish(drop); }
    } finish{ops_, drop};

    // A load now would replace the image that the upload is still sending.
    if (ops_.GetTag(Control::ButtonStartBootloader) != 0 || UploadActive()) {
        ops_.AppendHistoryLine("Upload running: dropped file ignored.");
        return;
    }
    const unsigned count = ops_.DropCount(drop);
    // Only the first dropped name that passes HexFileExists is loaded; later names are ignored,
    // and a drop with none does nothing.
    for (unsigned i = 0; i < count; ++i) {
        const std::string name = ops_.DropName(drop, i);
        if (!HexFileExists(name)) continue;
        ops_.AppendHistoryLine("Opened: " + name);
        SetFileStatusText(name);
        LoadIntelHexFile(name);
        break;
    }
}

// ---- signal lamps ------------------------------------------------------------------------

void TTessel::LampChange(Control lit_image, bool on) {
    HandlerScope scope(*this);
    // Processing events right away redraws the lamp, and other handlers may run nested here.
    // Through LampChanged, events are processed a second time.
    ops_.SetVisible(lit_image, on);
    ops_.ProcessMessages();
}

void TTessel::ComLedConnectChange(bool on) { LampChange(Control::ConnectedOn, on); }
void TTessel::ComLedRxChange(bool on) { LampChange(Control::RxOn, on); }
void TTessel::ComLedTxChange(bool on) { LampChange(Control::TxOn, on); }

void TTessel::LampChanged(Lamp lamp, bool on) {
    switch (lamp) {
        case Lamp::connection: ComLedConnectChange(on); break;
        case Lamp::receive: ComLedRxChange(on); break;
        case Lamp::transmit: ComLedTxChange(on); break;
    }
    // The lamp component processes pending events once more after its change handler.
    ops_.ProcessMessages();
}

// ---- activity panel ----------------------------------------------------------------------

void TTessel::AdvGlowButton1Click() {
    HandlerScope scope(*this);
    // The tag records the panel as shown (1) or hidden (0). The shown colour is set when opening
    // starts; the hidden colour is set only when closing ends.
    if (ops_.GetTag(Control::AdvGlowButton1) != 0) {
        ops_.SetCaption(Control::AdvGlowButton1, "Show Activity");
        ops_.SetTag(Control::AdvGlowButton1, 0);
    } else {
        ops_.SetGroupBoxColour(Control::AdvGroupBox8, activity_shown_colour);
        ops_.SetCaption(Control::AdvGlowButton1, "Hide Activity");
        ops_.SetTag(Control::AdvGlowButton1, 1);
    }
    // Restarting begins a fresh interval, so the first step comes a full period after the click.
    ops_.SetTimerEnabled(false);
    ops_.SetTimerEnabled(true);
}

void TTessel::Timer1Timer() {
    HandlerScope scope(*this);
    ops_.SetTimerEnabled(false);
    if (ops_.GetTag(Control::AdvGlowButton1) == 1) {
        // From width 500 with a full width of 690, the steps are 520 … 680. Then w is 700 >= 690,
        // so the width becomes 690 and the timer stays off.
        const int w = ops_.GetWindowWidth() + activity_step;
        const int full = ops_.GetWindowTag();
        if (full <= w) {
            ops_.SetWindowWidth(full);
            return;
        }
        ops_.SetWindowWidth(w);
    } else {
        // From width 345 with a narrow width of 300, the steps are 325 and 305. Then w is 285 <=
        // 300, so the width becomes 300, the box takes the hidden colour, and the timer stops.
        const int w = ops_.GetWindowWidth() - activity_step;
        const int narrow = NarrowWidth();
        if (narrow >= w) {
            ops_.SetGroupBoxColour(Control::AdvGroupBox8, activity_hidden_colour);
            ops_.SetWindowWidth(narrow);
            return;
        }
        ops_.SetWindowWidth(w);
    }
    // Re-armed only after the resize, so slow repaints never pile steps up.
    ops_.SetTimerEnabled(true);
}

}  // namespace flintwise
