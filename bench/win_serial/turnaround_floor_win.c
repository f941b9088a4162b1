/* The floor of Flintwise.exe's turnaround under wine: the minimal Win32 host plus the window-event
 * passes that the program's upload must make, and nothing else. There is one shown window. A poll
 * reads without waiting, as the program's polls do; a poll whose read leaves the input queue empty
 * is followed by the receive lamp's two passes (its change handler's, then the lamp component's),
 * every upload poll by the wait's own pass, and every write by the transmit lamp's two passes. A
 * pass handles messages until the queue is empty; under wine even an empty one is a round trip to
 * the wineserver, so this host shows what those passes alone cost.
 *   turnaround_floor_win.exe COM1 IMAGE_BYTES */
#include <windows.h>

#include <stdio.h>

#include "turnaround_port_win.h"

/* A line silent this long ends the run, as the minimal host's read time-out does. */
enum { silent_limit_ms = 10000 };

static unsigned long passes;

static void pass(void) {
    MSG m;
    while (PeekMessageW(&m, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    ++passes;
}

/* One poll: the byte that waits, if any, without waiting; 0 when the port fails. The queue is
 * asked first, as the program's port does, which also tells whether the read leaves it empty. */
static int poll_byte(HANDLE h, unsigned char* c, int* got) {
    DWORD errors = 0, n = 0;
    COMSTAT stat = {0};
    if (!ClearCommError(h, &errors, &stat)) return 0;
    if (stat.cbInQue > 0 && !ReadFile(h, c, 1, &n, NULL)) return 0;
    *got = n == 1;
    if (stat.cbInQue <= n) {
        pass();
        pass();
    }
    return 1;
}

/* Polls until one of the two characters comes; the connect wait makes no pass of its own, the
 * upload's waits one per poll. */
static int wait_for(HANDLE h, const char* wanted, int wait_pass, unsigned char* c, unsigned long* polls) {
    DWORD quiet_since = GetTickCount();
    for (;;) {
        int got = 0;
        if (!poll_byte(h, c, &got)) return 0;
        ++*polls;
        if (wait_pass) pass();
        if (got && (*c == wanted[0] || *c == wanted[1])) return 1;
        if (got) quiet_since = GetTickCount();
        else if (GetTickCount() - quiet_since > silent_limit_ms) return 0;
    }
}

static int answer(HANDLE h, unsigned char c) {
    if (!turnaround_write_byte(h, c)) return 0;
    pass();
    pass();
    return 1;
}

static HWND show_window(void) {
    WNDCLASSW wc = {0};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(NULL);
    wc.hCursor = LoadCursorW(NULL, (LPCWSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"FlintwiseTurnaroundFloor";
    if (!RegisterClassW(&wc)) return NULL;
    HWND w = CreateWindowExW(0, wc.lpszClassName, L"Turnaround floor", WS_OVERLAPPEDWINDOW, 0, 0, 489,
                             400, NULL, NULL, wc.hInstance, NULL);
    if (w == NULL) return NULL;
    ShowWindow(w, SW_SHOWNORMAL);
    UpdateWindow(w);
    return w;
}

int main(int argc, char** argv) {
    const char* port = NULL;
    long image = 0;
    if (!turnaround_args(argc, argv, &port, &image)) return 2;
    if (show_window() == NULL) {
        fprintf(stderr, "no window: error %lu\n", (unsigned long)GetLastError());
        return 1;
    }
    pass(); /* the window's first paint, before the line opens */
    HANDLE h = turnaround_open(port, (COMMTIMEOUTS){MAXDWORD, 0, 0, 0, 1000});
    if (h == INVALID_HANDLE_VALUE) return 1;

    unsigned char c = 0;
    unsigned long polls = 0;
    if (!wait_for(h, "gg", 0, &c, &polls) || !answer(h, 'r')) {
        fprintf(stderr, "no handshake\n");
        return 1;
    }
    const long total = image + turnaround_pad_count;
    long sent = 0;
    polls = 0;
    passes = 0;
    /* A "g" still queued from the handshake is dropped like any other character. */
    while (sent < total && wait_for(h, "yx", 1, &c, &polls) && answer(h, turnaround_answer(sent, image)))
        ++sent;
    CloseHandle(h);
    printf("image %ld bytes + %d pad bytes, %ld answered; per request %.2f polls, %.2f passes\n", image,
           turnaround_pad_count, sent, sent ? (double)polls / sent : 0.0, sent ? (double)passes / sent : 0.0);
    return sent == total ? 0 : 1;
}
