#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/f_CommonIntf.h"
#include "withholdcore/declare/f_YKYJDeclareAnswer.h"
#include "withholdcore/declare/f_YKYJDeclareInfo.h"

namespace svclib {
struct IProgressView;
}

// The declaration's feedback (request 6022) and its invalidation (request 6047): the work of
// the declaration manager's FeedBack and InvalidDeclare once their entry checks passed.
namespace withholdcore {

class TYKYJDeclareManager;

inline constexpr const char* MismatchText =
    "本地校验信息：局端反馈信息与本次申报信息不符，请联系服务商！";

// Writes the request file of a feedback or an invalidation for the record; on success `files`
// holds what is sent. False with the reason in `error`.
using TDeclareRequestMaker =
    std::function<bool(IUlv_DeclareInfo& info, std::vector<std::string>& files,
                       framework::IErrorInfo& error, svclib::IProgressView* progress)>;

// The maker given, or the report file generator's writer of the feedback request ("Request_6022_
// ....xml") and of the invalidation request with its envelope.
TDeclareRequestMaker FeedbackRequestMaker(TDeclareRequestMaker given);
TDeclareRequestMaker InvalidRequestMaker(TDeclareRequestMaker given);

// "ID[..]税号[..]登记序号[..]所得月份[..]报表类别[..]：<what>。" into the client's log.
void WriteDeclareOperationLog(IUlv_DeclareInfo& info, std::string_view what);

// One run of the feedback: fetches the answers, applies each answer file in a transaction of its
// own and collects the report for the user.
class TYKYJDeclareFeedback {
public:
    TYKYJDeclareFeedback(TYKYJDeclareManager& manager, TDeclareClock clock,
                         TDeclareRequestMaker requestMaker);

    // Sends 6022 and applies the answers. True when every answer file was applied; the report
    // is in Report() (also when one failed). False with the reason in the manager's error info
    // when the request could not be made or sent.
    bool Run(IYKYJDeclareInfo& info, svclib::IProgressView* progress, bool& applied);
    const std::string& Report() const { return FReport; }

    // Applies one answer package (its path) to the record; false when it does not belong to the
    // month's current record or could not be applied. Appends to `report`.
    bool SaveHQFKXX(IYKYJDeclareInfo& info, const std::string& answerPath, std::string& report);

private:
    bool DealwithSbfkwj(const TAnswerFile& file, std::string& text, std::string_view digest,
                        IYKYJDeclareInfo& info);
    bool DealwithKkfkwj(const TAnswerFile& file, std::string& text, IYKYJDeclareInfo& info);
    bool Dealwithzffkwj(const TAnswerFile& file, std::string& text, IYKYJDeclareInfo& info);
    void BuildSbfkMsg(const TAnswerFile& file, std::string& text);
    bool ApplyAnswers(IYKYJDeclareInfo& info, const std::vector<std::string>& xmlFiles,
                      std::string_view digest, std::string& report);
    bool Save(IYKYJDeclareInfo& info);
    std::string CurrentWYSBH();

    TYKYJDeclareManager& FManager;
    TDeclareClock FClock;
    TDeclareRequestMaker FRequestMaker;
    // Set by a declaration answer asking for a new declaration; read after the answer file.
    bool FRedeclare = false;
    std::string FReport;
};

// The invalidation: the record marked pending (ZFBZ 2, a new ZFPCH) and stored before the
// request 6047 is made and sent. False with the reason in the manager's error info.
bool InvalidateDeclaration(TYKYJDeclareManager& manager, IYKYJDeclareInfo& info,
                           svclib::IProgressView* progress, const TDeclareClock& clock,
                           const TDeclareRequestMaker& requestMaker);

}  // namespace withholdcore
