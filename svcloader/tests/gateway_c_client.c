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
 * exit() on the main thread as soon as that thread is inside its first call. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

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

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: %s LIBRARY REQUESTS REPLIES keep|release|unload\n", argv[0]);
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

    if (strcmp(mode, "keep") != 0) {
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
