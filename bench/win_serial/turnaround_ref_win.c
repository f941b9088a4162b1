/* The reference turnaround on Windows: a minimal Win32 host answering the firmware's requests on a
 * COM port as fast as plain blocking ReadFile and WriteFile allow. Run it under wine with the port
 * mapped to the simulator's pty; the simulator records the figures.
 *   turnaround_ref_win.exe COM1 IMAGE_BYTES */
#include <windows.h>

#include <stdio.h>

#include "turnaround_port_win.h"

static int read_byte(HANDLE h, unsigned char* c) {
    DWORD n = 0;
    return ReadFile(h, c, 1, &n, NULL) && n == 1;
}

int main(int argc, char** argv) {
    const char* port = NULL;
    long image = 0;
    if (!turnaround_args(argc, argv, &port, &image)) return 2;
    /* A read returns as soon as its one byte is there; a silent line ends the run. */
    HANDLE h = turnaround_open(port, (COMMTIMEOUTS){0, 0, 10000, 0, 1000});
    if (h == INVALID_HANDLE_VALUE) return 1;

    unsigned char c = 0;
    while (read_byte(h, &c) && c != 'g') {
    }
    if (c != 'g' || !turnaround_write_byte(h, 'r')) {
        fprintf(stderr, "no handshake\n");
        return 1;
    }
    const long total = image + turnaround_pad_count;
    long sent = 0;
    while (sent < total && read_byte(h, &c)) {
        if (c != 'y' && c != 'x') continue; /* a "g" still queued from the handshake */
        if (!turnaround_write_byte(h, turnaround_answer(sent, image))) break;
        ++sent;
    }
    CloseHandle(h);
    printf("image %ld bytes + %d pad bytes, %ld answered\n", image, turnaround_pad_count, sent);
    return sent == total ? 0 : 1;
}
