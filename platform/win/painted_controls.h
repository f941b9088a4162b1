// The controls the window paints itself: panels, boxes, labels, lamps, the progress bar, the
// status panel and the items of the MCU list.
#pragma once

#include <windows.h>

#include <string>

#include "platform/win/layout_table.h"

namespace flintwise::win {

// The window class of every painted control; its creation parameter is the control's Visual.
inline constexpr const wchar_t* view_class = L"FlintwiseView";
// The lamps' and the progress bar's screen catches up on this period, however fast they change.
inline constexpr UINT_PTR lamp_timer_id = 2;
inline constexpr UINT lamp_period_ms = 30;

// What a painted control (panel, box, label, lamp, progress bar) needs to draw itself.
struct Visual {
    Kind kind = Kind::panel;
    HWND hwnd = nullptr;
    Visual* parent = nullptr;
    Visual* lit_lamp = nullptr;  // of an unlit lamp: the lit one it draws while that is shown
    bool lit_shown = false;      // of a lit lamp
    mutable bool drawn_lit = false;  // of an unlit lamp: what it drew last
    bool own_colour = false;  // else it shows its parent's colour
    bool own_look = false;    // opaque and borderless, set at first show
    COLORREF colour = 0;
    bool rounded = false;
    HFONT font = nullptr;
    COLORREF text_colour = 0;
    bool wrap = false;
    bool upward = false;
    int position = 0;
    int max = 100;
    mutable int drawn_position = 0;  // of the progress bar: what it drew last
    mutable int drawn_max = 100;
};

// Registers the painted controls' window class; false if it cannot be registered.
bool register_view_class(HINSTANCE instance);

// The status bar answers WM_GETTEXT with its owner-drawn panel's text, for the probe and for
// screen readers; data is the std::string (UTF-8) the panel shows.
LRESULT CALLBACK status_subclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                 DWORD_PTR data);

// WM_DRAWITEM of the status bar's owner-drawn panel (text in UTF-8) and of the MCU list's items.
void paint_status_panel(const DRAWITEMSTRUCT& item, HFONT font, const std::string& text);
void paint_combo_item(const DRAWITEMSTRUCT& item, HFONT font);

}  // namespace flintwise::win
