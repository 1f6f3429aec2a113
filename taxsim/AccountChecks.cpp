/*
 * Plays the account side of a simulated tax server: passwords, tokens and identity checks answered
 * from accounts kept in memory. Attach registers the handlers; JSON actions run through ServeJson
 * into Answer, file actions each have a handler that opens the request and builds its answer
 * through FFiles. FLock guards the accounts, tokens, regional users and recorded requests, while
 * Find, Answer and IssueToken take no lock and rely on their caller holding it. J118 and J119
 * store a token in FTokens, which the guards set by RequireTokens later compare with the request's
 * header. Handlers capture this object, so it must stay alive as long as the server may call them.
 */
#include "taxsim/AccountChecks.h"

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "rtl/Exceptions.h"
#include "rtl/Text.h"
#include "svclib/BaseFuncs.h"
#include "taxsim/RsaText.h"
#include "vendors/cryptlib/VendorCrypto.h"
#include "winapi/TempDir.h"

namespace taxsim {

namespace {

namespace fs = std::filesystem;

// Attach sends these to ServeJson. An action added here also needs its own branch in Answer,
// because whatever reaches the end of Answer is treated as the password change J031.
constexpr const char* JsonActions[] = {"J118", "J030", "J031", "J039", "J043", "J119"};
constexpr const char* RegionalRequestFile = "TaxMLBw_ZJDS_JY_6071_Request_V1.0.xml";

// An empty password gives an empty digest, which the handlers read as "no password set". The text
// is hashed as GBK bytes, so a password with Chinese characters has a different digest than its
// UTF-8 form would give.
std::string Md5OfPassword(const std::string& password) {
    if (password.empty()) return {};
    svclib::TBaseFuncs funcs;
    return funcs.MD5(rtl::ToGbk(password));
}

// Without an argument the answer carries only the defaults of TJsonAnswer; otherwise the JSON is
// stored as text in Extra.
TJsonAnswer Success(const nlohmann::json& extra = nullptr) {
    TJsonAnswer answer;
    if (!extra.is_null()) answer.Extra = extra.dump();
    return answer;
}

// Binary mode keeps the bytes as they are. A file that does not open gives an empty string, not an
// error.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files of the one archive a request carries, unpacked by the common functions' rules.
TFiles UnpackBody(const TFileRequest& opened) {
    // Failures here are thrown, and ServeRegional turns them into a bad-request answer with the
    // exception's text.
    if (!opened.Error.empty()) throw std::runtime_error(opened.Error);
    if (opened.Files.size() != 1) throw std::runtime_error("the request carries no single body");
    const winapi::TRemoveGuard folder(winapi::NewTempFolder("taxsim"));
    const fs::path archive = folder.Path() / "body.zip";
    const fs::path unpacked = folder.Path() / "files";
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the archive before UnpackFile reads it; a named stream would still be open then.
    std::ofstream(archive, std::ios::binary) << opened.Files.front().second;
    fs::create_directories(unpacked);
    svclib::TBaseFuncs funcs;
    std::string list;
    if (!funcs.UnpackFile(archive.string(), unpacked.string(), list)) {
        throw std::runtime_error("the body is no archive that may be unpacked");
    }
    TFiles files;
    // UnpackFile's list is read as one path per line, blank lines skipped. The contents go into
    // memory, so the result does not depend on the temporary folder.
    for (const std::string& line : rtl::Split(list, "\n")) {
        const std::string path = rtl::TrimRight(line);
        // Only the last part of the path is kept: "a/x.xml" and "b/x.xml" would give two entries
        // named "x.xml".
        if (!path.empty()) files.emplace_back(fs::path(path).filename().string(), ReadAll(path));
    }
    return files;
}

// "jyjg.xml" of the regional account check.
std::string RegionalAnswer(const std::string& code, const std::string& message,
                           const std::string& nsrsbh) {
    // The message and the number are escaped, the code is inserted as it is, so it must be plain
    // text without markup characters.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<taxML><yhdlxxcx><rtncode>" + code +
           "</rtncode><rtnmesg>" + rtl::XmlEscape(message) + "</rtnmesg><yhxxlb><yhxx><nsrsbh>" +
           rtl::XmlEscape(nsrsbh) + "</nsrsbh></yhxx></yhxxlb></yhdlxxcx></taxML>\r\n";
}

}  // namespace

// Both protocols are held by reference and must outlive this object.
TAccountChecks::TAccountChecks(TJsonProtocol& json, TFileProtocol& files,
                               TAccountCheckOptions options)
    : FJson(json), FFiles(files), FOptions(std::move(options)) {}

void TAccountChecks::Attach(TTaxServer& server) {
    for (const char* action : JsonActions) {
        // The protocol finds the action by its path; the answers are ours.
        FJson.Attach(server, action, std::string("/dudi/service/") + action);
        // Tokens live for the run; the password change stays.
        const std::string_view name(action);
        // J030, J039 and J043 fall through to Reads, as Answer changes neither a digest nor a
        // token for them.
        const TEffect effect = name == "J031"                   ? TEffect::Changes
                               : name == "J118" || name == "J119" ? TEffect::Session
                                                                  : TEffect::Reads;
        server.Handle(TRouteKey::ByAction(action),
                      [this](const TRequest& request) { return ServeJson(request); }, effect);
    }
    server.Handle(TRouteKey::ByAction("6028"),
                  [this](const TRequest& request) { return ServeSbmmFile(request); },
                  TEffect::Reads);
    server.Handle(TRouteKey::ByAction("6029"),
                  [this](const TRequest& request) { return ServeSbmmChange(request); },
                  TEffect::Changes);
    server.Handle(TRouteKey::ByAction("6071"),
                  [this](const TRequest& request) { return ServeRegional(request); },
                  TEffect::Reads);
}

void TAccountChecks::RequireTokens(TTaxServer& server, const std::vector<std::string>& jsonActions,
                                   const std::vector<std::string>& fileActions) {
    for (const std::string& action : jsonActions)
        server.Guard(TRouteKey::ByAction(action),
                     [this](const TRequest& request) -> std::optional<TAnswer> {
                         // An empty optional means no objection; an answer is returned only when
                         // the token is refused. JSON requests name the company in the header
                         // DJXH, file requests in ZZDJXH.
                         if (TokenAccepted(request, "DJXH")) return std::nullopt;
                         return FJson.BuildAnswer(TJsonAnswer::Failure(NoTokenCode, NoTokenText));
                     });
    for (const std::string& action : fileActions)
        server.Guard(TRouteKey::ByAction(action),
                     [this](const TRequest& request) -> std::optional<TAnswer> {
                         if (TokenAccepted(request, "ZZDJXH")) return std::nullopt;
                         // The request is opened only for a refusal, because the file protocol
                         // needs the opened request to build its answer.
                         const TFileRequest opened = FFiles.Open(request);
                         return FFiles.BuildAnswer(TFileAnswer::Error(NoTokenCode, NoTokenText),
                                                   opened);
                     });
}

bool TAccountChecks::TokenAccepted(const TRequest& request, const std::string& djxhHeader) {
    std::lock_guard<std::mutex> lock(FLock);
    const TKept* kept = Find(request.Header(djxhHeader));
    // An unknown company or one without a password passes here; the action's own handler then
    // decides.
    if (!kept || kept->Digest.empty()) return true;
    auto token = FTokens.find(kept->Account.Djxh);
    // Only the latest token counts. If J118 stored "TK1" and J119 then stored "TK2" for the same
    // company, a request with "TK1" is refused.
    return token != FTokens.end() && !token->second.empty() &&
           request.Header("token") == token->second;
}

void TAccountChecks::AddAccount(TAccount account) {
    std::lock_guard<std::mutex> lock(FLock);
    // The digest and the key are taken before the account is moved from. Adding the same Djxh
    // again replaces the account and its digest but leaves its token in FTokens.
    const std::string digest = Md5OfPassword(account.Password);
    const std::string djxh = account.Djxh;
    FAccounts[djxh] = {std::move(account), digest};
}

void TAccountChecks::AddRegionalUser(TRegionalUser user) {
    std::lock_guard<std::mutex> lock(FLock);
    FUsers.push_back(std::move(user));
}

// Gives the digest in force now, so a change by J031 or 6029 shows. An unknown company gives the
// same empty string as one without a password.
std::string TAccountChecks::PasswordDigest(const std::string& djxh) const {
    std::lock_guard<std::mutex> lock(FLock);
    auto it = FAccounts.find(djxh);
    return it == FAccounts.end() ? std::string() : it->second.Digest;
}

std::string TAccountChecks::TokenOf(const std::string& djxh) const {
    std::lock_guard<std::mutex> lock(FLock);
    auto it = FTokens.find(djxh);
    return it == FTokens.end() ? std::string() : it->second;
}

// Returns a copy made under the lock, so a caller can read it while handlers go on recording.
std::vector<TJsonRequest> TAccountChecks::JsonRequests() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FJsonRequests;
}

