/* An outside program whose threads use the gateway while the program ends: it knows the gateway
 * from its header and svcloader/README.md only.
 *
 * Usage: gateway_end_client LIBRARY REQUESTS LOG LOADER ENDER HOW AFTER_MS MAIN_ASKS [WHEN]
 * LIBRARY is libsvcloader.so in the client's folder of an installation. Each line of REQUESTS is
 * "T N <request>" or "T D <request>": thread T (0 to 3) sends the JSON request to
 * DUDIEventNoDataBase or DUDIEventWithDataBase, its lines in order; T 4 is the main thread,
 * which sends its lines only when MAIN_ASKS is 1. LOADER (0 to 4) is the thread that loads the
 * library, calls InitServiceFactory(), gets the manager and sends the lines of T 5 (a first
 * request of each kind, say); the others wait for it. AFTER_MS after that, thread ENDER (0 to 4)
 * ends the program with status 23: HOW "exit" calls exit(23),
 * "return" returns 23 from main (ENDER 4 only), "signalK" sends SIGUSR1, whose handler calls
 * exit(23), to the thread K (modulo their number) of the process's threads in the order of their
 * ids, the gateway's own included; a thread that blocks the signal keeps it pending, so after
 * 2 s it goes to the process. WHEN "first" (default "after") counts AFTER_MS from the load, before
 * the loader's lines: the end may come while the process's first requests run; "services" counts
 * it from the moment the client's service library (Common/libsvclib.so, which the first request
 * starts) is loaded, so that the end comes while the services start (ENDER is not LOADER then;
 * the log holds "services T" when the ender saw it). A thread that is
 * inside a request then ends the program as soon as the request has returned (a signal's handler
 * does not wait); a thread that has sent all its lines waits.
 * Each request is written to LOG before it is sent ("start T I") and after its reply ("done T I
 * OK <reply>"), each line with one write, so that nothing is lost to buffers at the end. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <signal.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "ulvkhd_gateway.h"

enum { Threads = 5, MainThread = 4, FirstLines = 5, EndStatus = 23 };

typedef struct TLines {
    char** Lines;
    int Count;
} TLines;

static const char* LibraryPath;
static TLines Work[Threads + 1];
static int Log = -1;
static int Loader, Ender, AfterMs;
static bool ReturnFromMain, MainAsks, EndDuringFirst, EndFromServices;
static int SignalTarget = -1;

static pthread_mutex_t Lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t Loaded = PTHREAD_COND_INITIALIZER;
static bool Ready, Failed;
static IUlv_KHD_Manager* Manager;
static TUlvKHD_FreeText FreeText;
static struct timespec EndAt;

static void WriteLog(const char* text, size_t length) {
    while (length > 0) {
        ssize_t written = write(Log, text, length);
        if (written <= 0) return;
        text += written;
        length -= (size_t)written;
    }
}

static void LogLine(int thread, int index, const char* what, int ok, const char* reply) {
    const char* shown = reply != NULL ? reply : "null";
    size_t size = strlen(shown) + 64;
    char* line = malloc(size);
    if (line == NULL) return;
    int length = ok < 0 ? snprintf(line, size, "%s %d %d\n", what, thread, index)
                        : snprintf(line, size, "%s %d %d %d %s\n", what, thread, index, ok, shown);
    if (length > 0) WriteLog(line, (size_t)length);
    free(line);
}

static bool EndIsDue(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec > EndAt.tv_sec ||
           (now.tv_sec == EndAt.tv_sec && now.tv_nsec >= EndAt.tv_nsec);
}

/* Loads the library and makes the manager; false when something is missing. */
static bool Load(void) {
    void* library = dlopen(LibraryPath, RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return false;
    }
    TUlvKHD_InitServiceFactory init =
        (TUlvKHD_InitServiceFactory)dlsym(library, "InitServiceFactory");
    TUlvKHD_GetKHDManagerProcs getProcs =
        (TUlvKHD_GetKHDManagerProcs)dlsym(library, "GetKHDManagerProcs");
    TUlvKHD_FreeText freeText = (TUlvKHD_FreeText)dlsym(library, "UlvKHD_FreeText");
    if (init == NULL || getProcs == NULL || freeText == NULL || !init()) {
        fprintf(stderr, "the gateway does not start\n");
        return false;
    }
    IUlv_KHD_Manager* manager = NULL;
    getProcs()->GetManager(&manager);
    if (manager == NULL) {
        fprintf(stderr, "no manager\n");
        return false;
    }
    pthread_mutex_lock(&Lock);
    Manager = manager;
    FreeText = freeText;
    pthread_mutex_unlock(&Lock);
    return true;
}

