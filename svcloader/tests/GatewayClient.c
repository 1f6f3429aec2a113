/*
 * Loads a gateway library at run time and drives it through two publish and withdraw cycles,
 * recording the outcome in the caller's run record. Each check has its own step number; the first
 * one that fails is stored with a note and ends the walk through the goto labels. The order
 * matters: the class lookup is compared before and after the factory calls, and requests go only
 * through a manager obtained from the published record.
 */
#include "GatewayClient.h"

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "svcloader/include/ulvkhd_gateway.h"

/* The process's rendezvous (libwinrendezvous.so). */
extern const void* WinLookupClass(const char* name);

/* Notes longer than the buffer are cut. The fixed "%s" keeps percent signs in a dlerror text from
   being read as conversions. */
static int Fail(TGatewayClientRun* run, int step, const char* note) {
    run->FailedStep = step;
    snprintf(run->Note, sizeof run->Note, "%s", note);
    return 0;
}

static void Keep(char* target, size_t size, const char* reply) {
    snprintf(target, size, "%s", reply ? reply : "(null)");
}

/* One request through the manager; 1 when the gateway handed a reply to keep. */
static int Ask(IUlv_KHD_Manager* manager, int withDataBase, const char* request,
               TUlvKHD_FreeText freeText, char* target, size_t size) {
    /* Starting from NULL lets a call that leaves the pointer untouched count as no reply. */
    char* reply = NULL;
    if (withDataBase)
        (void)manager->lpVtbl->DUDIEventWithDataBase(manager, request, &reply);
    else
        (void)manager->lpVtbl->DUDIEventNoDataBase(manager, request, &reply);
    /* The copy must come before freeText, which gives the text back to the library that made it. */
    Keep(target, size, reply);
    freeText(reply);
    return reply != NULL;
}

void RunGatewayClient(const char* libraryPath, const char* noDataBaseRequest,
                      const char* withDataBaseRequest, TGatewayClientRun* run) {
    /* FailedStep 0 means that no check failed, and replies never reached stay empty strings. */
    memset(run, 0, sizeof *run);
    void* library = dlopen(libraryPath, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        Fail(run, 1, dlerror());
        return;
    }
    TUlvKHD_InitServiceFactory init =
        (TUlvKHD_InitServiceFactory)dlsym(library, "InitServiceFactory");
    TUlvKHD_UnServiceFactory uninit = (TUlvKHD_UnServiceFactory)dlsym(library, "UnServiceFactory");
    TUlvKHD_GetKHDManagerProcs getProcs =
        (TUlvKHD_GetKHDManagerProcs)dlsym(library, "GetKHDManagerProcs");
    TUlvKHD_FreeText freeText = (TUlvKHD_FreeText)dlsym(library, "UlvKHD_FreeText");
    const UlvKHD_GUID managerIID = ULVKHD_IID_MANAGER_INIT;
    const UlvKHD_GUID otherIID = {0x12345678u, 0x1234u, 0x1234u, {1, 2, 3, 4, 5, 6, 7, 8}};
    const TKHDManagerProcs* procs = NULL;
    IUlv_KHD_Manager* manager = NULL;
    void* asked = NULL;

    if (!init || !uninit || !getProcs || !freeText) {
        Fail(run, 2, "an export is missing");
        goto unload;
    }
    if (WinLookupClass(ULVKHD_GATEWAY_CLASS_NAME) != NULL) {
        Fail(run, 3, "the class is there before InitServiceFactory");
        goto unload;
    }
    /* The second call checks that repeating the initialisation also answers true. */
    if (!init() || !init()) {
        Fail(run, 4, "InitServiceFactory answered false");
        goto unload;
    }
    procs = getProcs();
    if (!procs || WinLookupClass(ULVKHD_GATEWAY_CLASS_NAME) != (const void*)procs) {
        Fail(run, 5, "the rendezvous holds another record than the export");
        goto unload;
    }
    procs->GetManager(&manager);
    if (!manager) {
        Fail(run, 6, "GetManager handed no manager");
        goto unload;
    }
    if (manager->lpVtbl->QueryInterface(manager, &managerIID, &asked) != ULVKHD_S_OK ||
        asked != (void*)manager) {
        Fail(run, 7, "QueryInterface does not answer the manager's identifier");
        goto release;
    }
    /* Gives back the reference QueryInterface handed out; the one from GetManager is still held. */
    manager->lpVtbl->Release((IUlv_KHD_Manager*)asked);
    /* A non-null marker, so the NULL test below proves that the refused query cleared the output. */
    asked = &asked;
    if (manager->lpVtbl->QueryInterface(manager, &otherIID, &asked) != ULVKHD_E_NOINTERFACE ||
        asked != NULL) {
        Fail(run, 8, "QueryInterface answers an identifier it does not have");
        goto release;
    }
    /* If the first request gets no reply, the second is not sent: its buffer stays empty while the
       first holds "(null)". */
    if (!Ask(manager, 0, noDataBaseRequest, freeText, run->NoDataBaseReply,
             sizeof run->NoDataBaseReply) ||
        !Ask(manager, 1, withDataBaseRequest, freeText, run->WithDataBaseReply,
             sizeof run->WithDataBaseReply)) {
        Fail(run, 9, "a request got no reply");
        goto release;
    }
    manager->lpVtbl->Release(manager);
    /* Without this, the old pointer could pass the second cycle's check even if GetManager stored
       nothing. */
    manager = NULL;
    procs->ReleaseManager();
    if (!uninit() || !uninit() || WinLookupClass(ULVKHD_GATEWAY_CLASS_NAME) != NULL) {
        Fail(run, 10, "UnServiceFactory left the class behind");
        goto unload;
    }

    /* Published again: the outside program finds the record once more. */
    if (!init() || WinLookupClass(ULVKHD_GATEWAY_CLASS_NAME) != (const void*)procs) {
        Fail(run, 11, "InitServiceFactory after UnServiceFactory published nothing");
        goto unload;
    }
    procs->GetManager(&manager);
    if (!manager) {
        Fail(run, 12, "GetManager handed no manager the second time");
        goto unload;
    }
    if (!Ask(manager, 0, noDataBaseRequest, freeText, run->SecondCycleReply,
             sizeof run->SecondCycleReply))
        Fail(run, 13, "a request of the second cycle got no reply");
release:
    if (manager) manager->lpVtbl->Release(manager);
    procs->ReleaseManager();
    /* An earlier failure, such as step 13, is kept rather than overwritten by 14. */
    if (!uninit() && run->FailedStep == 0) Fail(run, 14, "the last UnServiceFactory failed");
unload:
    /* Comes last because the function pointers used above point into the library. */
    dlclose(library);
}