std::vector<TFiles> TAccountChecks::RegionalRequests() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FRegionalRequests;
}

// The result points into FAccounts and may be used only while the caller holds FLock. An empty key
// finds nothing, even if an account was added under one.
TAccountChecks::TKept* TAccountChecks::Find(const std::string& djxh) {
    auto it = FAccounts.find(djxh);
    return djxh.empty() || it == FAccounts.end() ? nullptr : &it->second;
}

TAnswer TAccountChecks::ServeJson(const TRequest& request) {
    TJsonRequest received = TJsonRequest::Of(request);
    received.Serial = received.Member("yblsh");
    TJsonAnswer answer;
    {
        std::lock_guard<std::mutex> lock(FLock);
        // Recorded before it is answered, so refused requests are in the list too, with Serial
        // already filled in.
        FJsonRequests.push_back(received);
        answer = Answer(received);
    }
    return FJson.BuildAnswer(answer);
}

TJsonAnswer TAccountChecks::Answer(const TJsonRequest& request) {
    const std::string& action = request.Action;
    // Handled before the lookup by djxh, since this check finds the account by three other
    // members. An account with an empty CaNumber cannot match, so an empty caxlh proves nothing.
    if (action == "J043") {
        for (const auto& [djxh, kept] : FAccounts) {
            const TAccount& a = kept.Account;
            if (a.Nsrsbh == request.Member("nsrsbh") && a.Dzbszhh == request.Member("dzbszhh") &&
                !a.CaNumber.empty() && a.CaNumber == request.Member("caxlh")) {
                return Success();
            }
        }
        return TJsonAnswer::Failure(RefusedCode, "身份验证未通过，证书与纳税人不符。");
    }
    // The token request names the company only by the shared value its client sends.
    TKept* kept = Find(action == "J119" ? request.Raw.Header("DJXH") : request.Member("djxh"));
    if (!kept) return TJsonAnswer::Failure(UnknownCompanyCode, "未找到该纳税人的登记信息。");
    if (action == "J030") {
        // Placed before the check for a missing password, because telling "0" (none) from "1"
        // (set) is the purpose of the action.
        return Success({{"data", {{"mmzt", kept->Digest.empty() ? "0" : "1"}}}});
    }
    if (action == "J039") {
        svclib::TBaseFuncs funcs;
        const std::string& password = kept->Account.RegionalPassword;
        // Compares the encoded form of the regional password, which is separate from Digest. An
        // account without a regional password is refused whatever is sent.
        if (!password.empty() && request.Member("password") == funcs.EncodePassWord(password)) {
            return Success();
        }
        TJsonAnswer refused = TJsonAnswer::Failure(RefusedCode, "用户名或密码错误。");
        refused.Type = "ERROR";
        return refused;
    }
    // Also placed before the password check: a company without a password can get a token this
    // way, but not through J118.
    if (action == "J119") return IssueToken(request, *kept);
    if (kept->Digest.empty() && action != "J031")
        return TJsonAnswer::Failure(NoPasswordCode, "尚未设置申报密码。");
    if (action == "J118") {
        // The client sends the digest, not the password, and it must match exactly, letter case
        // included.
        if (request.Member("sbmm") != kept->Digest) {
            return TJsonAnswer::Failure(RefusedCode, "申报密码错误。");
        }
        svclib::TBaseFuncs funcs;
        const std::string token = "TK" + funcs.NewSerialNo();
        FTokens[kept->Account.Djxh] = token;
        return Success({{"data", {{"token", token}}}});
    }
    // J031: the refusal of the old password comes as a "SUCCESS" carrying the code. A company
    // without a password sets its first one: there is no old password to check.
    if (!kept->Digest.empty() && request.Member("oldsbmm") != kept->Digest) {
        TJsonAnswer refused;
        refused.Code = WrongOldPasswordCode;
        refused.Message = "原申报密码错误。";
        return refused;
    }
    const std::string digest = request.Member("newsbmm");
    // Digests are compared as text, so only one spelling is accepted: 32 characters of lower-case
    // hex. A value of 31 characters, or one containing "A", is refused and the old digest stays.
    if (digest.size() != 32 || digest.find_first_not_of("0123456789abcdef") != std::string::npos) {
        return TJsonAnswer::Failure(RefusedCode, "新申报密码不合法。");
    }
    kept->Digest = digest;
    return Success();
}

