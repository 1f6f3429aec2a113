/* An outside program that uses the gateway as svcloader/README.md and its header describe, and
 * nothing else of the client.
 *
 * Usage: gateway_c_client LIBRARY REQUESTS REPLIES MODE
 * LIBRARY is libsvcloader.so in the client's folder of an installation. Each line of REQUESTS is
 * "N " or "D " followed by one JSON request, sent to DUDIEventNoDataBase or
 * DUDIEventWithDataBase; each reply goes to REPLIES as a line "1 <reply>" or "0 <reply>" (the
 * operation's result). Then MODE: "keep" leaves at once, holding the manager; "release" gives
 * back the manager and withdraws the record (UnServiceFactory); "unload" also unloads the
 * library. Last, the files of every library in the process are listed ("loaded <path>"), and the
 * program ends through exit(), with the libraries' static objects.
 * MODE "exit-during" sends the last request over and over from a thread of its own and calls
 * exit() on the main thread as soon as that thread is inside its first call. MODE "threads" is
 * "keep" while a thread of the program watches every other thread of the process as long as the
 * requests run: each thread that is neither the main thread nor the watcher is listed once,
 * "thread <id> 1 - <name>" when it blocked every signal the watcher itself could block each time
 * it was seen, "thread <id> 0 <SigBlk> <name>" when it did not once. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <signal.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "ulvkhd_gateway.h"

static int ListLoaded(struct dl_phdr_info* info, size_t size, void* data) {
    (void)size;
    if (info->dlpi_name != NULL && info->dlpi_name[0] != '\0')
        fprintf((FILE*)data, "loaded %s\n", info->dlpi_name);
    return 0;
}

/* The request the other thread repeats, and whether it is inside its first call. */
typedef struct TRepeated {
    IUlv_KHD_Manager* Manager;
    TUlvKHD_FreeText FreeText;
    const char* Line;
    pthread_mutex_t Lock;
    pthread_cond_t Inside;
    bool Started;
} TRepeated;

static void* RepeatRequest(void* data) {
    TRepeated* repeated = (TRepeated*)data;
    for (;;) {
        pthread_mutex_lock(&repeated->Lock);
        repeated->Started = true;
        pthread_cond_signal(&repeated->Inside);
        pthread_mutex_unlock(&repeated->Lock);
        char* reply = NULL;
        const char* line = repeated->Line;
        if (line[0] == 'N')
            repeated->Manager->lpVtbl->DUDIEventNoDataBase(repeated->Manager, line + 2, &reply);
        else
            repeated->Manager->lpVtbl->DUDIEventWithDataBase(repeated->Manager, line + 2, &reply);
        repeated->FreeText(reply);
    }
    return NULL;
}

/* The threads the watcher saw. */
enum { MaxWatched = 512 };
typedef struct TWatched {
    pid_t Id;
    char Name[32];
    char Mask[32];
    bool Blocked;
} TWatched;

static struct {
    pthread_mutex_t Lock;
    bool Stop;
    pid_t Main;
    TWatched Seen[MaxWatched];
    int Count;
} Watch = {.Lock = PTHREAD_MUTEX_INITIALIZER};

/* The value of a field ("Name:", "SigBlk:") of a thread's status, or false. */
static bool StatusField(pid_t thread, const char* field, char* value, size_t size) {
    char path[64];
    snprintf(path, sizeof path, "/proc/self/task/%d/status", (int)thread);
    FILE* status = fopen(path, "r");
    if (status == NULL) return false;
    char line[256];
    bool found = false;
    const size_t length = strlen(field);
    while (!found && fgets(line, sizeof line, status) != NULL) {
        if (strncmp(line, field, length) != 0) continue;
        const char* start = line + length;
        while (*start == ' ' || *start == '\t') ++start;
        snprintf(value, size, "%s", start);
        value[strcspn(value, "\n")] = '\0';
        found = true;
    }
    fclose(status);
    return found;
}

