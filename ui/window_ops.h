// The operations through which every handler acts on its window; one implementation per
// platform and a fake for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace flintwise {

// Every component that a handler names. Each program has only some of them; an operation on a
// component the program lacks is a programming error (implementations may assert or ignore it).
enum class Control {
    // Windows window `Tessel`
    ButtonSetupPort,
    ButtonConnect,
    ButtonOpenHex,
    ButtonStartBootloader,
    AdvGlowButton1,
    AdvReflectionLabel1,
    RadioGroupPICFamily,
    CheckBoxClose,
    ConnectedOn,
    RxOn,
    TxOn,
    JvLabel6,
    JvLabel7,
    AdvGroupBox1,
    AdvGroupBox2,
    AdvGroupBox3,
    AdvGroupBox4,
    AdvGroupBox5,
    AdvGroupBox6,
    AdvGroupBox7,
    AdvGroupBox8,
    AdvGroupBox9,
    // Linux window `Form_Main` (it shares ButtonConnect, ButtonOpenHex, ButtonStartBootloader,
    // RadioGroupPICFamily and CheckBoxClose with the list above)
    ComboBox_Port,
    ComboBox_Baudrate,
    Label_ime,
    BitBtn_open,
    BitBtn_Close,
    Button_CloseCom,
};

// Opaque handle of one drop of files onto the window (a Win32 HDROP on Windows).
using DropHandle = std::uintptr_t;

// Every operation takes effect at once: what a setter stores is what the matching getter
// returns next, before the screen has caught up. The screen is brought up to date when window
// events are next processed. Nothing here throws unless its contract says so. Every string
// that crosses this interface, texts and file names alike, is UTF-8; the platform converts at
// its own edge.
class WindowOps {
public:
    virtual ~WindowOps() = default;

    // --- logs -----------------------------------------------------------------------------
    // Appends one line at the end of the history log. The log is never trimmed.
    virtual void AppendHistoryLine(const std::string& line) = 0;
    // Appends one line at the end of the terminal log. Costs the same however long the log is.
    virtual void AppendTerminalLine(const std::string& line) = 0;
    // Empties the terminal log.
    virtual void ClearTerminal() = 0;

    // --- controls -------------------------------------------------------------------------
    // Caption of a button or text of a label.
    virtual void SetCaption(Control c, const std::string& text) = 0;
    virtual std::string GetCaption(Control c) const = 0;
    // A disabled control ignores clicks and is drawn greyed.
    virtual void SetEnabled(Control c, bool enabled) = 0;
    virtual bool IsEnabled(Control c) const = 0;
    // A control's mark: an integer only the program changes, 0 at start.
    virtual void SetTag(Control c, int tag) = 0;
    virtual int GetTag(Control c) const = 0;
    virtual void SetVisible(Control c, bool visible) = 0;
    virtual bool IsVisible(Control c) const = 0;
    // Left edge and width of a control within its parent, in pixels.
    virtual int GetLeft(Control c) const = 0;
    virtual int GetWidth(Control c) const = 0;
    // Makes a group box an opaque, borderless panel of the given colour (0x00BBGGRR).
    virtual void SetGroupBoxLook(Control c, std::uint32_t colour) = 0;
    virtual void SetGroupBoxColour(Control c, std::uint32_t colour) = 0;
    // `Checked` of a check box.
    virtual bool IsChecked(Control c) const = 0;
    virtual void SetChecked(Control c, bool checked) = 0;

    // --- the window -----------------------------------------------------------------------
    // Outer width, frame included; setting it keeps the left edge.
    virtual int GetWindowWidth() const = 0;
    virtual void SetWindowWidth(int width) = 0;
    virtual int GetWindowTag() const = 0;
    virtual void SetWindowTag(int tag) = 0;
    virtual std::string GetWindowCaption() const = 0;
    virtual void SetWindowCaption(const std::string& caption) = 0;