TJsonAnswer TAccountChecks::IssueToken(const TJsonRequest& request, TKept& kept) {
    svclib::TBaseFuncs funcs;
    const std::string djxh = kept.Account.Djxh;
    const std::string cafile = request.Member("cafile");
    const std::string data = request.Member("data");
    // The number as the host encrypted it for the server, opened; empty when it is none.
    auto opened = [&](const std::string& base64) {
        // A failed decryption and text that does not convert both end as an empty string, so
        // callers need to test only for that.
        std::string plain, error;
        try {
            if (vendors::DecryptAtServer(funcs.Base64Decode(base64), FOptions.ServerPrivateKeyPem,
                                         plain, error)) {
                return plain;
            }
        } catch (const rtl::EConvertError&) {
        }
        return std::string();
    };
    const std::string certified = opened(cafile);
    // The number as the client's platform manager RSA-encrypted it, read with the same key.
    std::string rsaNumber;
    const bool rsa = OpenRsaText(certified, FOptions.ServerPrivateKeyPem, rsaNumber);
    // Three forms of the number pass: cafile opens to the djxh itself, to a text that opens once
    // more to the djxh, or to one that OpenRsaText reads as the djxh. The empty test keeps a
    // failed first opening from counting as a match.
    const bool number = !certified.empty() &&
                        (certified == djxh || opened(certified) == djxh || (rsa && rsaNumber == djxh));
    // The member data must repeat cafile, either as sent or as opened.
    const bool sameData = data == certified || data == cafile;
    // Only rzfs "0013" requires the certificate number; with another value caxlh is not looked at.
    const bool key =
        request.Member("rzfs") != "0013" ||
        (!kept.Account.CaNumber.empty() && request.Member("caxlh") == kept.Account.CaNumber);
    if (!number || !sameData || !key) {
        return TJsonAnswer::Failure(RefusedCode, "安全验证未通过。");
    }
    const std::string token = "TK" + funcs.NewSerialNo();
    FTokens[djxh] = token;
    // Here "data" is the token itself, while J118 puts it one level deeper, in "data.token".
    return Success({{"data", token}});
}

