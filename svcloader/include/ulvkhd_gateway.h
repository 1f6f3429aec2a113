/* The gateway library libsvcloader.so as an outside program sees it, in C.
 *
 * 1. Load the library (dlopen) from the client's folder of an installation and call
 *    InitServiceFactory().
 * 2. Find the record of two procedures: by the export GetKHDManagerProcs(), or in the process's
 *    rendezvous under ULVKHD_GATEWAY_CLASS_NAME (WinLookupClass of libwinrendezvous.so).
 * 3. procs->GetManager(&manager) hands out a counted reference to the manager; give it back with
 *    manager->lpVtbl->Release(manager).
 * 4. Each request is the UTF-8 text of one JSON object; each reply is UTF-8 JSON allocated by the
 *    gateway: free it with UlvKHD_FreeText. The reply is set on every return (NULL only when the
 *    gateway could not allocate it).
 * 5. procs->ReleaseManager() drops the library's own reference; UnServiceFactory() withdraws the
 *    record from the rendezvous. InitServiceFactory() afterwards publishes it again. The program
 *    may end with or without these steps, and unload the library when none of its threads is
 *    inside a request.
 * 6. The program may end at any moment (exit() on any thread, a return from main), whichever
 *    thread loaded the library, also while other threads are inside requests, the first
 *    request of each kind included. The end waits for a request in flight at most
 *    ULVKHD_END_WAIT_SECONDS; one that finishes by then has its data whole. One still running
 *    then is cut off with the process, which ends at once with ULVKHD_CUT_OFF_STATUS (the exit
 *    handlers still to run and the flush of stdio buffers are skipped); its data is stored whole
 *    or not at all. A request called after the end began does not return. Not covered: a Qt
 *    global object a request in flight is the first to use (svcloader/README.md).
 *
 * The requests and replies of each operation: svcloader/README.md, "Using the gateway".
 *
 * Calls may come from any thread; the gateway runs one request at a time. */
#ifndef ULVKHD_GATEWAY_H
#define ULVKHD_GATEWAY_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ULVKHD_GATEWAY_CLASS_NAME "_com.kelmora.servcie.ulv.svcloader"

/* The longest the program's end waits for a request in flight, in seconds. */
#define ULVKHD_END_WAIT_SECONDS 10

/* The exit status of a process whose end cut off a request that outlasted the wait (an exit
 * handler cannot learn the status the program gave). */
#define ULVKHD_CUT_OFF_STATUS 75

/* The reply codes of QueryInterface. */
#define ULVKHD_S_OK 0
#define ULVKHD_E_NOINTERFACE ((int32_t)0x80004002u)

/* An interface identifier as it lies in memory. */
typedef struct UlvKHD_GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} UlvKHD_GUID;

/* {4C348862-775E-4DCD-AC3F-5E49F0D71786} */
#define ULVKHD_IID_MANAGER_INIT \
    { 0x4C348862u, 0x775Eu, 0x4DCDu, { 0xAC, 0x3F, 0x5E, 0x49, 0xF0, 0xD7, 0x17, 0x86 } }
/* {00000000-0000-0000-C000-000000000046}, the root every interface answers. */
#define ULVKHD_IID_UNKNOWN_INIT \
    { 0x00000000u, 0x0000u, 0x0000u, { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } }

typedef struct IUlv_KHD_Manager IUlv_KHD_Manager;

/* The manager's operations, in this order. AddRef and Release answer the new count. The two
 * request operations answer true when the operation succeeded; *reply receives the envelope
 * {"success", "messageCode", "message", "data"} either way. */
typedef struct IUlv_KHD_ManagerVtbl {
    int32_t (*QueryInterface)(IUlv_KHD_Manager* self, const UlvKHD_GUID* iid, void** object);
    int32_t (*AddRef)(IUlv_KHD_Manager* self);
    int32_t (*Release)(IUlv_KHD_Manager* self);
    /* Requests that need no database ("khdId" 20, the pass-through). */
    bool (*DUDIEventNoDataBase)(IUlv_KHD_Manager* self, const char* request, char** reply);
    /* Requests over the client's database ("khdId" 1 to 5). */
    bool (*DUDIEventWithDataBase)(IUlv_KHD_Manager* self, const char* request, char** reply);
} IUlv_KHD_ManagerVtbl;

struct IUlv_KHD_Manager {
    const IUlv_KHD_ManagerVtbl* lpVtbl;
};

/* The record published in the rendezvous. */
typedef struct TKHDManagerProcs {
    /* Sets *manager to a new counted reference to the one manager of the library (created on
     * first use); NULL when it cannot be made. */
    void (*GetManager)(IUlv_KHD_Manager** manager);
    /* Drops the library's own reference; the manager goes when the last caller releases it. */
    void (*ReleaseManager)(void);
} TKHDManagerProcs;

/* Exports of libsvcloader.so. */
bool InitServiceFactory(void);
bool UnServiceFactory(void);
const TKHDManagerProcs* GetKHDManagerProcs(void);
void UlvKHD_FreeText(char* text);

/* The same as pointer types, for dlsym. */
typedef bool (*TUlvKHD_InitServiceFactory)(void);
typedef bool (*TUlvKHD_UnServiceFactory)(void);
typedef const TKHDManagerProcs* (*TUlvKHD_GetKHDManagerProcs)(void);
typedef void (*TUlvKHD_FreeText)(char* text);

#ifdef __cplusplus
}
#endif

#endif /* ULVKHD_GATEWAY_H */
