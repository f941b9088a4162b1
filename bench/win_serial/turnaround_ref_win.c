/* The reference turnaround on Windows: a minimal Win32 host answering the firmware's requests on a
 * COM port as fast as plain blocking ReadFile and WriteFile allow. Run it under wine with the port
 * mapped to the simulator's pty; the simulator records the figures.
 *   turnaround_ref_win.exe COM1 IMAGE_BYTES */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

enum { pad_count = 63 };

static int read_byte(HANDLE h, unsigned char* c) {
    DWORD n = 0;
    return ReadFile(h, c, 1, &n, NULL) && n == 1;
}

static int write_byte(HANDLE h, unsigned char c) {
    DWORD n = 0;
    return WriteFile(h, &c, 1, &n, NULL) && n == 1;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s COMn IMAGE_BYTES\n", argv[0]);
        return 2;
    }
    long image = atol(argv[2]);
    if (image < 0) image = 0;
    char path[64];
    snprintf(path, sizeof path, "\\\\.\\%s", argv[1]);
    HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "%s: error %lu\n", argv[1], (unsigned long)GetLastError());
        return 1;
    }
    DCB dcb = {0};
    dcb.DCBlength = sizeof dcb;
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
    /* A read returns as soon as its one byte is there; a silent line ends the run. */
    COMMTIMEOUTS t = {0, 0, 10000, 0, 1000};
    SetCommTimeouts(h, &t);

    unsigned char c = 0;
    while (read_byte(h, &c) && c != 'g') {
    }
    if (c != 'g' || !write_byte(h, 'r')) {
        fprintf(stderr, "no handshake\n");
        return 1;
    }
    long sent = 0;
    while (sent < image + pad_count && read_byte(h, &c)) {
        if (c != 'y' && c != 'x') continue; /* a "g" still queued from the handshake */
        if (!write_byte(h, sent < image ? (unsigned char)(sent * 7) : 0xFF)) break;
        ++sent;
    }
    CloseHandle(h);
    printf("image %ld bytes + %d pad bytes, %ld answered\n", image, pad_count, sent);
    return sent == image + pad_count ? 0 : 1;
}
