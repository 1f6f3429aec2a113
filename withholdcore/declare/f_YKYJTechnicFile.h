#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "withholdcore/declare/f_Ulv_YKYJ_GenerateDeclareFile.h"
#include "withholdcore/declare/f_YKYJDeclareInfo.h"

// The envelope "technic_file_YKYJ.xml" that wraps the business files of one request: the files
// zipped and Base64-encoded for a declaration, the business file's text for an invalidation.
namespace withholdcore {

enum class TEnvelopeMode : int32_t { Declaration = 0, Invalidation = 1 };

// What the envelope's head takes from the machine; tests set their own.
struct TEnvelopeMachine {
    std::function<bool()> MultiCompany;
    // The network adapters' addresses, one an entry.
    std::function<std::vector<std::string>()> MacAddresses;
    std::function<std::string()> IPAddress;
    // A new unique text of the common functions.
    std::function<std::string()> NewUniqueText;
    // Hands the envelope's sequence id to the HTTP client that sends it and gives back the
    // client's value.
    std::function<std::string(const std::string&)> HandSequenceId;
};

// The multi-company mode of the host's portal (none without a portal), the platform manager's
// adapter addresses, the first IPv4 address that is not a loopback, the common functions' serial
// numbers and the shared HTTP client's serial.
TEnvelopeMachine DefaultEnvelopeMachine();

// "macdz": all addresses as comma text below 12, else the first 11 each followed by ",".
std::string MacAddressText(const std::vector<std::string>& addresses);

// What an envelope wraps: the business files in order, the record, the folder written to.
struct TEnvelopeInput {
    std::vector<std::string> Files;
    IUlv_DeclareInfo* Info = nullptr;
    std::string Folder;
};

// Writes the envelope of `input` into its folder and gives the full path. False with the
// reason in `error` (1000001).
bool WriteTechnicFile(const TEnvelopeInput& input, framework::IErrorInfo& error,
                      std::string& envelopePath, TEnvelopeMode mode,
                      const TEnvelopeMachine& machine, const TDeclareClock& clock);

// The same over the generator's FileList, DeclareInfo, TempPath and GetLastError.
bool GenerateTechnicFile(TReportFileGenerator& generator, std::string& envelopePath,
                         TEnvelopeMode mode, const TEnvelopeMachine& machine,
                         const TDeclareClock& clock);

// The declaration-mode writer a generator takes (SetTechnicFileWriter).
TReportFileGenerator::TTechnicFileWriter DeclarationEnvelopeWriter(
    TEnvelopeMachine machine = DefaultEnvelopeMachine(), TDeclareClock clock = rtl::Now);

}  // namespace withholdcore
