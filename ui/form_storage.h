// The Windows window's settings storage: which of its values "Settings.ini" keeps, how they are
// read and written, and the four moments at which the platform hands it the file and window.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/ini_file.h"
#include "ui/settings_file.h"
#include "ui/tessel.h"
#include "ui/window_ops.h"
#include "ui/window_placement.h"

namespace flintwise {

// Stored: the window's placement, then ComPort1.Port, .BaudRate, .DataBits, .StopBits, .Parity
// (its own section), .FlowControl (its own section), RadioGroupPICFamily.ItemIndex,
// CheckBoxClose.Checked, OpenDialog1.InitialDir and OpenDialog1.FileName, under "frmTessel".
//
// The user's file is never lost: when it was read-only at the start of the run, or existed but
// could not be read, nothing of the run is ever written to it (the second also starts the run
// with the window's design values).
class FormStorage {
public:
    FormStorage(TTessel& window, WindowOps& ops, PlacementOps& placement, SettingsFile& file);

    // At the window's creation, before FormCreate: reads the file into the copy in memory.
    void ReadFile();
    // Once, at the first show just before FormShow (later calls do nothing): applies the copy
    // to the window's placement and the stored properties. A value that cannot be read leaves
    // its property as it was, silently. A FormVersion, PixelsPerInch or ShowCmd that is not an
    // integer raises std::runtime_error with the conversion error, and nothing after that key
    // is restored; the caller shows it in the default error dialog and runs FormShow all the
    // same.
    void Restore();
    // At the accepted close request, else at the window's destruction; once (later calls do
    // nothing): puts the placement and the stored properties into the copy. A key that the
    // restore did not reach (it had not run, or a value stopped it) keeps the file's value
    // while the window still holds what it held after the restore; a FormVersion,
    // PixelsPerInch or ShowCmd that is no integer is replaced all the same.
    void Save();
    // At program end: writes the copy over the file. Never raises and reports nothing; a
    // failed write leaves the old file as it was.
    void WriteFile();

private:
    void RestorePlacement();
    void RestoreProperties();

    // How far the restore came. What it never reached (a close before the first show, a
    // value that stopped it) the window holds at the design's value, so the save keeps the
    // file's own value for it rather than writing the design's over the user's.
    enum class Reached { nothing, position, show_state, everything };
    // One key as the save writes it, and the stage of the restore that applies it.
    struct Value {
        std::string section;
        std::string key;
        std::string text;
        Reached applied_by;
        bool integer = false;  // one of the keys that stop the restore when they are no number
        bool path = false;
    };
    std::vector<Value> Values() const;
    std::map<std::string, std::string> Snapshot() const;
    bool KeepsStored(const Value& v) const;

    TTessel& window_;
    WindowOps& ops_;
    PlacementOps& placement_;
    SettingsFile& file_;
    IniFile ini_;
    bool writable_ = false;  // the file may be written over at the end
    bool restored_ = false;
    Reached reached_ = Reached::nothing;
    // What the window held when the restore ended, by section and key.
    std::optional<std::map<std::string, std::string>> restored_values_;
    bool saved_ = false;
};

}  // namespace flintwise
