#pragma once

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "rtl/Interface.h"
#include "rtl/NoDestructor.h"
#include "svclib/ServiceFactory.h"

namespace svclib {

// The factory of this library's copy and its publication under FactoryClassName. One per
// module (Instance()); the exports InitServiceFactory and UnServiceFactory drive it.
class TServiceHost {
public:
    // The text buffers of the two exports: 4096 bytes from the full environments, 1024 from the
    // light one. The size is not passed, so replies never go beyond the smaller one.
    static constexpr size_t BufferLimit = 1024;

    static TServiceHost& Instance();

    // Creates the factory, publishes it, reads <installDir>/ServiceConfig.app when it exists and
    // selects the profile named by the product code (when the file has such a section) or its
    // default profile, loading that profile's libraries. A second call while started changes
    // nothing and succeeds. On failure everything is undone and `error` says why.
    bool Start(std::string_view productCode, const std::filesystem::path& installDir,
               std::string& error);
    // Drops the services, finalizes and unloads the libraries (last loaded first), withdraws
    // the publication and releases the factory. Does nothing when not started.
    void Stop();
    bool Started() const;
    // The running factory; empty when not started.
    rtl::Ref<TServiceFactory> Factory() const;

    // The export ServiceFactory of the earlier layout's copy: the factory, made on first call
    // and not published (the plug-in that loaded this copy publishes its record itself). No
    // configuration is read: the caller hands one over through IServiceConfig.
    rtl::Ref<TServiceFactory> UnpublishedFactory();

    // The export InitServiceFactory: reads "PRODUCTCODE" from the buffer (a bare text without
    // "=" counts as the product code), takes the installation folder from ULV_INSTALL_DIR or as
    // the folder above the one holding `modulePath`, starts, and writes the reply
    // "RESULT=True;PROFILE=<name>;" or "RESULT=False;ERROR=<text>;" into the buffer.
    bool InitFromBuffer(char* buffer, const std::filesystem::path& modulePath);
    // The export UnServiceFactory: stops and writes "RESULT=True;" into the buffer.
    bool UnFromBuffer(char* buffer);

    // The library's unload: drops a factory nobody stopped.
    void ReleaseAtUnload();

private:
    friend class rtl::NoDestructor<TServiceHost>;
    TServiceHost() = default;
    // The two procedures of the published FactoryRecord.
    static void GetFactoryProc(IServiceFactory** factory);
    static void ReleaseFactoryProc();
    static const FactoryRecord& Record();

    // Serializes Start and Stop (a failed start stops on the same thread); held while libraries
    // load and end.
    std::recursive_mutex FRunLock;
    // Guards FFactory only; nothing is called under it, so any lock may be held around it.
    mutable std::mutex FLock;
    rtl::Ref<TServiceFactory> FFactory;
};

// Copies `text` into a zeroed buffer of `size` bytes, cut at a character boundary, always ended
// by a zero byte.
void CopyToBuffer(std::string_view text, char* buffer, size_t size);

}  // namespace svclib
