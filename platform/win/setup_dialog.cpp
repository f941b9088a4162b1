// The modal port setup dialog "Setup" of Flintwise.exe: six drop-down lists, OK and Cancel.
#include "platform/win/setup_dialog.h"

#include <type_traits>
#include <string>
#include <vector>

#include "core/ascii_case.h"
#include "platform/win/utf8_text.h"

namespace flintwise::win {

namespace {

// The baud-rate list gets one entry for each BaudRate value from 0 to br256000, so a list index is
// the enum value itself, both when filling and in take.
constexpr int baud_rate_count = static_cast<int>(BaudRate::br256000) + 1;
constexpr const char* data_bits_texts[] = {"5", "6", "7", "8"};
constexpr const char* stop_bits_texts[] = {"1", "1.5", "2"};
constexpr const char* parity_texts[] = {"None", "Odd", "Even", "Mark", "Space"};
constexpr const char* flow_control_texts[] = {"Hardware", "Software", "None", "Custom"};
constexpr const wchar_t* list_labels[setup_list_count] = {L"Port",      L"Baud rate", L"Data bits",
                                                          L"Stop bits", L"Parity",    L"Flow control"};

// A dialog template built in memory: a DLGTEMPLATE and its items, in dialog units.
class Template {
public:
    // Writes the DLGTEMPLATE header in order: style, extended style, item count, x, y, width,
    // height, menu, class and caption; DS_SETFONT in the style is what makes the system read the
    // point size and face that follow.
    Template(DWORD style, short w, short h, const wchar_t* caption, WORD points, const wchar_t* face) {
        dword(style);
        dword(0);             // extended style
        // Remembers where the item count sits so that each Item can raise it in place.
        count_at_ = words_.size();
        word(0);              // number of items, counted as they are added
        word(0), word(0), word(static_cast<WORD>(w)), word(static_cast<WORD>(h));
        word(0);              // no menu
        word(0);              // the standard dialog class
        text(caption);
        word(points);
        text(face);
    }

    // cls: the atom of a system class (0x80 button, 0x82 static, 0x85 combo box).
    void Item(WORD cls, int id, DWORD style, short x, short y, short w, short h, const wchar_t* caption) {
        // Parity of the WORD count decides DWORD alignment, counted from the template's start.
        if (words_.size() % 2 != 0) word(0);  // each item starts on a DWORD boundary
        dword(style | WS_CHILD | WS_VISIBLE);
        dword(0);
        word(static_cast<WORD>(x)), word(static_cast<WORD>(y));
        word(static_cast<WORD>(w)), word(static_cast<WORD>(h));
        word(static_cast<WORD>(id));
        // 0xFFFF before the atom tells the system that the class is given as a number, not as a
        // name.
        word(0xFFFF), word(cls);
        text(caption);
        word(0);  // no creation data
        ++words_[count_at_];
    }

    // The pointer is only good while words_ is unchanged, so Get comes after the last Item; a
    // later Item may move the buffer.
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    void word(WORD w) { words_.push_back(w); }
    void dword(DWORD d) {
        word(LOWORD(d));
        word(HIWORD(d));
    }
    void text(const wchar_t* s) {
        for (; *s != L'\0'; ++s) word(static_cast<WORD>(*s));
        word(0);
    }

