/* What the Win32 turnaround hosts share: their arguments, the line as the firmware expects it, one
 * byte written, and the bytes they answer with. */
#pragma once

#include <windows.h>

enum { turnaround_pad_count = 63 };

/* Reads "COMn IMAGE_BYTES"; prints the usage and returns 0 when they are not there. */
int turnaround_args(int argc, char** argv, const char** port, long* image);

/* The port opened at 115200 8N1 without flow control, with these time-outs; INVALID_HANDLE_VALUE
 * (with a message on stderr) when it cannot be. */
HANDLE turnaround_open(const char* port, COMMTIMEOUTS timeouts);

int turnaround_write_byte(HANDLE h, unsigned char c);

/* The byte that answers request number sent: the image's, then the pad bytes. */
unsigned char turnaround_answer(long sent, long image);
