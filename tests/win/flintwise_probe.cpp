// Test driver run under wine beside Flintwise.exe: reads the window's state through Win32
// messages, prints it as lines of text, and acts on it as a user or the shell would.
//
//   flintwise_probe wait                 wait (up to 30 s) until the main window is visible
//   flintwise_probe state                print the window, every control and the logs
//   flintwise_probe click NAME           click a button (BM_CLICK)
//   flintwise_probe drop PATH...         drop files onto the window, as the shell does (wide names)
//   flintwise_probe dropansi PATH...     the same with names in the ANSI code page
//   flintwise_probe copydata HEX         hand the window a drop block of these bytes as they are;
//                                        prints whether it took it
//   flintwise_probe opendialog PATH      type PATH into the open dialog and confirm it
//   flintwise_probe openpreset           print what the open dialog started with (its name field
//                                        and the folder it shows), then cancel it
//   flintwise_probe dialog               print the text of the topmost dialog box, then close it
//   flintwise_probe dialogup             wait (up to 30 s) until a dialog box is up, and leave it
//   flintwise_probe close                Close on the taskbar button: WM_CLOSE to the owner window
//   flintwise_probe move X Y             move the main window to X, Y, as a drag of its caption does
//   flintwise_probe closeunder           once a dialog box is up, WM_CLOSE to the main window,
//                                        shown or not (as taskkill sends it)
//   flintwise_probe endsession [cancel]  the session's end as the system brings it, to every
//                                        top-level window of the program (cancel: the end called
//                                        off), but the process is left to itself afterwards; prints
//                                        each window's answers and what became of the process
//   flintwise_probe setup                print the setup dialog: its lists, their items and picks
//   flintwise_probe setup pick LIST TEXT pick TEXT in the list labelled LIST ("Baud rate", ...)
//   flintwise_probe setup close          the setup dialog's close box
//
// Arguments are taken in their wide form, and the output is UTF-8.
#include <windows.h>

#include <commdlg.h>
#include <fcntl.h>
#include <io.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/control_ids.h"
#include "platform/win/setup_dialog.h"

namespace fw = flintwise::win;

namespace {

constexpr DWORD wait_limit_ms = 30000;

// Asked in UTF-16: the common controls are Unicode windows, and wine converts a text that
// crosses processes reliably only in that direction.
std::string narrow(const std::wstring& w, UINT code_page = CP_UTF8) {
    if (w.empty()) return {};
    const int n = WideCharToMultiByte(code_page, 0, w.data(), static_cast<int>(w.size()), nullptr,
                                      0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(code_page, 0, w.data(), static_cast<int>(w.size()), s.data(), n,
                            nullptr, nullptr);
    return s;
}

std::string text_of(HWND h) {
    const LRESULT n = SendMessageW(h, WM_GETTEXTLENGTH, 0, 0);
    if (n <= 0) return {};
    std::wstring w(static_cast<std::size_t>(n) + 1, L'\0');
    const LRESULT got = SendMessageW(h, WM_GETTEXT, static_cast<WPARAM>(n + 1),
                                     reinterpret_cast<LPARAM>(w.data()));
    w.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return narrow(w);
}

// Escapes line breaks so that every value stays on its line.
std::string escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", begin);
        lines.push_back(text.substr(begin, end == std::string::npos ? end : end - begin));
        if (end == std::string::npos) break;
        begin = end + 2;
    }
    return lines;
}

HWND main_window() { return FindWindowA(fw::main_window_class, nullptr); }