TAnswer TAccountChecks::ServeSbmmFile(const TRequest& request) {
    const TFileRequest opened = FFiles.Open(request);
    TFileAnswer answer;
    {
        std::lock_guard<std::mutex> lock(FLock);
        const TKept* kept = Find(opened.Value("ZZDJXH"));
        if (!kept) {
            answer = TFileAnswer::Error(UnknownCompanyFileCode, "未找到该纳税人的登记信息。");
        } else if (kept->Digest.empty()) {
            // The order matters: without this step an empty SBMM would equal the empty digest and
            // pass. When no branch applies, the default answer goes out as the success.
            answer = TFileAnswer::Error(NoPasswordFileCode, "尚未设置申报密码。");
        } else if (opened.Value("SBMM") != kept->Digest) {
            answer = TFileAnswer::Error(WrongPasswordFileCode, "申报密码错误。");
        }
    }
    return FFiles.BuildAnswer(answer, opened);
}

TAnswer TAccountChecks::ServeSbmmChange(const TRequest& request) {
    const TFileRequest opened = FFiles.Open(request);
    TFileAnswer answer;
    {
        std::lock_guard<std::mutex> lock(FLock);
        TKept* kept = Find(opened.Value("ZZDJXH"));
        const std::string digest = opened.Value("NEWSBMM");
        if (!kept) {
            answer = TFileAnswer::Error(UnknownCompanyFileCode, "未找到该纳税人的登记信息。");
        } else if (kept->Digest.empty()) {
            // Unlike J031, this action cannot set a first password; it only replaces an existing
            // one.
            answer = TFileAnswer::Error(ChangeRefusedFileCode, "尚未设置申报密码。");
        } else if (opened.Value("SBMM") != kept->Digest) {
            answer = TFileAnswer::Error(WrongOldPasswordFileCode, "原申报密码错误。");
        } else if (digest.size() != 32) {
            answer = TFileAnswer::Error(ChangeRefusedFileCode, "新申报密码无效。");
        } else {
            // From here on 6028 and J118 compare with the new digest. Tokens already issued stay
            // as they are.
            kept->Digest = digest;
        }
    }
    return FFiles.BuildAnswer(answer, opened);
}

