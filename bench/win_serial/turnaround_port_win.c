/* What the Win32 turnaround hosts share: their arguments, the line, a byte written, the answers. */
#include "turnaround_port_win.h"

#include <stdio.h>
#include <stdlib.h>

/* atol gives 0 for text that is not a number, and negatives are clamped to 0, so such a run
   answers only the pad bytes. */
int turnaround_args(int argc, char** argv, const char** port, long* image) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s COMn IMAGE_BYTES\n", argv[0]);
        return 0;
    }
    *port = argv[1];
    *image = atol(argv[2]);
    if (*image < 0) *image = 0;
    return 1;
}

HANDLE turnaround_open(const char* port, COMMTIMEOUTS timeouts) {
    char path[64];
    snprintf(path, sizeof path, "\\\\.\\%s", port);
    HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "%s: error %lu\n", port, (unsigned long)GetLastError());
        return h;
    }
    DCB dcb = {0};
    dcb.DCBlength = sizeof dcb;
    /* The port's current settings are read first, so every field not set below keeps its value. */
    GetCommState(h, &dcb);
    dcb.BaudRate = CBR_115200;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fOutxCtsFlow = dcb.fOutxDsrFlow = dcb.fOutX = dcb.fInX = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    SetCommState(h, &dcb);
    SetCommTimeouts(h, &timeouts);
    return h;
}

int turnaround_write_byte(HANDLE h, unsigned char c) {
    DWORD n = 0;
    return WriteFile(h, &c, 1, &n, NULL) && n == 1;
}

/* Image byte n is the low 8 bits of n * 7, for example request 40 gives 280 = 0x118, sent as 0x18;
   each request after the image is answered with 0xFF. */
unsigned char turnaround_answer(long sent, long image) {
    return sent < image ? (unsigned char)(sent * 7) : 0xFF;
}