HWND find_child(HWND parent, int id) {
    struct Search {
        int id;
        HWND found;
    } s{id, nullptr};
    EnumChildWindows(
        parent,
        [](HWND h, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            if (GetDlgCtrlID(h) == s->id) {
                s->found = h;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
}

int id_by_name(const char* name) {
    for (const auto& c : fw::control_names)
        if (std::strcmp(c.name, name) == 0) return c.id;
    return 0;
}

int fail(const char* what) {
    std::fprintf(stderr, "flintwise_probe: %s\n", what);
    return 1;
}

HWND wait_for_main() {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < wait_limit_ms) {
        HWND w = main_window();
        if (w != nullptr && IsWindowVisible(w)) return w;
        Sleep(100);
    }
    return nullptr;
}

int cmd_state(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    RECT c{};
    GetClientRect(w, &c);
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    std::printf("window.caption\t%s\n", escaped(text_of(w)).c_str());
    std::printf("window.rect\t%ld\t%ld\t%ld\t%ld\n", r.left, r.top, r.right - r.left,
                r.bottom - r.top);
    std::printf("window.client\t%ld\t%ld\t%ld\t%ld\n", origin.x, origin.y, c.right, c.bottom);
    std::printf("window.visible\t%d\n", IsWindowVisible(w) ? 1 : 0);
    std::printf("window.zoomed\t%d\n", IsZoomed(w) ? 1 : 0);
    if (HWND owner = GetWindow(w, GW_OWNER))
        std::printf("application.title\t%s\n", escaped(text_of(owner)).c_str());
    static const struct {
        unsigned which;
        const char* name;
    } values[] = {{fw::query_window_tag, "window_tag"},     {fw::query_timer_enabled, "timer"},
                  {fw::query_family_index, "family_index"}, {fw::query_close_checked, "close_checked"},
                  {fw::query_upload_tag, "upload_tag"},     {fw::query_activity_tag, "activity_tag"},
                  {fw::query_progress_step, "progress_step"}};
    for (const auto& v : values)
        std::printf("value.%s\t%ld\n", v.name,
                    static_cast<long>(SendMessageA(w, fw::msg_query_value, v.which, 0)));

    for (const auto& cn : fw::control_names) {
        HWND h = find_child(w, cn.id);
        if (h == nullptr) {
            std::printf("control\t%s\tmissing\n", cn.name);
            continue;
        }
        RECT cr{};
        GetWindowRect(h, &cr);
        // Where a user's pointer finds it, for clicks made with the real mouse.
        std::printf("screen\t%s\t%ld\t%ld\t%ld\t%ld\n", cn.name, cr.left, cr.top,
                    cr.right - cr.left, cr.bottom - cr.top);
        MapWindowPoints(HWND_DESKTOP, GetParent(h), reinterpret_cast<POINT*>(&cr), 2);
        char cls[64] = {};
        GetClassNameA(h, cls, sizeof cls);
        // The painted controls say themselves: a lit lamp is drawn, not shown as a window.
        const bool own_visible = std::strcmp(cls, "FlintwiseView") == 0
                                     ? SendMessageA(h, fw::msg_query_shown, 0, 0) != 0
                                     : (GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE) != 0;
        std::printf("control\t%s\t%ld\t%ld\t%ld\t%ld\t%d\t%d\t%s\t%s\n", cn.name, cr.left, cr.top,
                    cr.right - cr.left, cr.bottom - cr.top, own_visible ? 1 : 0,
                    IsWindowEnabled(h) ? 1 : 0, cls, escaped(text_of(h)).c_str());
        if (std::strcmp(cls, "FlintwiseView") == 0) {
            const auto colour = static_cast<COLORREF>(SendMessageA(h, fw::msg_query_colour, 0, 0));
            std::printf("colour\t%s\t%02X%02X%02X\t%ld\n", cn.name, GetRValue(colour),
                        GetGValue(colour), GetBValue(colour),
                        static_cast<long>(SendMessageA(h, fw::msg_query_look, 0, 0)));
        }
    }
    if (HWND p = find_child(w, fw::id_ProgressBar1))
        std::printf("progress\t%ld\t%ld\n", static_cast<long>(SendMessageA(p, PBM_GETPOS, 0, 0)),
                    static_cast<long>(SendMessageA(p, PBM_GETRANGE, FALSE, 0)));
    if (HWND m = find_child(w, fw::id_MCUComboBox)) {
        const LRESULT n = SendMessageA(m, CB_GETCOUNT, 0, 0);
        std::printf("mcu.count\t%ld\n", static_cast<long>(n));
        std::printf("mcu.selected\t%ld\n", static_cast<long>(SendMessageA(m, CB_GETCURSEL, 0, 0)));
        for (LRESULT i = 0; i < n; ++i) {
            wchar_t item[256] = {};
            if (SendMessageW(m, CB_GETLBTEXTLEN, i, 0) < 255)
                SendMessageW(m, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
            std::printf("mcu.item\t%ld\t%s\n", static_cast<long>(i), narrow(item).c_str());
        }
    }
    if (HWND s = find_child(w, fw::id_StatusBar1)) {
        std::printf("status.parts\t%ld\n", static_cast<long>(SendMessageA(s, SB_GETPARTS, 0, 0)));
        std::printf("status.text\t%s\n", escaped(text_of(s)).c_str());
    }
    for (const auto& [id, name] : {std::pair{fw::id_MemoHistoryWindow, "history"},
                                   std::pair{fw::id_MemoTerminalWindow, "terminal"}}) {
        HWND m = find_child(w, id);
        if (m == nullptr) continue;
        const std::vector<std::string> lines = lines_of(text_of(m));
        std::printf("%s.count\t%zu\n", name, lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i)
            std::printf("%s.line\t%zu\t%s\n", name, i, lines[i].c_str());
        std::printf("%s.limit\t%ld\n", name, static_cast<long>(SendMessageA(m, EM_GETLIMITTEXT, 0, 0)));
    }
    return 0;
}

int cmd_click(HWND w, const char* name) {
    const int id = id_by_name(name);
    HWND h = id != 0 ? find_child(w, id) : nullptr;
    if (h == nullptr) return fail("no such control");
    // Posted, so that a modal dialog opened by the click does not hold the probe.
    PostMessageA(h, BM_CLICK, 0, 0);
    return 0;
}

// Hands the window a drop block; false if it did not answer or did not take it. Wine carries no
// drop handle between processes, so the block travels as WM_COPYDATA and the window posts
// itself the WM_DROPFILES.
bool send_drop_block(HWND w, const std::vector<char>& block) {
    COPYDATASTRUCT cd{};
    cd.dwData = fw::copydata_drop;
    cd.cbData = static_cast<DWORD>(block.size());
    cd.lpData = const_cast<char*>(block.data());
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(w, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cd), SMTO_ABORTIFHUNG,
                               wait_limit_ms, &result) != 0 &&
           result == TRUE;
}

// A real DROPFILES block: wide names as the shell sends them, or names in the ANSI code page.
int cmd_drop(HWND w, const std::vector<std::wstring>& names, bool wide) {
    std::vector<char> block(sizeof(DROPFILES), '\0');
    auto* df = reinterpret_cast<DROPFILES*>(block.data());
    df->pFiles = sizeof(DROPFILES);
    df->fWide = wide ? TRUE : FALSE;
    for (const std::wstring& n : names) {
        if (wide) {
            const auto* bytes = reinterpret_cast<const char*>(n.c_str());
            block.insert(block.end(), bytes, bytes + (n.size() + 1) * sizeof(wchar_t));
        } else {
            const std::string a = narrow(n, CP_ACP);
            block.insert(block.end(), a.c_str(), a.c_str() + a.size() + 1);
        }
    }
    block.insert(block.end(), wide ? sizeof(wchar_t) : 1, '\0');
    if (!send_drop_block(w, block)) return fail("the window did not take the drop");
    return 0;
}

int cmd_copydata(HWND w, const std::wstring& hex) {
    std::vector<char> block;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        block.push_back(static_cast<char>(std::wcstol(hex.substr(i, 2).c_str(), nullptr, 16)));
    std::printf("copydata.taken\t%d\n", send_drop_block(w, block) ? 1 : 0);
    return 0;
}

HWND wait_for_dialog() {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < wait_limit_ms) {
        HWND d = FindWindowA("#32770", nullptr);
        if (d != nullptr && IsWindowVisible(d)) return d;
        Sleep(100);
    }
    return nullptr;
}

// The file-name field: the edit of the combo box cmb13 (0x47C), or the plain edit edt1 (0x480),
// wherever it lies among the dialog's descendants.
HWND name_field(HWND d) {
    struct Search {
        HWND edit = nullptr;
    } search;
    EnumChildWindows(
        d,
        [](HWND h, LPARAM lp) -> BOOL {
            char cls[64] = {};
            GetClassNameA(h, cls, sizeof cls);
            if (_stricmp(cls, "Edit") != 0) return TRUE;
            const int id = GetDlgCtrlID(h);
            const int parent_id = GetDlgCtrlID(GetParent(h));
            if (id == 0x480 || id == 0x47C || parent_id == 0x47C) {
                reinterpret_cast<Search*>(lp)->edit = h;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.edit;
}

int cmd_open_dialog(const std::wstring& path) {
    HWND d = wait_for_dialog();
    if (d == nullptr) return fail("no file dialog appeared within 30 s");
    HWND edit = name_field(d);
    if (edit == nullptr) return fail("the dialog has no file-name field");
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(d, IDOK)));
    return 0;
}

// The folder an open dialog shows: CDM_GETFOLDERPATH writes it into a buffer that must lie in
// the dialog's own process.
std::string dialog_folder(HWND d) {
    DWORD pid = 0;
    GetWindowThreadProcessId(d, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ, FALSE, pid);
    if (process == nullptr) return {};
    std::wstring folder(MAX_PATH, L'\0');
    const SIZE_T bytes = folder.size() * sizeof(wchar_t);
    void* remote = VirtualAllocEx(process, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (remote != nullptr) {
        const LRESULT n = SendMessageW(d, CDM_GETFOLDERPATH, static_cast<WPARAM>(folder.size()),
                                       reinterpret_cast<LPARAM>(remote));
        SIZE_T got = 0;
        if (n > 0 && ReadProcessMemory(process, remote, folder.data(), bytes, &got))
            folder.resize(wcsnlen(folder.c_str(), folder.size()));
        else
            folder.clear();
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    } else {
        folder.clear();
    }
    CloseHandle(process);
    return narrow(folder);
}

int cmd_open_preset() {
    HWND d = wait_for_dialog();
    if (d == nullptr) return fail("no file dialog appeared within 30 s");
    HWND edit = name_field(d);
    if (edit == nullptr) return fail("the dialog has no file-name field");
    std::printf("opendialog.name\t%s\n", escaped(text_of(edit)).c_str());
    std::printf("opendialog.folder\t%s\n", escaped(dialog_folder(d)).c_str());
    PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(d, IDCANCEL)));
    return 0;
}

// One line "key<TAB>text" for each text a dialog box shows.
void print_dialog_texts(HWND d, const char* key) {
    EnumChildWindows(
        d,
        [](HWND h, LPARAM lp) -> BOOL {
            char cls[64] = {};
            GetClassNameA(h, cls, sizeof cls);
            if (_stricmp(cls, "Static") == 0) {
                const std::string t = text_of(h);
                if (!t.empty())
                    std::printf("%s\t%s\n", reinterpret_cast<const char*>(lp), escaped(t).c_str());
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(key));
}

int cmd_dialog() {
    HWND d = wait_for_dialog();
    if (d == nullptr) return fail("no dialog appeared within 30 s");
    std::printf("dialog.title\t%s\n", escaped(text_of(d)).c_str());
    // Whether the main window was already on the screen while this dialog was up.
    HWND w = main_window();
    std::printf("dialog.main_visible\t%d\n", w != nullptr && IsWindowVisible(w) ? 1 : 0);
    print_dialog_texts(d, "dialog.text");
    PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(d, IDOK)));
    return 0;
}

std::vector<HWND> windows_of(DWORD pid) {
    struct Search {
        DWORD pid;
        std::vector<HWND> found;
    } s{pid, {}};
    EnumWindows(
        [](HWND h, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            DWORD owner = 0;
            GetWindowThreadProcessId(h, &owner);
            if (owner == s->pid) s->found.push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// As the system does, WM_QUERYENDSESSION to every top-level window and then WM_ENDSESSION; a
// window that takes longer than the system would wait counts as one that held the end up.
// Unlike the system, nothing ends the process then: for 5 s the probe watches whether it ends
// by itself, or shows a dialog (the work the session's end stopped going on).
int cmd_end_session(HWND w, bool cancel) {
    constexpr UINT answer_limit_ms = 5000;
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (process == nullptr) return fail("cannot watch the program's process");
    const std::vector<HWND> windows = windows_of(pid);
    for (HWND h : windows) {
        DWORD_PTR answer = 0;
        const bool answered = SendMessageTimeoutW(h, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL,
                                                  answer_limit_ms, &answer) != 0;
        std::printf("session.query\t%s\n", answered ? (answer ? "yes" : "no") : "no answer");
    }
    for (HWND h : windows) {
        DWORD_PTR answer = 0;
        // A process that ends inside the message gives no answer; that is what it may do.
        if (!SendMessageTimeoutW(h, WM_ENDSESSION, cancel ? FALSE : TRUE, 0, SMTO_NORMAL,
                                 answer_limit_ms, &answer) &&
            WaitForSingleObject(process, 0) != WAIT_OBJECT_0)
            std::printf("session.end\tno answer\n");
    }
    const DWORD start = GetTickCount();
    const char* after = "running";
    while (GetTickCount() - start < 5000) {
        if (WaitForSingleObject(process, 100) == WAIT_OBJECT_0) {
            after = "ended";
            break;
        }
        for (HWND h : windows_of(pid)) {
            char cls[64] = {};
            GetClassNameA(h, cls, sizeof cls);
            if (std::strcmp(cls, "#32770") == 0 && IsWindowVisible(h)) {
                std::printf("session.dialog\t%s\n", escaped(text_of(h)).c_str());
                print_dialog_texts(h, "session.dialog_text");
                after = "dialog";
            }
        }
        if (std::strcmp(after, "dialog") == 0) break;
    }
    std::printf("session.after\t%s\n", after);
    CloseHandle(process);
    return 0;
}

HWND wait_for_setup() {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < wait_limit_ms) {
        HWND d = FindWindowW(L"#32770", fw::setup_caption);
        if (d != nullptr && IsWindowVisible(d)) return d;
        Sleep(100);
    }
    return nullptr;
}

std::string item_text(HWND list, LRESULT i) {
    const LRESULT n = SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    if (n == CB_ERR || n > 1000) return {};
    std::wstring w(static_cast<std::size_t>(n) + 1, L'\0');
    SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(w.data()));
    w.resize(static_cast<std::size_t>(n));
    return narrow(w);
}

void print_screen(const char* kind, const std::string& name, HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    std::printf("%s\t%s\t%ld\t%ld\t%ld\t%ld\t%d\n", kind, name.c_str(), r.left, r.top,
                r.right - r.left, r.bottom - r.top, IsWindowEnabled(h) ? 1 : 0);
}

int cmd_setup(int argc, char** argv) {
    HWND d = wait_for_setup();
    if (d == nullptr) return fail("no Setup dialog appeared within 30 s");
    if (argc == 1 && std::strcmp(argv[0], "close") == 0) {
        PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[0], "pick") == 0) {
        for (int i = 0; i < fw::setup_list_count; ++i) {
            if (text_of(GetDlgItem(d, fw::id_SetupPort + i + 10)) != argv[1]) continue;
            HWND list = GetDlgItem(d, fw::id_SetupPort + i);
            const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
            for (LRESULT k = 0; k < count; ++k) {
                if (item_text(list, k) != argv[2]) continue;
                SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(k), 0);
                SendMessageW(d, WM_COMMAND, MAKEWPARAM(fw::id_SetupPort + i, CBN_SELCHANGE),
                             reinterpret_cast<LPARAM>(list));
                return 0;
            }
            return fail("no such item in that list");
        }
        return fail("no list with that label");
    }
    if (argc != 0) return fail("setup [pick LIST TEXT | close]");
    std::printf("setup.title\t%s\n", text_of(d).c_str());
    HWND owner = GetWindow(d, GW_OWNER);
    std::printf("setup.owner_enabled\t%d\n", owner != nullptr && IsWindowEnabled(owner) ? 1 : 0);
    std::printf("setup.group\t%s\n", text_of(GetDlgItem(d, fw::id_SetupGroup)).c_str());
    for (int i = 0; i < fw::setup_list_count; ++i) {
        const std::string label = text_of(GetDlgItem(d, fw::id_SetupPort + i + 10));
        HWND list = GetDlgItem(d, fw::id_SetupPort + i);
        const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
        const LRESULT selected = SendMessageW(list, CB_GETCURSEL, 0, 0);
        const bool drop_down_list = (GetWindowLongW(list, GWL_STYLE) & 3) == CBS_DROPDOWNLIST;
        std::printf("setup.list\t%s\t%ld\t%s\t%ld\t%d\n", label.c_str(), static_cast<long>(selected),
                    selected >= 0 ? item_text(list, selected).c_str() : "", static_cast<long>(count),
                    drop_down_list ? 1 : 0);
        for (LRESULT k = 0; k < count; ++k)
            std::printf("setup.item\t%s\t%ld\t%s\n", label.c_str(), static_cast<long>(k),
                        item_text(list, k).c_str());
        print_screen("setup.screen", label, list);
    }
    print_screen("setup.screen", text_of(GetDlgItem(d, IDOK)), GetDlgItem(d, IDOK));
    print_screen("setup.screen", text_of(GetDlgItem(d, IDCANCEL)), GetDlgItem(d, IDCANCEL));
    print_screen("setup.screen", "dialog", d);
    return 0;
}

}  // namespace

