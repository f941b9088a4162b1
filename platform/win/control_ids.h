// Stable ids, names and private messages of the Windows window's controls, shared with the probe.
#pragma once

namespace flintwise::win {

// The window class of the main window, which the probe finds it by.
inline constexpr const char* main_window_class = "FlintwiseTessel";
inline constexpr const char* application_class = "FlintwiseApplication";

enum ControlId : int {
    id_AdvPanel1 = 1000,
    id_StatusBar1,
    id_JvLabel4,
    id_AdvReflectionLabel1,
    id_AdvGroupBox1,
    id_AdvGroupBox2,
    id_AdvGroupBox3,
    id_AdvGroupBox4,
    id_AdvGroupBox5,
    id_AdvGroupBox6,
    id_AdvGroupBox7,
    id_AdvGroupBox8,
    id_AdvGroupBox9,
    id_Panel1,
    id_JvLabel1,
    id_HTMLabel1,
    id_HTMLabel2,
    id_HTMLabel3,
    id_HTMLabel4,
    id_JvLabel6,
    id_JvLabel7,
    id_ButtonSetupPort,
    id_HTMLabel7,
    id_HTMLabel8,
    id_ButtonConnect,
    id_HTMLabel9,
    id_HTMLabel10,
    id_ButtonOpenHex,
    id_HTMLabel11,
    id_HTMLabel12,
    id_ButtonStartBootloader,
    id_labelConnect,
    id_LabelRx,
    id_LabelTx,
    id_ConnectedOff,
    id_RxOff,
    id_TxOff,
    id_ConnectedOn,
    id_RxOn,
    id_TxOn,
    id_HTMLabel14,
    id_ProgressBar1,
    id_AdvGlowButton1,
    id_JvLabel2,
    id_MemoHistoryWindow,
    id_JvLabel3,
    id_MemoTerminalWindow,
    id_JvLabel5,
    id_MCUComboBox,
    id_RadioGroupPICFamily,
    id_RadioP16,
    id_RadioP18,
    id_RadioP24,
    id_RadioDsPic,
    id_CheckBoxClose,
    id_end
};

struct ControlName {
    int id;
    const char* name;
};

inline constexpr ControlName control_names[] = {
    {id_AdvPanel1, "AdvPanel1"},
    {id_StatusBar1, "StatusBar1"},
    {id_JvLabel4, "JvLabel4"},
    {id_AdvReflectionLabel1, "AdvReflectionLabel1"},
    {id_AdvGroupBox1, "AdvGroupBox1"},
    {id_AdvGroupBox2, "AdvGroupBox2"},
    {id_AdvGroupBox3, "AdvGroupBox3"},
    {id_AdvGroupBox4, "AdvGroupBox4"},
    {id_AdvGroupBox5, "AdvGroupBox5"},
    {id_AdvGroupBox6, "AdvGroupBox6"},
    {id_AdvGroupBox7, "AdvGroupBox7"},
    {id_AdvGroupBox8, "AdvGroupBox8"},
    {id_AdvGroupBox9, "AdvGroupBox9"},
    {id_Panel1, "Panel1"},
    {id_JvLabel1, "JvLabel1"},
    {id_HTMLabel1, "HTMLabel1"},
    {id_HTMLabel2, "HTMLabel2"},
    {id_HTMLabel3, "HTMLabel3"},
    {id_HTMLabel4, "HTMLabel4"},
    {id_JvLabel6, "JvLabel6"},
    {id_JvLabel7, "JvLabel7"},
    {id_ButtonSetupPort, "ButtonSetupPort"},
    {id_HTMLabel7, "HTMLabel7"},
    {id_HTMLabel8, "HTMLabel8"},
    {id_ButtonConnect, "ButtonConnect"},
    {id_HTMLabel9, "HTMLabel9"},
    {id_HTMLabel10, "HTMLabel10"},
    {id_ButtonOpenHex, "ButtonOpenHex"},
    {id_HTMLabel11, "HTMLabel11"},
    {id_HTMLabel12, "HTMLabel12"},
    {id_ButtonStartBootloader, "ButtonStartBootloader"},
    {id_labelConnect, "labelConnect"},
    {id_LabelRx, "LabelRx"},
    {id_LabelTx, "LabelTx"},
    {id_ConnectedOff, "ConnectedOff"},
    {id_RxOff, "RxOff"},
    {id_TxOff, "TxOff"},
    {id_ConnectedOn, "ConnectedOn"},
    {id_RxOn, "RxOn"},
    {id_TxOn, "TxOn"},
    {id_HTMLabel14, "HTMLabel14"},
    {id_ProgressBar1, "ProgressBar1"},
    {id_AdvGlowButton1, "AdvGlowButton1"},
    {id_JvLabel2, "JvLabel2"},
    {id_MemoHistoryWindow, "MemoHistoryWindow"},
    {id_JvLabel3, "JvLabel3"},
    {id_MemoTerminalWindow, "MemoTerminalWindow"},
    {id_JvLabel5, "JvLabel5"},
    {id_MCUComboBox, "MCUComboBox"},
    {id_RadioGroupPICFamily, "RadioGroupPICFamily"},
    {id_RadioP16, "RadioP16"},
    {id_RadioP18, "RadioP18"},
    {id_RadioP24, "RadioP24"},
    {id_RadioDsPic, "RadioDsPic"},
    {id_CheckBoxClose, "CheckBoxClose"},
};

// Private messages of the main window and its painted controls (WM_APP is 0x8000).
inline constexpr unsigned msg_serial_events = 0x8000 + 1;  // wParam: SerialEvent bits
// WM_COPYDATA with this dwData carries a DROPFILES block from another process: the window
// copies it into a drop handle of its own and handles it as the WM_DROPFILES it stands for
// (wine does not carry a drop handle from one process to another).
inline constexpr unsigned long copydata_drop = 0x464C5744;
// Sent to a panel, group box or label: the colour it paints its background with (0x00BBGGRR).
inline constexpr unsigned msg_query_colour = 0x8000 + 40;
// Sent to a group box: 1 once it has its own opaque borderless look, else 0.
inline constexpr unsigned msg_query_look = 0x8000 + 41;
// Sent to a painted control: 1 if it is shown, else 0. A lit lamp is drawn by the unlit lamp
// beneath it rather than shown as a window of its own, so its window's style does not tell.
inline constexpr unsigned msg_query_shown = 0x8000 + 42;
// Sent to the main window: wParam selects one of the values below.
inline constexpr unsigned msg_query_value = 0x8000 + 50;
enum QueryValue : unsigned {
    query_window_tag = 0,
    query_timer_enabled,
    query_family_index,
    query_close_checked,
    query_upload_tag,    // the mark of ButtonStartBootloader
    query_activity_tag,  // the mark of AdvGlowButton1
    query_progress_step,
};

}  // namespace flintwise::win