static void* WatchThreads(void* data) {
    (void)data;
    /* What a thread that blocks every signal shows: the watcher blocks every one it can. */
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, NULL);
    const pid_t self = (pid_t)syscall(SYS_gettid);
    char full[32];
    if (!StatusField(self, "SigBlk:", full, sizeof full)) return NULL;
    const unsigned long long required = strtoull(full, NULL, 16);
    for (;;) {
        pthread_mutex_lock(&Watch.Lock);
        const bool stop = Watch.Stop;
        pthread_mutex_unlock(&Watch.Lock);
        if (stop) return NULL;
        DIR* tasks = opendir("/proc/self/task");
        struct dirent* entry;
        while (tasks != NULL && (entry = readdir(tasks)) != NULL) {
            if (entry->d_name[0] == '.') continue;
            const pid_t id = (pid_t)atoi(entry->d_name);
            char mask[32];
            if (id == self || id == Watch.Main || !StatusField(id, "SigBlk:", mask, sizeof mask))
                continue;
            const bool blocked = (strtoull(mask, NULL, 16) & required) == required;
            int at = 0;
            while (at < Watch.Count && Watch.Seen[at].Id != id) ++at;
            if (at == Watch.Count) {
                if (at == MaxWatched) continue;
                Watch.Seen[at].Id = id;
                Watch.Seen[at].Blocked = true;
                if (!StatusField(id, "Name:", Watch.Seen[at].Name, sizeof Watch.Seen[at].Name))
                    snprintf(Watch.Seen[at].Name, sizeof Watch.Seen[at].Name, "?");
                ++Watch.Count;
            }
            if (!blocked && Watch.Seen[at].Blocked) {
                Watch.Seen[at].Blocked = false;
                snprintf(Watch.Seen[at].Mask, sizeof Watch.Seen[at].Mask, "%s", mask);
            }
        }
        if (tasks != NULL) closedir(tasks);
        struct timespec pause = {0, 500000L};
        nanosleep(&pause, NULL);
    }
}

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: %s LIBRARY REQUESTS REPLIES keep|release|unload|threads\n",
                argv[0]);
        return 2;
    }
    const char* mode = argv[4];
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 3;
    }
    TUlvKHD_InitServiceFactory init =
        (TUlvKHD_InitServiceFactory)dlsym(library, "InitServiceFactory");
    TUlvKHD_UnServiceFactory uninit = (TUlvKHD_UnServiceFactory)dlsym(library, "UnServiceFactory");
    TUlvKHD_GetKHDManagerProcs getProcs =
        (TUlvKHD_GetKHDManagerProcs)dlsym(library, "GetKHDManagerProcs");
    TUlvKHD_FreeText freeText = (TUlvKHD_FreeText)dlsym(library, "UlvKHD_FreeText");
    if (init == NULL || uninit == NULL || getProcs == NULL || freeText == NULL) {
        fprintf(stderr, "an export is missing\n");
        return 4;
    }
    if (!init()) {
        fprintf(stderr, "InitServiceFactory failed\n");
        return 5;
    }
    const TKHDManagerProcs* procs = getProcs();
    IUlv_KHD_Manager* manager = NULL;
    procs->GetManager(&manager);
    if (manager == NULL) {
        fprintf(stderr, "no manager\n");
        return 6;
    }

    FILE* requests = fopen(argv[2], "r");
    FILE* replies = fopen(argv[3], "w");
    if (requests == NULL || replies == NULL) {
        fprintf(stderr, "the request or reply file does not open\n");
        return 7;
    }
    const bool exitDuring = strcmp(mode, "exit-during") == 0;
    const bool watching = strcmp(mode, "threads") == 0;
    pthread_t watcher;
    Watch.Main = getpid();
    if (watching && pthread_create(&watcher, NULL, &WatchThreads, NULL) != 0) {
        fprintf(stderr, "no thread\n");
        return 8;
    }
    char* line = NULL;
    size_t capacity = 0;
    ssize_t length;
    while ((length = getline(&line, &capacity, requests)) > 0) {
        while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
            line[--length] = '\0';
        if (length < 3) continue;
        if (exitDuring && fgetc(requests) == EOF) {
            /* The last request: another thread is inside it when the program ends. */
            fflush(replies);
            static TRepeated repeated = {.Lock = PTHREAD_MUTEX_INITIALIZER,
                                         .Inside = PTHREAD_COND_INITIALIZER};
            repeated.Manager = manager;
            repeated.FreeText = freeText;
            repeated.Line = line;
            pthread_t thread;
            if (pthread_create(&thread, NULL, &RepeatRequest, &repeated) != 0) {
                fprintf(stderr, "no thread\n");
                return 8;
            }
            pthread_mutex_lock(&repeated.Lock);
            while (!repeated.Started) pthread_cond_wait(&repeated.Inside, &repeated.Lock);
            pthread_mutex_unlock(&repeated.Lock);
            exit(0);
        }
        if (exitDuring) fseek(requests, -1, SEEK_CUR);
        char* reply = NULL;
        bool ok = line[0] == 'N'
                      ? manager->lpVtbl->DUDIEventNoDataBase(manager, line + 2, &reply)
                      : manager->lpVtbl->DUDIEventWithDataBase(manager, line + 2, &reply);
        fprintf(replies, "%d %s\n", ok ? 1 : 0, reply != NULL ? reply : "null");
        freeText(reply);
    }
    free(line);
    fclose(requests);
    if (watching) {
        pthread_mutex_lock(&Watch.Lock);
        Watch.Stop = true;
        pthread_mutex_unlock(&Watch.Lock);
        pthread_join(watcher, NULL);
        for (int i = 0; i < Watch.Count; ++i)
            fprintf(replies, "thread %d %d %s %s\n", (int)Watch.Seen[i].Id,
                    Watch.Seen[i].Blocked ? 1 : 0, Watch.Seen[i].Blocked ? "-" : Watch.Seen[i].Mask,
                    Watch.Seen[i].Name);
    }

    if (strcmp(mode, "keep") != 0 && !watching) {
        manager->lpVtbl->Release(manager);
        procs->ReleaseManager();
        if (!uninit()) fprintf(replies, "UnServiceFactory failed\n");
        if (strcmp(mode, "unload") == 0 && dlclose(library) != 0)
            fprintf(replies, "dlclose failed\n");
    }
    dl_iterate_phdr(&ListLoaded, replies);
    fclose(replies);
    return 0;
}