    // --- lists ----------------------------------------------------------------------------
    // `ItemIndex` of the family selector; -1 is "no entry".
    virtual int GetFamilyIndex() const = 0;
    virtual void SetFamilyIndex(int index) = 0;
    // Windows `MCUComboBox`: replaces its items and selects one.
    virtual void SetMcuItems(const std::vector<std::string>& items, int selected) = 0;
    // Linux: the text of `ComboBox_Port` (empty when nothing is chosen) and the index of
    // `ComboBox_Baudrate` (-1 when nothing is chosen).
    virtual std::string GetPortText() const = 0;
    virtual int GetBaudIndex() const = 0;

    // --- progress bar ---------------------------------------------------------------------
    // A maximum below 0 is raised to 0; a position above the new maximum is lowered to it.
    virtual void SetProgressMax(int max) = 0;
    virtual int GetProgressMax() const = 0;
    // Held within 0 and the maximum.
    virtual void SetProgressPosition(int position) = 0;
    virtual int GetProgressPosition() const = 0;
    // Adds the bar's step (7 on Windows, 1 on Linux) to the position, held within 0 and max.
    virtual void StepProgress() = 0;

    // --- status bar -----------------------------------------------------------------------
    virtual void SetStatusText(const std::string& text) = 0;
    virtual std::string GetStatusText() const = 0;
    // Width of the whole status bar and of a text in its current font, in pixels.
    virtual int StatusBarWidth() const = 0;
    virtual int StatusTextWidth(const std::string& text) const = 0;

    // --- timer (Windows activity panel) ---------------------------------------------------
    virtual void SetTimerEnabled(bool enabled) = 0;
    virtual bool IsTimerEnabled() const = 0;

    // --- dialogs --------------------------------------------------------------------------
    // Shows the file dialog modally, preset with its file name (and, on Windows, its initial
    // folder). True when the user confirmed a file, which is then its file name.
    virtual bool ExecuteOpenDialog() = 0;
    virtual std::string GetOpenDialogFileName() const = 0;
    virtual void SetOpenDialogFileName(const std::string& name) = 0;
    virtual std::string GetOpenDialogInitialDir() const = 0;
    virtual void SetOpenDialogInitialDir(const std::string& dir) = 0;
    // A modal warning message with one OK button; returns when it is closed.
    virtual void ShowWarning(const std::string& text) = 0;
    // A modal plain message box with one OK button (the Linux reports).
    virtual void ShowMessage(const std::string& text) = 0;
    // The Windows completion report: the task dialog with its fixed title, instruction and
    // button, and the given content and expanded text; returns when it is closed.
    virtual void ShowTaskDialog(const std::string& content, const std::string& expanded) = 0;
    // The default error dialog for a failure that left a handler.
    virtual void ShowErrorDialog(const std::string& text) = 0;

    // --- event loop -----------------------------------------------------------------------
    // Runs every pending window event; handlers may run nested inside this call.
    virtual void ProcessMessages() = 0;
    // Closes the main window, which ends the program once the running handlers have returned.
    virtual void CloseWindow() = 0;

    // --- program and system ---------------------------------------------------------------
    // Full path of the program file.
    virtual std::string ExePath() const = 0;
    // The command-line arguments after the program name, split and unquoted by the platform.
    virtual std::vector<std::string> CommandLineArgs() const = 0;
    // File version words of a program file; false when it has no readable version block.
    virtual bool ReadFileVersion(const std::string& path, std::uint32_t& ms,
                                 std::uint32_t& ls) const = 0;
    // Registers the window as a drop target.
    virtual void AcceptDroppedFiles() = 0;
    // Number of names in a drop, the name at an index (at most 259 UTF-16 units, given in
    // UTF-8), and the release of the drop.
    virtual unsigned DropCount(DropHandle drop) = 0;
    virtual std::string DropName(DropHandle drop, unsigned index) = 0;
    virtual void DropFinish(DropHandle drop) = 0;
};

}  // namespace flintwise
