// The layout of `Tessel`: every control's place, size, caption, font and start state.
#pragma once

#include <windows.h>

#include <span>

#include "platform/win/control_ids.h"
#include "ui/window_ops.h"

namespace flintwise::win {

// The main window: its timer, client size and style, and the progress bar's step.
inline constexpr UINT_PTR timer_id = 1;
inline constexpr int client_width = 682;
inline constexpr int client_height = 357;
inline constexpr DWORD window_style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
inline constexpr DWORD window_ex_style = 0;
inline constexpr int progress_step = 7;

// Colours written as 0xRRGGBB.
inline constexpr COLORREF rgb(unsigned hex) {
    return RGB((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF);
}
inline constexpr COLORREF red = rgb(0xFF0000);
inline constexpr COLORREF grey = rgb(0x808080);
inline constexpr COLORREF light_grey = rgb(0xB2B2B2);
inline constexpr COLORREF black = rgb(0x000000);

// What a control is built as.
enum class Kind { panel, box, label, button, memo, combo, progress, lamp_off, lamp_on, radio, check };

enum Flags : unsigned {
    f_none = 0,
    f_hidden = 1u << 0,
    f_wrap = 1u << 1,     // the label wraps within its width; otherwise it sizes to its text
    f_upward = 1u << 2,   // the label reads upwards
    f_rounded = 1u << 3,  // the box has curved corners
    f_colour = 1u << 4,   // the box paints its own colour from the start
    f_checked = 1u << 5,
};

struct Spec {
    int id;
    int parent;  // 0: the main window
    Kind kind;
    int x, y, w, h;
    const char* text;
    const char* face;
    int points;
    bool bold;
    COLORREF colour;  // text colour of labels; own colour of panels and boxes
    unsigned flags;
};

// The layout of `Tessel`, parents before their children: places relative to the containing
// control.
std::span<const Spec> layout();

inline constexpr int family_radios[] = {id_RadioP16, id_RadioP18, id_RadioP24, id_RadioDsPic};

// The layout's entry of a control id; nullptr if it has none.
const Spec* spec_of(int id);
// The control id of a window control; 0 for a control of the Linux window.
int id_of(Control c);

}  // namespace flintwise::win
