// The layout table of `Tessel` and the mapping of the window's controls to their ids.
#include "platform/win/layout_table.h"

namespace flintwise::win {

namespace {

// The layout of `Tessel`: places relative to the containing control.
// clang-format off
constexpr Spec table[] = {
    {id_AdvPanel1, 0, Kind::panel, 0, 0, 684, 339, "", "Verdana", 8, false, rgb(0xEDEDED), f_colour},
    {id_JvLabel4, id_AdvPanel1, Kind::label, 13, 12, 221, 39, "Flintwise", "Impact", 24, false, red, f_none},
    {id_AdvGroupBox9, id_AdvPanel1, Kind::box, 256, 20, 227, 28, "", nullptr, 0, false, 0, f_none},
    {id_AdvGroupBox4, id_AdvPanel1, Kind::box, 0, 65, 312, 39, "", nullptr, 0, false, 0, f_none},
    {id_JvLabel1, id_AdvPanel1, Kind::label, 336, 66, 17, 41, "Signals", "Tahoma", 8, false, black, f_upward},
    {id_AdvGroupBox3, id_AdvPanel1, Kind::box, 354, 66, 129, 39, "", nullptr, 0, false, 0, f_rounded},
    {id_AdvGroupBox5, id_AdvPanel1, Kind::box, -1, 117, 217, 39, "", nullptr, 0, false, 0, f_none},
    {id_AdvGroupBox1, id_AdvPanel1, Kind::box, 232, 117, 251, 147, "", nullptr, 0, false, 0, f_none},
    {id_AdvGroupBox6, id_AdvPanel1, Kind::box, -1, 170, 217, 39, "", nullptr, 0, false, 0, f_none},
    {id_AdvGroupBox7, id_AdvPanel1, Kind::box, -1, 224, 217, 39, "", nullptr, 0, false, 0, f_none},
    {id_AdvGroupBox8, id_AdvPanel1, Kind::box, -1, 280, 497, 45, "", nullptr, 0, false, 0, f_none},
    {id_AdvGroupBox2, id_AdvPanel1, Kind::box, 495, 11, 177, 314, "", nullptr, 0, false, rgb(0xDCDCDC), f_colour},
    {id_Panel1, id_AdvPanel1, Kind::box, 399, 35, 155, 98, "", nullptr, 0, false, 0, f_hidden},
    // Last in the panel, so that it lies above the boxes it overlaps.
    {id_AdvReflectionLabel1, id_AdvPanel1, Kind::label, 450, 36, 258, 50, "Flintwise", "Impact", 12, true, red, f_none},

    {id_HTMLabel1, id_AdvGroupBox4, Kind::label, 13, 2, 24, 36, "1", "Tahoma", 22, true, red, f_wrap},
    {id_HTMLabel2, id_AdvGroupBox4, Kind::label, 40, 7, 41, 33, "Setup port", "Tahoma", 8, true, red, f_wrap},
    {id_HTMLabel3, id_AdvGroupBox4, Kind::label, 87, 6, 72, 16, "COM Port:", "Tahoma", 8, false, grey, f_none},
    {id_HTMLabel4, id_AdvGroupBox4, Kind::label, 87, 21, 72, 15, "Baud Rate:", "Tahoma", 8, false, grey, f_none},
    {id_JvLabel6, id_AdvGroupBox4, Kind::label, 155, 6, 0, 0, "COM1", "Tahoma", 8, true, black, f_none},
    {id_JvLabel7, id_AdvGroupBox4, Kind::label, 155, 21, 0, 0, "115200", "Tahoma", 8, true, black, f_none},
    {id_ButtonSetupPort, id_AdvGroupBox4, Kind::button, 219, 5, 82, 30, "Change Settings", "Tahoma", 8, false, 0, f_none},

    {id_HTMLabel7, id_AdvGroupBox5, Kind::label, 14, 2, 24, 35, "2", "Tahoma", 22, true, red, f_wrap},
    {id_HTMLabel8, id_AdvGroupBox5, Kind::label, 40, 7, 65, 32, "Connect with MCU", "Tahoma", 8, true, red, f_wrap},
    {id_ButtonConnect, id_AdvGroupBox5, Kind::button, 126, 5, 81, 30, "Connect", "Tahoma", 8, false, 0, f_none},

    {id_HTMLabel9, id_AdvGroupBox6, Kind::label, 14, 1, 24, 36, "3", "Tahoma", 22, true, red, f_wrap},
    {id_HTMLabel10, id_AdvGroupBox6, Kind::label, 40, 6, 65, 33, "Choose HEX file", "Tahoma", 8, true, red, f_wrap},
    {id_ButtonOpenHex, id_AdvGroupBox6, Kind::button, 126, 5, 81, 30, "Browse      for HEX", "Tahoma", 8, false, 0, f_none},

    {id_HTMLabel11, id_AdvGroupBox7, Kind::label, 14, 2, 24, 36, "4", "Tahoma", 22, true, red, f_wrap},
    {id_HTMLabel12, id_AdvGroupBox7, Kind::label, 40, 7, 84, 33, "Start bootloader", "Tahoma", 8, true, red, f_wrap},
    {id_ButtonStartBootloader, id_AdvGroupBox7, Kind::button, 126, 5, 81, 30, "Begin uploading", "Tahoma", 8, false, 0, f_none},

    {id_labelConnect, id_AdvGroupBox3, Kind::label, 14, 2, 0, 0, "Conn", "Tahoma", 8, false, black, f_none},
    {id_LabelRx, id_AdvGroupBox3, Kind::label, 58, 2, 0, 0, "Rx", "Tahoma", 8, false, black, f_none},
    {id_LabelTx, id_AdvGroupBox3, Kind::label, 96, 2, 0, 0, "Tx", "Tahoma", 8, false, black, f_none},
    {id_ConnectedOff, id_AdvGroupBox3, Kind::lamp_off, 22, 20, 13, 14, "", nullptr, 0, false, 0, f_none},
    {id_RxOff, id_AdvGroupBox3, Kind::lamp_off, 59, 20, 13, 14, "", nullptr, 0, false, 0, f_none},
    {id_TxOff, id_AdvGroupBox3, Kind::lamp_off, 96, 20, 13, 14, "", nullptr, 0, false, 0, f_none},
    {id_ConnectedOn, id_AdvGroupBox3, Kind::lamp_on, 22, 20, 13, 13, "", nullptr, 0, false, 0, f_hidden},
    {id_RxOn, id_AdvGroupBox3, Kind::lamp_on, 59, 20, 13, 13, "", nullptr, 0, false, 0, f_hidden},
    {id_TxOn, id_AdvGroupBox3, Kind::lamp_on, 96, 20, 13, 13, "", nullptr, 0, false, 0, f_hidden},

    {id_HTMLabel14, id_AdvGroupBox8, Kind::label, 14, 8, 93, 27, "Bootloading \nprogress bar", "Tahoma", 8, true, light_grey, f_wrap},
    {id_ProgressBar1, id_AdvGroupBox8, Kind::progress, 111, 12, 266, 22, "", nullptr, 0, false, 0, f_none},
    {id_AdvGlowButton1, id_AdvGroupBox8, Kind::button, 390, 12, 83, 22, "Show Activity", "Tahoma", 8, false, 0, f_none},

    {id_JvLabel2, id_AdvGroupBox1, Kind::label, 6, 5, 0, 0, "History Window", "Verdana", 9, true, light_grey, f_none},
    {id_MemoHistoryWindow, id_AdvGroupBox1, Kind::memo, 0, 21, 240, 126, "", "Tahoma", 8, false, grey, f_none},

    {id_JvLabel3, id_AdvGroupBox2, Kind::label, 12, 6, 0, 0, "Terminal Activity", "Tahoma", 9, true, light_grey, f_none},
    {id_MemoTerminalWindow, id_AdvGroupBox2, Kind::memo, 12, 23, 153, 281, "", "Tahoma", 8, false, grey, f_none},

    {id_JvLabel5, id_AdvGroupBox9, Kind::label, 8, 8, 0, 0, "Select MCU", "Tahoma", 8, true, light_grey, f_none},
    // The height given is the field and its 200-pixel drop-down area.
    {id_MCUComboBox, id_AdvGroupBox9, Kind::combo, 80, 3, 136, 222, "", "Tahoma", 8, false, grey, f_none},

    {id_RadioGroupPICFamily, id_Panel1, Kind::box, 12, 150, 132, 52, "", nullptr, 0, false, 0, f_none},
    {id_RadioP16, id_RadioGroupPICFamily, Kind::radio, 6, 6, 58, 18, "P16", "Tahoma", 8, false, 0, f_checked},
    {id_RadioP18, id_RadioGroupPICFamily, Kind::radio, 6, 28, 58, 18, "P18", "Tahoma", 8, false, 0, f_none},
    {id_RadioP24, id_RadioGroupPICFamily, Kind::radio, 68, 6, 58, 18, "P24", "Tahoma", 8, false, 0, f_none},
    {id_RadioDsPic, id_RadioGroupPICFamily, Kind::radio, 68, 28, 58, 18, "dsPIC", "Tahoma", 8, false, 0, f_none},
    {id_CheckBoxClose, id_Panel1, Kind::check, 12, 125, 156, 19, "Close when finished", "Tahoma", 8, false, 0, f_none},
};
// clang-format on

}  // namespace

// Gives the whole table in its written order: the main panel first, each box before the controls
// it holds, and the radio group before its four radios. A single walk can therefore make every
// parent before its children. The span refers to static storage and stays valid for the program's
// life. Among children of one parent, later entries come later in that walk, which is what puts
// the reflection label above the boxes it overlaps.
std::span<const Spec> layout() { return table; }

// Searches the 54 entries in order and stops at the first with this id. If two entries shared an
// id, the later one would never be found.
const Spec* spec_of(int id) {
    for (const Spec& s : table)
        if (s.id == id) return &s;
    // An id that is not in the table gives nullptr, so callers must check before reading any
    // field.
    return nullptr;
}

// Maps the window-neutral Control names to this table's ids. Every id returned here has an entry
// in the table, so spec_of of a nonzero result is never nullptr.
int id_of(Control c) {
    switch (c) {
        // The four numbered-step buttons, one in each of the boxes 4, 5, 6 and 7.
        case Control::ButtonSetupPort: return id_ButtonSetupPort;
        case Control::ButtonConnect: return id_ButtonConnect;
        case Control::ButtonOpenHex: return id_ButtonOpenHex;
        case Control::ButtonStartBootloader: return id_ButtonStartBootloader;
        // The "Show Activity" button beside the progress bar in box 8.
        case Control::AdvGlowButton1: return id_AdvGlowButton1;
        case Control::AdvReflectionLabel1: return id_AdvReflectionLabel1;
        // This is the group box itself, not a radio; the four radios inside it are listed in
        // family_radios.
        case Control::RadioGroupPICFamily: return id_RadioGroupPICFamily;
        // Sits in Panel1, like the radio group, and Panel1's entry carries f_hidden.
        case Control::CheckBoxClose: return id_CheckBoxClose;
        // Only the lit lamps are mapped. Each has the same left and top as its unlit twin (22, 59
        // and 96 across, 20 down), comes after it in the table, and starts hidden.
        case Control::ConnectedOn: return id_ConnectedOn;
        case Control::RxOn: return id_RxOn;
        case Control::TxOn: return id_TxOn;
        // These two hold the port and baud-rate values. Their width and height are 0 with no
        // f_wrap, so they size to their text.
        case Control::JvLabel6: return id_JvLabel6;
        case Control::JvLabel7: return id_JvLabel7;
        // All nine group boxes are mapped, so each one can be reached through a Control name.
        case Control::AdvGroupBox1: return id_AdvGroupBox1;
        case Control::AdvGroupBox2: return id_AdvGroupBox2;
        case Control::AdvGroupBox3: return id_AdvGroupBox3;
        case Control::AdvGroupBox4: return id_AdvGroupBox4;
        case Control::AdvGroupBox5: return id_AdvGroupBox5;
        case Control::AdvGroupBox6: return id_AdvGroupBox6;
        case Control::AdvGroupBox7: return id_AdvGroupBox7;
        case Control::AdvGroupBox8: return id_AdvGroupBox8;
        case Control::AdvGroupBox9: return id_AdvGroupBox9;
        default: return 0;  // a control of the Linux window
    }
}

}  // namespace flintwise::win