TAnswer TAccountChecks::ServeRegional(const TRequest& request) {
    const TFileRequest opened = FFiles.Open(request);
    TFiles files;
    try {
        // Unpacking works on the disk and runs before the lock is taken, so other handlers need
        // not wait for it. A request that cannot be unpacked is not recorded.
        files = UnpackBody(opened);
    } catch (const std::exception& e) {
        return FFiles.BuildAnswer(TFileAnswer::Error(TFileProtocol::BadRequestCode,
                                                     std::string("无法解开请求报文：") + e.what()),
                                  opened);
    }
    std::lock_guard<std::mutex> lock(FLock);
    // Recorded before the XML is looked at, so a request with a missing or unusable file still
    // appears in RegionalRequests.
    FRegionalRequests.push_back(files);
    pugi::xml_document doc;
    for (const auto& [name, content] : files) {
        // If the name occurs twice, the later file replaces the earlier document. If it does not
        // occur, the document stays empty and the test of the root below refuses the request.
        if (name == RegionalRequestFile) doc.load_buffer(content.data(), content.size());
    }
    const pugi::xml_node root = doc.child("taxML");
    if (!root) {
        return FFiles.BuildAnswer(
            TFileAnswer::Error(TFileProtocol::BadRequestCode, "请求报文缺少用户信息。"), opened);
    }
    const std::string name = root.child("name").child_value();
    const std::string password = root.child("password").child_value();
    TFileAnswer answer;
    // The refusal is the starting value and is replaced on a match. It travels inside "jyjg.xml"
    // in an ordinary answer, not as an error of the file protocol.
    answer.Files = {{"jyjg.xml", RegionalAnswer(RegionalRefused, RegionalRefusedText, "")}};
    for (const TRegionalUser& user : FUsers) {
        // A missing name element reads as an empty string, which matches no user. The loop runs on
        // after a match, so of two users with the same name and password the one added last
        // supplies the number.
        if (!name.empty() && user.Name == name && user.Password == password) {
            answer.Files = {{"jyjg.xml", RegionalAnswer(RegionalPassed, "成功", user.Nsrsbh)}};
        }
    }
    return FFiles.BuildAnswer(answer, opened);
}

}  // namespace taxsim
