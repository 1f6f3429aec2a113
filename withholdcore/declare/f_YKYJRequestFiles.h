#pragma once

#include <string>
#include <vector>

#include "withholdcore/declare/f_Ulv_YKYJ_GenerateDeclareFile.h"
#include "withholdcore/declare/f_YKYJTechnicFile.h"

namespace svclib {
struct IProgressView;
}

// The request files of a declaration other than the report: the invalidation request with its
// envelope, the feedback request, and the encrypted copy of the report kept for viewing. Each
// works on a generator made for the occasion; failures are in its GetLastError.
namespace withholdcore {

inline constexpr const char* InvalidBusinessFileName = "sh_cxsb_request.xml";

// "sh_cxsb_request.xml" of the generator's record into its TempPath, appended to FileList.
bool GenerateInvalidBusinessFile(TReportFileGenerator& generator);

// The invalidation request of `info` and its envelope (invalidation mode); `result` becomes the
// envelope's path.
bool GenerateInvalidFile(TReportFileGenerator& generator, IUlv_DeclareInfo* info,
                         std::vector<std::string>& result, svclib::IProgressView* progress,
                         const TEnvelopeMachine& machine = DefaultEnvelopeMachine(),
                         const TDeclareClock& clock = rtl::Now);

// The feedback request "Request_6022_<unique>.xml" of `info` in GBK; `result` becomes its path
// and FileList stays empty. `machine` gives the unique text, `clock` the request time.
bool GenerateFeedBackFile(TReportFileGenerator& generator, IUlv_DeclareInfo* info,
                          std::vector<std::string>& result,
                          const TEnvelopeMachine& machine = DefaultEnvelopeMachine(),
                          const TDeclareClock& clock = rtl::Now);

// The report of `info` written again, zipped and encrypted with the configuration-file key into
// the sub-application's QueryDataPath as "<WYSBH>.dat"; `path` receives that path.
bool GenerateQueryFile(TReportFileGenerator& generator, IUlv_DeclareInfo* info, std::string& path,
                       const TEnvelopeMachine& machine = DefaultEnvelopeMachine());

}  // namespace withholdcore