static void Send(int thread, int index, const char* line) {
    LogLine(thread, index, "start", -1, NULL);
    char* reply = NULL;
    bool ok = line[0] == 'N' ? Manager->lpVtbl->DUDIEventNoDataBase(Manager, line + 2, &reply)
                             : Manager->lpVtbl->DUDIEventWithDataBase(Manager, line + 2, &reply);
    LogLine(thread, index, "done", ok ? 1 : 0, reply);
    FreeText(reply);
}

static void SetEndAt(void) {
    clock_gettime(CLOCK_MONOTONIC, &EndAt);
    EndAt.tv_sec += AfterMs / 1000;
    EndAt.tv_nsec += (long)(AfterMs % 1000) * 1000000L;
    if (EndAt.tv_nsec >= 1000000000L) {
        EndAt.tv_sec += 1;
        EndAt.tv_nsec -= 1000000000L;
    }
}

/* Tells the others that the manager is there (or not). */
static void Announce(bool loaded) {
    pthread_mutex_lock(&Lock);
    if (!EndFromServices) SetEndAt();
    Ready = true;
    Failed = !loaded;
    pthread_cond_broadcast(&Loaded);
    pthread_mutex_unlock(&Lock);
}

/* The loader loads, sends the first lines and tells the others; every thread then knows when
 * the end is due. With the end during the first requests, the others (the ender among them)
 * go on as soon as the manager is there. */
static bool WaitForManager(int thread) {
    if (thread == Loader) {
        bool loaded = Load();
        if (EndDuringFirst) {
            Announce(loaded);
            if (!loaded) return false;
        }
        for (int index = 0; loaded && index < Work[FirstLines].Count; ++index)
            Send(FirstLines, index, Work[FirstLines].Lines[index]);
        if (!EndDuringFirst) Announce(loaded);
        return loaded;
    }
    pthread_mutex_lock(&Lock);
    while (!Ready) pthread_cond_wait(&Loaded, &Lock);
    bool failed = Failed;
    pthread_mutex_unlock(&Lock);
    return !failed;
}

/* The C library's exit may run once: a second thread's call while the first one's runs is
 * undefined. The first caller ends the program, a later one waits for it. */
static volatile sig_atomic_t EndBegun = 0;

static void End(void) {
    if (__sync_lock_test_and_set(&EndBegun, 1) == 0) exit(EndStatus);
    for (;;) pause();
}

static void EndBySignal(int signal) {
    (void)signal;
    End();
}

static void Pause(long ms) {
    struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0) {
    }
}

/* SIGUSR1 to the thread SignalTarget of the process; to the process when that thread blocks it. */
static void SignalThread(void) {
    pid_t ids[256];
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks != NULL) {
        struct dirent* entry;
        while (count < 256 && (entry = readdir(tasks)) != NULL)
            if (entry->d_name[0] != '.') ids[count++] = (pid_t)atoi(entry->d_name);
        closedir(tasks);
    }
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && ids[j - 1] > ids[j]; --j) {
            const pid_t id = ids[j];
            ids[j] = ids[j - 1];
            ids[j - 1] = id;
        }
    if (count > 0) syscall(SYS_tgkill, getpid(), ids[SignalTarget % count], SIGUSR1);
    Pause(2000);
    if (!__atomic_load_n(&EndBegun, __ATOMIC_SEQ_CST)) kill(getpid(), SIGUSR1);
    Pause(2000);
}

static int FindServices(struct dl_phdr_info* info, size_t size, void* data) {
    (void)size;
    (void)data;
    const char* name = info->dlpi_name;
    const size_t length = name != NULL ? strlen(name) : 0;
    static const char Services[] = "/Common/libsvclib.so";
    return length >= sizeof Services - 1 &&
           strcmp(name + length - (sizeof Services - 1), Services) == 0;
}

