/*
 * Answers the two exchanges that follow an accepted declaration: the feedback query and the
 * request to invalidate. An invalidation is only noted when it arrives, as a batch number under
 * its WYSBH; the next feedback query naming both numbers carries it out and reports the result.
 * The feedback query also settles a declaration still in the Accepted state as Confirmed or
 * Rejected. Results go back as small XML documents zipped into one file. The pending batches and
 * the configured outcomes are shared between calls and guarded by FLock.
 */
#include "taxsim/DeclareFeedback.h"

#include <utility>

#include "rtl/Text.h"

namespace taxsim {

namespace {

// The value is escaped but the name is written as it stands, so callers pass fixed element names
// only.
std::string ValueElement(const char* name, const std::string& value) {
    return std::string("<") + name + ">" + rtl::XmlEscape(value) + "</" + name + ">";
}

// The body goes in unescaped, so its values must already have passed through ValueElement.
std::string Document(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><taxML>" + body + "</taxML>";
}

}  // namespace

void TDeclareFeedback::Attach(TTaxServer& server) {
    server.Handle(TRouteKey::ByAction(FeedbackAction), [this](const TRequest& request) {
        // A request that could not be opened is not stopped here: its Error travels in `opened`
        // and AnswerFeedback turns it into the error answer.
        const TFileRequest opened = FFiles.Open(request);
        return FFiles.BuildAnswer(AnswerFeedback(opened), opened);
    }, TEffect::Changes);
    server.Handle(TRouteKey::ByAction(InvalidAction), [this](const TRequest& request) {
        const TFileRequest opened = FFiles.Open(request);
        // The polls of the exchange find it taken.
        if (opened.Feedback == "Y") return FFiles.BuildAnswer(TFileAnswer{}, opened);
        return FFiles.BuildAnswer(TakeInvalidation(opened), opened);
    }, TEffect::Changes);
}

// An empty message means declarations are confirmed. The choice is read when the feedback is
// fetched, so it also decides declarations accepted before this call.
void TDeclareFeedback::RefuseDeclarations(std::string message) {
    std::lock_guard<std::mutex> lock(FLock);
    FRefuseDeclaration = std::move(message);
}

// Looked at when the feedback reports the invalidation, not when the request for it is taken.
void TDeclareFeedback::RefuseInvalidations(std::string message) {
    std::lock_guard<std::mutex> lock(FLock);
    FRefuseInvalidation = std::move(message);
}

// The order matters: AnswerFeedback reads the three by index, as sfcg, ykkhj and ykje.
void TDeclareFeedback::SetDeduction(std::string sfcg, std::string due, std::string paid) {
    std::lock_guard<std::mutex> lock(FLock);
    FDeduction = {std::move(sfcg), std::move(due), std::move(paid)};
}

// Empty when nothing is pending, which includes a batch the feedback has already reported.
std::string TDeclareFeedback::InvalidationBatch(const std::string& wysbh) const {
    std::lock_guard<std::mutex> lock(FLock);
    const auto it = FInvalidations.find(wysbh);
    return it == FInvalidations.end() ? std::string() : it->second;
}

TFileAnswer TDeclareFeedback::TakeInvalidation(const TFileRequest& request) {
    if (!request.Error.empty())
        return TFileAnswer::Error(TFileProtocol::BadRequestCode, request.Error);
    const std::string wysbh = request.Value("WYSBH");
    const auto kept = FDeclarations.FindByWysbh(wysbh);
    if (!kept || kept->State == TDeclarationState::Invalidated)
        return TFileAnswer::Error(TDeclarations::RefusedCode, "没有可作废的申报。");
    std::lock_guard<std::mutex> lock(FLock);
    // One batch is held per declaration: a later request replaces the earlier number, and a
    // feedback query with the old one no longer matches. The declaration's own state stays
    // untouched until then.
    FInvalidations[wysbh] = request.Value("ZFPCH");
    return {};
}

TFileAnswer TDeclareFeedback::AnswerFeedback(const TFileRequest& request) {
    if (!request.Error.empty())
        return TFileAnswer::Error(TFileProtocol::BadRequestCode, request.Error);
    const std::string wysbh = request.Value("WYSBH");
    const auto kept = FDeclarations.FindByWysbh(wysbh);
    // Nothing was declared under that number (the client ended before its post arrived): the
    // client is told to declare again, or its month would wait for an answer for ever.
    if (!kept) return DeclareAgainAnswer(wysbh);

    std::string refuseDeclaration, refuseInvalidation, batch;
    std::vector<std::string> deduction;
    {
        // The settings are copied out so that the declarations are updated and the XML is built
        // without holding the lock.
        std::lock_guard<std::mutex> lock(FLock);
        refuseDeclaration = FRefuseDeclaration;
        refuseInvalidation = FRefuseInvalidation;
        deduction = FDeduction;
        const auto it = FInvalidations.find(wysbh);
        if (it != FInvalidations.end() && it->second == request.Value("ZFPCH")) {
            batch = it->second;
            // Taking the batch out makes its result a one-time report, also when the invalidation
            // is then refused; the company has to ask again.
            FInvalidations.erase(it);
        }
    }
    std::vector<std::pair<std::string, std::string>> xmls;
    TDeclarationState state = kept->State;
    // Only the first feedback decides. A later query finds Confirmed, Rejected or Invalidated and
    // keeps it, whatever the refusal setting has become.
    if (state == TDeclarationState::Accepted)
        state =
            refuseDeclaration.empty() ? TDeclarationState::Confirmed : TDeclarationState::Rejected;
    FDeclarations.SetState(wysbh, state);
    if (state == TDeclarationState::Confirmed || state == TDeclarationState::Rejected) {
        const bool confirmed = state == TDeclarationState::Confirmed;
        xmls.emplace_back(
            "sbfk.xml",
            Document("<sbfkbody><sbfk>" + ValueElement("jywysbh", wysbh) +
                     ValueElement("sfcg", confirmed ? "1" : "0") +
                     ValueElement("fkxx", confirmed ? std::string("申报成功") : refuseDeclaration) +
                     "</sbfk></sbfkbody>"));
    }
    // Deduction figures accompany confirmed declarations only, and only once all three values are
    // held.
    if (state == TDeclarationState::Confirmed && deduction.size() == 3)
        xmls.emplace_back(
            "kkfk.xml",
            Document("<kkfkbody><kkfk>" + ValueElement("jywysbh", wysbh) +
                     ValueElement("sfcg", deduction[0]) + ValueElement("fkxx", "扣款反馈") +
                     ValueElement("ykkhj", deduction[1]) + ValueElement("ykje", deduction[2]) +
                     "</kkfk></kkfkbody>"));
    if (!batch.empty()) {
        const bool accepted = refuseInvalidation.empty();
        // Must follow the SetState above, which would otherwise overwrite Invalidated. An Accepted
        // declaration with a matching batch thus goes through Confirmed to Invalidated in one
        // query, and the answer holds both sbfk.xml and zffk.xml.
        if (accepted) FDeclarations.MarkInvalidated(wysbh);
        xmls.emplace_back(
            "zffk.xml",
            Document("<zffk>" + ValueElement("WYSBH", wysbh) + ValueElement("ZFPCH", batch) +
                     ValueElement("FKXX", accepted ? "作废成功" : refuseInvalidation) +
                     ValueElement("SFCG", accepted ? "1" : "0") + "</zffk>"));
    }
    return Package(wysbh, xmls);
}

TFileAnswer TDeclareFeedback::Package(
    const std::string& wysbh, const std::vector<std::pair<std::string, std::string>>& xmls) {
    // Happens for a declaration already invalidated with no matching batch: the answer has neither
    // an error nor a file.
    if (xmls.empty()) return {};
    TFileAnswer answer;
    answer.Files.emplace_back(std::string(Digest) + "_" + wysbh + ".zip", ZipFiles(xmls));
    return answer;
}

// Sent as an ordinary sbfk.xml, not as an error answer, with DeclareAgainCode in the place of the
// usual "1" or "0".
TFileAnswer TDeclareFeedback::DeclareAgainAnswer(const std::string& wysbh) {
    return Package(
        wysbh,
        {{"sbfk.xml", Document("<sbfkbody><sbfk>" + ValueElement("jywysbh", wysbh) +
                               ValueElement("sfcg", DeclareAgainCode) +
                               ValueElement("fkxx", NotReceivedText) + "</sbfk></sbfkbody>")}});
}

}  // namespace taxsim
