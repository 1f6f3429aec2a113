#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "taxsim/Declarations.h"
#include "taxsim/FileProtocol.h"
#include "taxsim/TaxServer.h"

// The tax authority's answers after a declaration: the feedback "6022" answers from the
// declarations kept by TDeclarations (the declaration's result, a deduction a test set, the
// summary, and the result of an invalidation asked for; a number it holds nothing of is told to
// declare again), and the invalidation "6047" is taken
// and remembered with its batch number. A test can make the server refuse either.
namespace taxsim {

class TDeclareFeedback {
public:
    static constexpr const char* FeedbackAction = "6022";
    static constexpr const char* InvalidAction = "6047";
    // The digest code at the head of every answer package's name.
    static constexpr const char* Digest = "FK0001";
    // The result of a feedback for a number the server holds no declaration of: declare again.
    static constexpr const char* DeclareAgainCode = "6";
    static constexpr const char* NotReceivedText = "税务机关未收到该申报，请重新发送申报。";

    // Both must outlive the server's use of this object.
    TDeclareFeedback(TFileProtocol& files, TDeclarations& declarations)
        : FFiles(files), FDeclarations(declarations) {}

    // Serves "6022" and "6047" on `server`.
    void Attach(TTaxServer& server);

    // The next feedbacks report a kept declaration that is not confirmed yet as failed (code 0,
    // `message`); an empty message accepts them again.
    void RefuseDeclarations(std::string message);
    // The next invalidations are refused (code 0, `message`); an empty message accepts them.
    void RefuseInvalidations(std::string message);
    // A deduction answer goes with the feedback of a confirmed declaration.
    void SetDeduction(std::string sfcg, std::string due, std::string paid);

    // The answers of the handlers, for tests that call them directly.
    TFileAnswer AnswerFeedback(const TFileRequest& request);
    TFileAnswer TakeInvalidation(const TFileRequest& request);

    // The batch number of the invalidation asked for the declaration; empty when none.
    std::string InvalidationBatch(const std::string& wysbh) const;

private:
    // One answer package of `xmls` named for `wysbh`; no files when `xmls` is empty.
    static TFileAnswer Package(const std::string& wysbh,
                               const std::vector<std::pair<std::string, std::string>>& xmls);
    static TFileAnswer DeclareAgainAnswer(const std::string& wysbh);

    TFileProtocol& FFiles;
    TDeclarations& FDeclarations;
    mutable std::mutex FLock;
    std::string FRefuseDeclaration;
    std::string FRefuseInvalidation;
    std::vector<std::string> FDeduction;
    // WYSBH -> batch number of the invalidation asked for and not answered yet.
    std::map<std::string, std::string> FInvalidations;
};

}  // namespace taxsim