    std::vector<WORD> words_;  // WORD-aligned as the system wants it
    std::size_t count_at_ = 0;
};

constexpr WORD button_class = 0x0080;
constexpr WORD static_class = 0x0082;
constexpr WORD combo_class = 0x0085;

// Passed as the dialog's creation parameter and kept in DWLP_USER; both pointers are to locals of
// Execute, which outlive the modal loop.
struct Session {
    SetupChoice* choice;
    const std::vector<std::string>* ports;
};

void add_item(HWND list, const std::wstring& text) {
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void fill_list(HWND dialog, int id, const char* const* texts, int count, int selected) {
    HWND list = GetDlgItem(dialog, id);
    for (int i = 0; i < count; ++i) add_item(list, to_wide(texts[i]));
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// Without CBS_SORT, CB_ADDSTRING appends, so the count read just before adding a port is that
// port's index.
void fill_ports(HWND dialog, const Session& s) {
    HWND list = GetDlgItem(dialog, id_SetupPort);
    const std::string& current = s.choice->port;
    int selected = -1;
    for (const std::string& port : *s.ports) {
        // The same match as the first show's port check.
        if (selected < 0 && equal_ignoring_ascii_case(port, current))
            selected = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
        add_item(list, to_wide(port));
    }
    // A saved port that Windows no longer lists is appended and picked, e.g. ports {COM1, COM3}
    // with current "COM7" gives COM7 at index 2; with an empty current and no match, selected
    // stays -1 and the list shows nothing picked.
    if (selected < 0 && !current.empty()) {
        selected = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
        add_item(list, to_wide(current));
    }
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

void init(HWND dialog, const Session& s) {
    fill_ports(dialog, s);
    // rates is complete before any c_str is taken, so the pointers in rate_texts stay valid
    // through fill_list.
    std::vector<std::string> rates;
    for (int i = 0; i < baud_rate_count; ++i) rates.push_back(baud_rate_text(static_cast<BaudRate>(i)));
    std::vector<const char*> rate_texts;
    for (const std::string& r : rates) rate_texts.push_back(r.c_str());
    fill_list(dialog, id_SetupBaudRate, rate_texts.data(), baud_rate_count,
              static_cast<int>(s.choice->baud_rate));
    // The counts here must match the text arrays and the bounds in take.
    fill_list(dialog, id_SetupDataBits, data_bits_texts, 4, static_cast<int>(s.choice->data_bits));
    fill_list(dialog, id_SetupStopBits, stop_bits_texts, 3, static_cast<int>(s.choice->stop_bits));
    fill_list(dialog, id_SetupParity, parity_texts, 5, static_cast<int>(s.choice->parity));
    fill_list(dialog, id_SetupFlowControl, flow_control_texts, 4,
              static_cast<int>(s.choice->flow_control));

    // Centred over the window it belongs to.
    if (HWND owner = GetWindow(dialog, GW_OWNER); owner != nullptr && IsWindowVisible(owner)) {
        RECT o{}, d{};
        GetWindowRect(owner, &o);
        GetWindowRect(dialog, &d);
        // Centre offsets; an owner narrower than the dialog gives a negative x, e.g. owner 400
        // wide at 0 and dialog 600 wide gives -100, clamped to 0 below.
        const int x = o.left + ((o.right - o.left) - (d.right - d.left)) / 2;
        const int y = o.top + ((o.bottom - o.top) - (d.bottom - d.top)) / 2;
        SetWindowPos(dialog, nullptr, x < 0 ? 0 : x, y < 0 ? 0 : y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

int selection(HWND dialog, int id) {
    return static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
}

// The six picks; a list with nothing picked keeps its value.
void take(HWND dialog, SetupChoice& c) {
    HWND ports = GetDlgItem(dialog, id_SetupPort);
    // The port is read back as text, since its index may point at an appended entry that is not in
    // ports.
    if (const LRESULT i = SendMessageW(ports, CB_GETCURSEL, 0, 0); i != CB_ERR) {
        const LRESULT n = SendMessageW(ports, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        if (n != CB_ERR) {
            // One more character for the NUL that CB_GETLBTEXT writes, cut off after.
            std::wstring name(static_cast<std::size_t>(n) + 1, L'\0');
            SendMessageW(ports, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name.data()));
            name.resize(static_cast<std::size_t>(n));
            c.port = to_utf8(name);
        }
    }
    // Out-of-range indexes, including CB_ERR (-1) when nothing is picked, leave the field as it
    // was rather than cast to an undefined enum value.
    auto pick = [dialog](int id, int count, auto& field) {
        const int i = selection(dialog, id);
        if (i >= 0 && i < count) field = static_cast<std::remove_reference_t<decltype(field)>>(i);
    };
    pick(id_SetupBaudRate, baud_rate_count, c.baud_rate);
    pick(id_SetupDataBits, 4, c.data_bits);
    pick(id_SetupStopBits, 3, c.stop_bits);
    pick(id_SetupParity, 5, c.parity);
    pick(id_SetupFlowControl, 4, c.flow_control);
}

INT_PTR CALLBACK dialog_proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_INITDIALOG:
            // Keeps the Session pointer for the WM_COMMAND that ends the dialog.
            SetWindowLongPtrW(dialog, DWLP_USER, lp);
            init(dialog, *reinterpret_cast<const Session*>(lp));
            return TRUE;  // the focus goes to the first list
        case WM_COMMAND:
            if (HIWORD(wp) != BN_CLICKED) break;
            if (LOWORD(wp) == IDOK) {
                auto* s = reinterpret_cast<Session*>(GetWindowLongPtrW(dialog, DWLP_USER));
                // Writes into Execute's copy, not the caller's choice.
                if (s != nullptr) take(dialog, *s->choice);
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            // Cancel, Esc and the close box all come here as IDCANCEL.
            if (LOWORD(wp) == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            break;
        default: break;
    }
    // FALSE hands the message to the default dialog handling.
    return FALSE;
}

}  // namespace

bool Win32SetupDialog::Execute(SetupChoice& choice, const std::vector<std::string>& ports) {
    // Dialog units; six rows 17 apart from 20 put the last list at 105, inside the group box that
    // runs from 6 to 122.
    constexpr short left = 14, label_w = 50, list_x = 68, list_w = 112, row = 17, first_row = 20;
    Template t(DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 196, 150,
               setup_caption, 8, L"Tahoma");
    t.Item(button_class, id_SetupGroup, BS_GROUPBOX, 7, 6, 182, 116, L" Settings ");
    for (int i = 0; i < setup_list_count; ++i) {
        const short y = static_cast<short>(first_row + i * row);
        // Labels take ids 111 to 116, the list id + 10 that the header promises.
        t.Item(static_class, id_SetupPort + i + 10, SS_LEFT, left, static_cast<short>(y + 2), label_w, 9,
               list_labels[i]);
        // The height is the closed list and its drop-down area.
        t.Item(combo_class, id_SetupPort + i, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, list_x, y,
               list_w, 120, L"");
    }
    t.Item(button_class, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 82, 129, 50, 14, L"OK");
    t.Item(button_class, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 139, 129, 50, 14, L"Cancel");

    // Cancel or a failed dialog leaves the caller's choice untouched; it is copied back only on
    // IDOK.
    SetupChoice picked = choice;
    Session session{&picked, &ports};
    // An owner window that has since been destroyed is dropped, and the dialog opens with no
    // owner.
    HWND owner = owner_ != nullptr && IsWindow(owner_) ? owner_ : nullptr;
    const INT_PTR result = DialogBoxIndirectParamW(instance_, t.Get(), owner, dialog_proc,
                                                   reinterpret_cast<LPARAM>(&session));
    // DialogBoxIndirectParamW returns -1 when the dialog cannot be created, which also counts as
    // not confirmed.
    if (result != IDOK) return false;
    choice = picked;
    return true;
}

}  // namespace flintwise::win