int main() {
    // Plain \n line ends on a pipe, whatever the runtime's text mode would add.
    _setmode(_fileno(stdout), _O_BINARY);
    int count = 0;
    LPWSTR* wargv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wargv == nullptr) return fail("cannot read the command line");
    const std::vector<std::wstring> args(wargv + std::min(count, 1), wargv + count);
    LocalFree(wargv);
    const std::size_t argc = args.size();
    if (argc < 1)
        return fail("usage: flintwise_probe wait|state|click|drop|dropansi|copydata|opendialog|openpreset|dialog|endsession|setup ...");
    std::vector<std::string> utf8_args;
    for (const std::wstring& a : args) utf8_args.push_back(narrow(a));
    std::vector<char*> utf8_argv;
    for (std::string& a : utf8_args) utf8_argv.push_back(a.data());
    const std::string cmd = utf8_args[0];
    if (cmd == "opendialog") return argc == 2 ? cmd_open_dialog(args[1]) : fail("opendialog PATH");
    if (cmd == "openpreset") return cmd_open_preset();
    if (cmd == "dialog") return cmd_dialog();
    if (cmd == "setup") return cmd_setup(static_cast<int>(argc) - 1, utf8_argv.data() + 1);
    if (cmd == "dialogup") return wait_for_dialog() != nullptr ? 0 : fail("no dialog appeared within 30 s");
    if (cmd == "closeunder") {
        if (wait_for_dialog() == nullptr) return fail("no dialog appeared within 30 s");
        HWND hidden = main_window();
        if (hidden == nullptr) return fail("no Flintwise window");
        PostMessageA(hidden, WM_CLOSE, 0, 0);
        return 0;
    }
    HWND w = wait_for_main();
    if (w == nullptr) return fail("the Flintwise window did not appear within 30 s");
    if (cmd == "wait") return 0;
    if (cmd == "state") return cmd_state(w);
    if (cmd == "close") {
        HWND owner = GetWindow(w, GW_OWNER);
        PostMessageA(owner != nullptr ? owner : w, WM_CLOSE, 0, 0);
        return 0;
    }
    if (cmd == "endsession") {
        if (argc == 1 || (argc == 2 && utf8_args[1] == "cancel")) return cmd_end_session(w, argc == 2);
        return fail("endsession [cancel]");
    }
    if (cmd == "move") {
        if (argc != 3) return fail("move X Y");
        const int x = std::atoi(utf8_args[1].c_str()), y = std::atoi(utf8_args[2].c_str());
        return SetWindowPos(w, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)
                   ? 0
                   : fail("the window did not move");
    }
    if (cmd == "click") return argc == 2 ? cmd_click(w, utf8_args[1].c_str()) : fail("click NAME");
    const std::vector<std::wstring> names(args.begin() + 1, args.end());
    if (cmd == "drop") return argc >= 2 ? cmd_drop(w, names, true) : fail("drop PATH...");
    if (cmd == "dropansi") return argc >= 2 ? cmd_drop(w, names, false) : fail("dropansi PATH...");
    if (cmd == "copydata") return argc == 2 ? cmd_copydata(w, args[1]) : fail("copydata HEX");
    return fail("unknown command");
}