/* The ender times the end from the services' start: it waits until their library is loaded. */
static void WaitForServices(int thread) {
    while (dl_iterate_phdr(&FindServices, NULL) == 0) {
        struct timespec pause = {0, 200000L};
        nanosleep(&pause, NULL);
    }
    LogLine(thread, 0, "services", -1, NULL);
    pthread_mutex_lock(&Lock);
    SetEndAt();
    pthread_mutex_unlock(&Lock);
}

/* A thread's lines, then waiting; the ender ends the program when the end is due. */
static int RunThread(int thread) {
    if (!WaitForManager(thread)) exit(3);
    if (EndFromServices && thread == Ender) WaitForServices(thread);
    const bool asks = thread != MainThread || MainAsks;
    for (int index = 0;; ++index) {
        if (thread == Ender && EndIsDue()) {
            if (ReturnFromMain) return EndStatus;
            if (SignalTarget >= 0) SignalThread();
            End();
        }
        if (!asks || index >= Work[thread].Count) {
            if (thread != Ender) return 0;
            struct timespec pause = {0, 1000000L};
            nanosleep(&pause, NULL);
            continue;
        }
        Send(thread, index, Work[thread].Lines[index]);
    }
}

static void* Worker(void* data) {
    RunThread((int)(intptr_t)data);
    /* A worker that is not the ender stays until the program ends. */
    for (;;) pause();
    return NULL;
}

static bool ReadRequests(const char* path) {
    FILE* file = fopen(path, "r");
    if (file == NULL) return false;
    char* line = NULL;
    size_t capacity = 0;
    ssize_t length;
    while ((length = getline(&line, &capacity, file)) > 0) {
        while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
            line[--length] = '\0';
        if (length < 5 || line[0] < '0' || line[0] > '5' || line[1] != ' ') continue;
        TLines* lines = &Work[line[0] - '0'];
        char** grown = realloc(lines->Lines, sizeof(char*) * (size_t)(lines->Count + 1));
        if (grown == NULL) return false;
        lines->Lines = grown;
        lines->Lines[lines->Count++] = strdup(line + 2);
    }
    free(line);
    fclose(file);
    return true;
}

int main(int argc, char** argv) {
    if (argc != 9 && argc != 10) {
        fprintf(stderr,
                "usage: %s LIBRARY REQUESTS LOG LOADER ENDER exit|return|signalK AFTER_MS "
                "MAIN_ASKS [after|first|services]\n",
                argv[0]);
        return 2;
    }
    LibraryPath = argv[1];
    Loader = atoi(argv[4]);
    Ender = atoi(argv[5]);
    ReturnFromMain = strcmp(argv[6], "return") == 0;
    AfterMs = atoi(argv[7]);
    MainAsks = strcmp(argv[8], "1") == 0;
    EndFromServices = argc == 10 && strcmp(argv[9], "services") == 0;
    EndDuringFirst = EndFromServices || (argc == 10 && strcmp(argv[9], "first") == 0);
    if (strncmp(argv[6], "signal", 6) == 0) {
        SignalTarget = atoi(argv[6] + 6);
        struct sigaction action;
        memset(&action, 0, sizeof action);
        action.sa_handler = &EndBySignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGUSR1, &action, NULL);
    }
    if (Loader < 0 || Loader >= Threads || Ender < 0 || Ender >= Threads ||
        (ReturnFromMain && Ender != MainThread) || AfterMs < 0 || SignalTarget < -1 ||
        (EndFromServices && Ender == Loader)) {
        fprintf(stderr, "bad arguments\n");
        return 2;
    }
    Log = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (Log < 0 || !ReadRequests(argv[2])) {
        fprintf(stderr, "the request or log file does not open\n");
        return 2;
    }
    for (int thread = 0; thread < MainThread; ++thread) {
        pthread_t id;
        if (pthread_create(&id, NULL, &Worker, (void*)(intptr_t)thread) != 0) {
            fprintf(stderr, "no thread\n");
            return 4;
        }
    }
    const int status = RunThread(MainThread);
    if (Ender == MainThread) return status;
    /* Another thread ends the program. */
    for (;;) pause();
}
