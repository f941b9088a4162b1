// The Windows window's settings storage: which of its values "Settings.ini" keeps, how they are
// read and written, and the four moments at which the platform hands it the file and window.
#pragma once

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
    // nothing): puts the placement and the stored properties into the copy.
    void Save();
    // At program end: writes the copy over the file. Never raises and reports nothing; a
    // failed write leaves the old file as it was.
    void WriteFile();

private:
    void RestorePlacement();
    void RestoreProperties();
    void SavePlacement();
    void SaveProperties();

    TTessel& window_;
    WindowOps& ops_;
    PlacementOps& placement_;
    SettingsFile& file_;
    IniFile ini_;
    bool writable_ = false;  // the file may be written over at the end
    bool restored_ = false;
    bool saved_ = false;
};

}  // namespace flintwise
