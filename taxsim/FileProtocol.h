#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "taxsim/TaxServer.h"

// The file-based protocol of the acceptance server: a request is a set of header values and one
// body (the zip of the request files, or the single file, possibly encrypted); the answer is the
// same, its files headed by "SB_HEAD.xml" with the error code and text of the server. The first
// request of an asynchronous exchange (YBFK "N") is taken at once; its feedback requests (YBFK
// "Y", same YBLSH) stay pending for a configured number of polls.
namespace taxsim {

using TFiles = std::vector<std::pair<std::string, std::string>>;

// A zip of the files in memory, each entry under its name exactly as given.
// Throws std::runtime_error when the archive cannot be made.
std::string ZipFiles(const TFiles& files);
// The entries of a zip held in memory, at most 1000 and 64 MiB unpacked. Throws
// std::runtime_error when it is no archive or exceeds the bounds.
TFiles UnzipFiles(const std::string& bytes);

// A request as the server opened it.
struct TFileRequest {
    std::string Action;
    // "N" first request of an asynchronous exchange, "Y" its feedback, empty synchronous.
    std::string Feedback;
    std::string Serial;
    // Every header value, decoded, in the order sent.
    THeaders Values;
    // The request files (name, content) in archive order.
    TFiles Files;
    // Why the body could not be opened; empty when it could.
    std::string Error;

    std::string Value(std::string_view name) const;
};

// An answer. Files are zipped under their names exactly as given, so a test can send a hostile
// archive too.
struct TFileAnswer {
    // GGCWDM and GGCWXX of "SB_HEAD.xml"; an empty code reports no error.
    std::string ErrorCode;
    std::string ErrorText;
    bool WithHead = true;
    // The business files after "SB_HEAD.xml".
    TFiles Files;
    bool HasBody = true;
    // Without compression the body is the first file alone.
    bool Compress = true;
    // Empty: plain. A type up to 4 ("0004"): the file cipher with the configuration-file key.
    // Any other ("0011"): sealed for the client's public key by the vendor's scheme.
    std::string CryptType;
    // Header values set after the usual ones (a name already set takes the new value).
    THeaders Values;

    // An answer that reports the error `code` with `text`.
    static TFileAnswer Error(std::string code, std::string text);
};

struct TFileProtocolOptions {
    // Opens requests that the vendor library sealed for the server (IS_CRYPT "1").
    std::string ServerPrivateKeyPem;
    // Seals answers of a certificate type for the client.
    std::string ClientPublicKeyPem;
    // The file cipher's key of requests sent under "Force_Crypt" and of answers of types up to 4.
    std::string ConfigFileKey;
};

class TFileProtocol {
public:
    // The code and text of a feedback that is not ready yet.
    static constexpr const char* PendingCode = "1000";
    static constexpr const char* PendingText = "反馈信息尚未生成，请稍后获取反馈。";
    // The code of a request whose body the server cannot open.
    static constexpr const char* BadRequestCode = "9999";

    explicit TFileProtocol(TFileProtocolOptions options) : FOptions(std::move(options)) {}

    // Serves the requests of `action` on `server` (the protocol must outlive the server's use).
    void Attach(TTaxServer& server, const std::string& action);
    // The answer to synchronous requests and to the feedback once it is ready; by default one
    // without error and without business files.
    void SetAnswer(const std::string& action, TFileAnswer answer);
    // The answer to the first request of an asynchronous exchange; by default one without error.
    void SetFirstAnswer(const std::string& action, TFileAnswer answer);
    // The first `polls` feedback requests of each exchange of `action` are answered pending.
    void SetFeedbackPolls(const std::string& action, int polls);

    // The answer on the wire to `request` (headers echoed from it where it has them), for a
    // handler or for TTaxServer::QueueAnswer.
    TAnswer BuildAnswer(const TFileAnswer& answer, const TFileRequest& request = {}) const;
    // Decrypts and unpacks a request as it arrived.
    TFileRequest Open(const TRequest& request) const;

    // The requests served by Attach, in order.
    std::vector<TFileRequest> Received() const;

private:
    TAnswer Serve(const TRequest& request);

    TFileProtocolOptions FOptions;
    mutable std::mutex FLock;
    std::map<std::string, TFileAnswer> FAnswers;
    std::map<std::string, TFileAnswer> FFirstAnswers;
    std::map<std::string, int> FPolls;
    // Feedback polls served so far per action and YBLSH.
    std::map<std::pair<std::string, std::string>, int> FPolled;
    std::vector<TFileRequest> FReceived;
};

}  // namespace taxsim
