/* An outside program's whole use of the gateway, written in C against its header. */
#ifndef SVCLOADER_TESTS_GATEWAYCLIENT_H
#define SVCLOADER_TESTS_GATEWAYCLIENT_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TGatewayClientRun {
    /* The step that failed (0: none) and what it found. */
    int FailedStep;
    char Note[256];
    /* The replies of the requests, as the gateway wrote them. */
    char NoDataBaseReply[1024];
    char WithDataBaseReply[1024];
    char SecondCycleReply[1024];
} TGatewayClientRun;

/* Loads the library at `libraryPath`, runs one cycle (InitServiceFactory, the record by export
 * and by the rendezvous, GetManager, a request to each operation, UlvKHD_FreeText,
 * ReleaseManager, UnServiceFactory), then InitServiceFactory again with one more request, and
 * unloads it. `noDataBaseRequest` and `withDataBaseRequest` are sent as they are. */
void RunGatewayClient(const char* libraryPath, const char* noDataBaseRequest,
                      const char* withDataBaseRequest, TGatewayClientRun* run);

#ifdef __cplusplus
}
#endif

#endif
