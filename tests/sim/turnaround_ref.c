/* The reference turnaround: a minimal C host answering the simulator's requests as fast as it can. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#ifndef HARROWGATE_SIM_PATH
/* The default simulator, which can be replaced at build time or with --sim. */
#define HARROWGATE_SIM_PATH "harrowgate_sim"
#endif

/* pad_count 0xFF bytes follow the image, so the simulator expects image + pad_count answers;
   run_limit_s feeds alarm below. */
enum { pad_count = 63, run_limit_s = 600 };

/* Returns -1, 0 or 1 by comparison, so a subtraction of far-apart values cannot overflow. */
static int compare_ll(const void* a, const void* b) {
    long long x = *(const long long*)a, y = *(const long long*)b;
    return (x > y) - (x < y);
}

/* Prints the median and 99th percentile of a file of nanosecond figures, one per line. */
static int print_stats(const char* path) {
    FILE* f = fopen(path, "r");
    if (!f) {
        fprintf(stderr, "%s: %s\n", path, strerror(errno));
        return 1;
    }
    size_t n = 0, cap = 1024;
    long long* v = malloc(cap * sizeof *v);
    long long x;
    /* If realloc fails, reading stops and the figures read so far are still used. */
    while (v && fscanf(f, "%lld", &x) == 1) {
        if (n == cap) {
            long long* grown = realloc(v, (cap *= 2) * sizeof *v);
            if (!grown) break;
            v = grown;
        }
        v[n++] = x;
    }
    fclose(f);
    if (!v || n == 0) {
        fprintf(stderr, "%s: no figures\n", path);
        free(v);
        return 1;
    }
    qsort(v, n, sizeof *v, compare_ll);
    /* This is the index of the value at or above 99 % of the figures: n = 100 gives 9999 / 100 =
       99, then 98; n = 1 gives 1, then 0. */
    size_t p99 = (n * 99 + 99) / 100;
    if (p99 > 0) --p99;
    printf("turnaround over %zu requests: median %.1f us, 99th percentile %.1f us, max %.1f us\n", n,
           v[n / 2] / 1000.0, v[p99] / 1000.0, v[n - 1] / 1000.0);
    free(v);
    return 0;
}

/* Returns 1 for one byte read, and 0 on end of file or any error other than EINTR. */
static int read_byte(int fd, unsigned char* c) {
    for (;;) {
        ssize_t r = read(fd, c, 1);
        if (r == 1) return 1;
        if (r < 0 && errno == EINTR) continue;
        return 0;
    }
}

static int write_byte(int fd, unsigned char c) {
    for (;;) {
        ssize_t r = write(fd, &c, 1);
        if (r == 1) return 1;
        if (r < 0 && errno == EINTR) continue;
        return 0;
    }
}

int main(int argc, char** argv) {
    const char* sim = HARROWGATE_SIM_PATH;
    long image = 65536;
    const char* kept = NULL; /* where the simulator's figures stay after the run */
    for (int i = 1; i < argc; ++i) {
        /* --stats prints figures from an earlier run and ignores every other option. */
        if (strcmp(argv[i], "--stats") == 0 && i + 1 < argc) return print_stats(argv[i + 1]);
        if (strcmp(argv[i], "--sim") == 0 && i + 1 < argc) sim = argv[++i];
        else if (strcmp(argv[i], "--timing") == 0 && i + 1 < argc) kept = argv[++i];
        else if (strcmp(argv[i], "--bytes") == 0 && i + 1 < argc) image = atol(argv[++i]);
        else {
            fprintf(stderr, "usage: %s [--sim PATH] [--bytes N] [--timing FILE] | --stats TIMING_FILE\n", argv[0]);
            return 2;
        }
    }
    if (image < 0) image = 0;
    /* Unless SIGALRM is handled, it ends the process after run_limit_s seconds. */
    alarm(run_limit_s); /* whatever happens, the benchmark ends */

    char dir[] = "/tmp/flintwise-turnaround.XXXXXX";
    if (!mkdtemp(dir)) {
        perror("mkdtemp");
        return 1;
    }
    char timing[4096], expect[32];
    if (kept)
        snprintf(timing, sizeof timing, "%s", kept);
    else
        snprintf(timing, sizeof timing, "%s/timing", dir);
    /* This is the total number of answers the simulator is told to wait for. */
    snprintf(expect, sizeof expect, "%ld", image + pad_count);

    int out[2];
    if (pipe(out) != 0) {
        perror("pipe");
        return 1;
    }
    pid_t pid = fork();
    if (pid < 0) {
        perror("fork");
        return 1;
    }
    if (pid == 0) {
        /* Through this pipe the parent reads the pty path first, then the simulator's summary
           line. */
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(sim, sim, "--expect", expect, "--timing", timing, "--idle-ms", "5000", "--max-seconds", "500",
              (char*)NULL);
        /* This is reached only if execl failed; 127 marks a program that could not be run. */
        perror(sim);
        _exit(127);
    }
    /* With the write end closed here, the fgets after the run sees end of file once the child
       exits. */
    close(out[1]);
    FILE* sim_out = fdopen(out[0], "r");
    char line[512];
    if (!sim_out || !fgets(line, sizeof line, sim_out)) {
        fprintf(stderr, "the simulator printed no pty path\n");
        return 1;
    }
    line[strcspn(line, "\n")] = '\0';

    int fd = open(line, O_RDWR | O_NOCTTY | O_CLOEXEC);
    struct termios t;
    if (fd < 0 || tcgetattr(fd, &t) != 0) {
        fprintf(stderr, "%s: %s\n", line, strerror(errno));
        kill(pid, SIGTERM);
        return 1;
    }
    /* Raw mode stops the line discipline from translating or holding back bytes. */
    cfmakeraw(&t);
    t.c_cc[VMIN] = 1; /* block in the driver: the quickest wake-up a host can have */
    t.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &t);

    unsigned char c = 0;
    /* The handshake: skip bytes until 'g' arrives, then answer 'r'. */
    while (read_byte(fd, &c) && c != 'g') {
    }
    if (c != 'g' || !write_byte(fd, 'r')) {
        fprintf(stderr, "no handshake\n");
        kill(pid, SIGTERM);
        return 1;
    }
    long sent = 0;
    /* Each 'y' or 'x' gets one byte. Image byte i is i * 7 truncated to 8 bits (for example, byte
       37 gives 259 and sends 3); the pad bytes are 0xFF. */
    while (sent < image + pad_count && read_byte(fd, &c)) {
        if (c != 'y' && c != 'x') continue; /* a "g" still queued from the handshake */
        if (!write_byte(fd, sent < image ? (unsigned char)(sent * 7) : 0xFF)) break;
        ++sent;
    }
    int status = 0;
    /* Waiting for the child first means its summary line and timing file are complete before they
       are read. */
    waitpid(pid, &status, 0);
    close(fd);
    if (fgets(line, sizeof line, sim_out)) printf("simulator: %s", line);
    fclose(sim_out);
    printf("image %ld bytes + %d pad bytes, %ld answered\n", image, pad_count, sent);
    int rc = print_stats(timing);
    if (!kept) unlink(timing);
    rmdir(dir);
    /* The run counts as failed whenever fewer bytes were answered than expected, even if the
       statistics printed. */
    return sent == image + pad_count ? rc : 1;
}
