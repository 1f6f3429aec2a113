#pragma once

#include <filesystem>

#include "host/install/DefaultInstall.h"

// The build's parts for a program of the build tree, found from where the program lies. The
// program is compiled with the parts' paths relative to the build folder (ulv_built_file_paths)
// and ULV_BUILD_DIR_FROM_PROGRAM; a part it was not given stays empty. Only such a program
// (ulv_install_program_parts) is offered the function: elsewhere the header declares nothing.
#ifdef ULV_BUILD_DIR_FROM_PROGRAM
namespace host {

inline TBuiltParts BuiltPartsOfThisProgram() {
    const std::filesystem::path build =
        (std::filesystem::canonical("/proc/self/exe").parent_path() / ULV_BUILD_DIR_FROM_PROGRAM)
            .lexically_normal();
    TBuiltParts parts;
    parts.ServiceLibrary = build / ULV_SVCLIB_SO;
    parts.GlobalSvc = build / ULV_GLOBALSVC_SO;
#ifdef ULV_PAYEECORE_SO
    parts.PayeeCore = build / ULV_PAYEECORE_SO;
#endif
#ifdef ULV_WITHHOLDCORE_SO
    parts.WithholdCore = build / ULV_WITHHOLDCORE_SO;
#endif
#ifdef ULV_ADMINCORE_SO
    parts.AdminCore = build / ULV_ADMINCORE_SO;
#endif
#ifdef ULV_DEDUCTCORE_SO
    parts.DeductCore = build / ULV_DEDUCTCORE_SO;
#endif
#ifdef ULV_SHELLVIEW_SO
    parts.ShellView = build / ULV_SHELLVIEW_SO;
#endif
#ifdef ULV_WITHHOLDVIEW_SO
    parts.WithholdView = build / ULV_WITHHOLDVIEW_SO;
#endif
#ifdef ULV_PAYEEVIEW_SO
    parts.PayeeView = build / ULV_PAYEEVIEW_SO;
#endif
#if defined(ULV_ADMINVIEW_SO) && defined(ULV_ZEDUR_SO) && defined(ULV_CASTOREL_SO)
    parts.AdminView = build / ULV_ADMINVIEW_SO;
    parts.Zedur = build / ULV_ZEDUR_SO;
    parts.Castorel = build / ULV_CASTOREL_SO;
#endif
#ifdef ULV_DEDUCTVIEW_SO
    parts.DeductView = build / ULV_DEDUCTVIEW_SO;
#endif
#ifdef ULV_XLSREADER_PROGRAM
    parts.BatchReader = build / ULV_XLSREADER_PROGRAM;
#endif
#ifdef ULV_SVCLOADER_SO
    parts.Gateway = build / ULV_SVCLOADER_SO;
#endif
    parts.Rendezvous = build / ULV_WINRENDEZVOUS_SO;
#ifdef ULV_ULVHOSTLIB_SO
    parts.HostLib = build / ULV_ULVHOSTLIB_SO;
#endif
#ifdef ULV_INSTALLED_HOST
    parts.Host = build / ULV_INSTALLED_HOST;
#endif
#ifdef ULV_ULVCRYPT_SO
    parts.VendorCrypt = build / ULV_ULVCRYPT_SO;
#endif
    parts.DBGate = build / ULV_DBGATE_SO;
    parts.Shipped = build / ULV_SHIPPED_DIR;
    return parts;
}

}  // namespace host
#endif
