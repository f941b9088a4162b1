// A read-only log window of our own: its lines live in memory and only the visible ones are
// painted, so an append costs the same at the end of a 65536-line log as at its start.
#pragma once

#include <windows.h>

#include <string>

namespace flintwise::win {

inline constexpr const wchar_t* log_view_class = L"FlintwiseLog";

// Registers the window class once per instance; false if it cannot be registered.
bool register_log_view(HINSTANCE instance);

// A log view child window with a client edge and a vertical scroll bar. It paints its lines in
// the font it is given (WM_SETFONT) in text_colour on the window colour. It answers WM_GETTEXT
// and WM_GETTEXTLENGTH with its lines joined by "\r\n", EM_GETLINECOUNT, and EM_GETLIMITTEXT
// (it has no limit of its own). Ctrl+C and its context menu's "Copy" put the whole log on the
// clipboard.
HWND create_log_view(HINSTANCE instance, HWND parent, int id, int x, int y, int w, int h,
                     DWORD style, COLORREF text_colour);

// Adds one line (UTF-8) at the end. The view follows the end while the user is at the end; the screen
// catches up at most every few tens of milliseconds, however fast lines come.
void log_view_append(HWND view, const std::string& line);
void log_view_clear(HWND view);

}  // namespace flintwise::win
