// The Windows window's settings storage: which of its values "Settings.ini" keeps, how they are
// read and written, and the four moments at which the platform hands it the file and window.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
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
    // At the end of the first show's handler (TTessel::SetShowEndStep), before a close accepted
    // during it is carried out: what the show set by itself (a port present in place of a
    // missing one, the firmware's rate) is the program's choice, not a change of the run, and
    // never replaces a stored value that the restore did not reach.
    void FirstShowEnded();
    // At the accepted close request, else at the window's destruction; once (later calls do
    // nothing): puts the placement and the stored properties into the copy. For a value the
    // restore did not reach (it had not run, or a key stopped it), the copy takes what a
    // whole restore of the file would have left in the window, with the run's own changes on
    // top: a key the file holds and the run did not change keeps its text. A place the run
    // changed is written whole, with this run's PixelsPerInch. Before the window has appeared,
    // the stored ShowCmd stays. A FormVersion, PixelsPerInch or ShowCmd that is no integer is
    // replaced all the same; a FormVersion below 0 (an older layout) takes the window's values
    // whole.
    void Save();
    // At program end, and at the session's end: writes the copy over the file, in the
    // encoding it was read in, at most once per run. Never raises and reports nothing; a
    // failed write leaves the old file as it was.
    void WriteFile();

private:
    void RestorePlacement();
    void RestoreProperties();
    bool OlderLayout() const;

    // How far the restore came. What it never reached (a close before the first show, a
    // value that stopped it) the window holds at the design's value, so the save keeps the
    // file's own value for it rather than writing the design's over the user's.
    enum class Reached { nothing, position, show_state, everything };
    // One key as the save writes it, and the stage of the restore that applies it.
    struct Value {
        Value(std::string s, std::string k, std::string t, Reached by)
            : section(std::move(s)), key(std::move(k)), text(std::move(t)), applied_by(by) {}
        std::string section;
        std::string key;
        std::string text;
        Reached applied_by;
        bool integer = false;  // one of the keys that stop the restore when they are no number
        bool path = false;
        bool class_valued = false;  // a field of a property with a section of its own
        bool position = false;      // a "MinMaxPos" or "NormPos" key
        std::string sibling;        // a position key's other form, which holds the same place
    };
    // What the window held at a moment: every value's text, and the line settings.
    struct Snapshot {
        std::map<std::string, std::string> texts;
        LineSettings line;
    };
    std::vector<Value> Values() const;
    Snapshot TakeSnapshot() const;
    bool Changed(const Value& v) const;
    // Per value, the text the save puts into the copy, or nullopt to leave the copy's own.
    std::vector<std::optional<std::string>> SavedTexts(const std::vector<Value>& values) const;
    // For each value the restore did not reach, the file's own text where the run left it
    // as it was (nullopt), else what a whole restore would have left with the run's changes.
    void KeepWhatTheRestoreDidNotReach(const std::vector<Value>& values,
                                       std::vector<std::optional<std::string>>& texts) const;
    // Per value, what a whole restore of the file would have left, with the run's changes.
    std::vector<std::string> RestoredTexts(const std::vector<Value>& values) const;

    TTessel& window_;
    WindowOps& ops_;
    PlacementOps& placement_;
    SettingsFile& file_;
    IniFile ini_;
    bool writable_ = false;  // the file may be written over at the end
    SettingsFile::Encoding encoding_ = SettingsFile::Encoding::ansi;
    bool restored_ = false;
    Reached reached_ = Reached::nothing;
    // What the window held when the restore ended, and again when the first show ended.
    std::optional<Snapshot> snapshot_;
    bool saved_ = false;
    bool written_ = false;
};

}  // namespace flintwise
