/*
 * Fills every callback it sets in a TSettingsEnv with a lambda that works on the public fields of
 * one object. The fields are read when a callback runs, so a test can change an answer at any time
 * after construction. Many callbacks add a line to Calls, which lets a test check what was asked
 * and in which order, while messages and operation logs go to lists of their own. Files the code
 * reads lie in a temporary directory that lives as long as the object.
 */
#pragma once

// A settings environment over values in memory: what the pages write, show and ask is recorded;
// the tax server's declaration-password answers follow one stored password.
#include <QDialog>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/config/f_KjywrInfoImpl.h"
#include "rtl/Text.h"
#include "viewlib/baseforms/SelectCA.h"
#include "viewlib/settings/SettingsEnv.h"
#include "svclib/BaseFuncs.h"

namespace shellview::settings::testing {

inline constexpr const char* TaxNumber = "91440101MA5CXX1234";
// The default CryptType "0011" and the "0006" of UsePasswordType are both listed here, so either
// can be found in the configuration.
inline constexpr const char* CryptTypes =
    "<CRYPTCONFIG><CRYPT NAME=\"0006\" DESC=\"申报密码\"/>"
    "<CRYPT NAME=\"0011\" DESC=\"CA证书\"/><CRYPT NAME=\"0013\" DESC=\"CA电子账户U棒\"/>"
    "</CRYPTCONFIG>";

// The lambdas in Env hold this object's address, so it must outlive every page or dialog built on
// Env.
class TFakeSettings {
public:
    TFakeSettings() {
        // mkdtemp replaces the six X in place, so it needs a writable string. Each object gets a
        // directory of its own, and tests running side by side do not share files.
        std::string dir = (std::filesystem::temp_directory_path() / "settings-XXXXXX").string();
        Dir = mkdtemp(dir.data());
        WriteCryptConfig(CryptTypes);
        Agent->SetKJYWRBM(TaxNumber);
        Agent->SetSWDJZH(TaxNumber);
        Agent->SetKJYWRID(12);
        Env = Make();
    }
    ~TFakeSettings() { std::filesystem::remove_all(Dir); }
    // A copy's Env would still work on the fields of the first object, and both destructors would
    // remove the same directory.
    TFakeSettings(const TFakeSettings&) = delete;
    TFakeSettings& operator=(const TFakeSettings&) = delete;

    // Can be called again to replace the configuration. The directories are created first because
    // ofstream does not make them. The temporary stream closes at the end of its statement, so the
    // file is complete on return.
    void WriteCryptConfig(const char* xml) {
        std::filesystem::create_directories(Dir / "AppComs/crypt");
        std::ofstream(Dir / forms::CryptConfigEntry) << xml;
    }
    // The digest is taken over the GBK form of the text, so a password with Chinese characters
    // does not hash as its UTF-8 bytes.
    std::string Digest(const std::string& password) const {
        svclib::TBaseFuncs funcs;
        return funcs.MD5(rtl::ToGbk(password));
    }
    // A value never written and one written as empty both come back empty. To tell them apart,
    // look into UserValues under "section|key".
    std::string User(const std::string& section, const std::string& key) const {
        auto it = UserValues.find(section + "|" + key);
        return it == UserValues.end() ? std::string() : it->second;
    }
    // The password type chosen, and `password` set on the server and known here.
    void UsePasswordType(const std::string& password) {
        CryptType = "0006";
        ServerHasPassword = true;
        ServerPassword = password;
        // What the client believes is kept apart from ServerHasPassword, so a test can let the two
        // disagree.
        SFSZSBMM = true;
    }
    std::string LastMessage() const { return Messages.empty() ? std::string() : Messages.back(); }

    std::filesystem::path Dir;
    rtl::Ref<framework::TKjywrInfo> Agent = rtl::MakeRef<framework::TKjywrInfo>();
    std::map<std::string, std::string> UserValues;
    std::vector<std::string> Messages, Calls, Logs;
    // The progress view is up, and the boxes shown while it was (a box under it is hidden).
    bool ProgressUp = false;
    std::vector<std::string> MessagesUnderProgress;
    // Answers of the input box in order; nothing: cancelled.
    std::deque<std::optional<std::string>> Answers;
    std::string Region = "4401", SubApp = "M9", CryptType = "0011";
    bool CheckSBMM = false, NeedDZBSZH = false, ShowYHDDYSZ = false, LoginPasswordOn = false;
    bool HasToken = false, RefuseCryptType = false;
    // The token the certificate manager holds ("J118").
    std::string Token;
    int32_t PayType = 0;
    bool SFSZSBMM = false;
    std::string SBMMPWD;
    // The server: whether a password is set, the password, how J030 answers.
    bool ServerHasPassword = false;
    // Plain text at first; after a change by PostSbmmChange it holds "#" and a digest instead.
    std::string ServerPassword;
    int32_t J030Result = 0;
    int32_t SecurityResult = 0, UpdateResult = 0;
    // OpenFunction's parameter text.
    std::string Opened;
    // Half a day on top of the date is noon. The clock stands still until a test moves it.
    rtl::TDateTime Now = rtl::EncodeDate(2026, 12, 15) + 0.5;
    // The first setting's dialog; accepted with the password when set.
    std::function<int()> ShowSetSbmm;
    TSettingsEnv Env;

private:
    TSettingsEnv Make() {
        TSettingsEnv env;
        env.Message = [this](const std::string& text) {
            Messages.push_back(text);
            if (ProgressUp) MessagesUnderProgress.push_back(text);
        };
        // Takes one answer per call. With "a" and then an empty optional queued, the first call
        // returns true with "a", the second returns false and uses up the cancel, and later calls
        // return false on the empty queue.
        env.AskText = [this](const std::string&, std::string& text) {
            Calls.push_back("AskText");
            if (Answers.empty() || !Answers.front()) {
                if (!Answers.empty()) Answers.pop_front();
                return false;
            }
            // Copied before the pop, which destroys the front element.
            text = *Answers.front();
            Answers.pop_front();
            return true;
        };
        env.ShowProgress = [this](const std::string& text, const std::string&) {
            Calls.push_back("Progress " + text);
            ProgressUp = true;
        };
        env.HideProgress = [this] { ProgressUp = false; };
        env.Progress = [] { return rtl::Ref<svclib::IProgressView>(); };
        env.Splash = [this](const std::string& text) { Calls.push_back("Splash " + text); };
        env.CloseSplash = [this] { Calls.push_back("CloseSplash"); };
        env.RegionCode = [this] { return Region; };
        env.SubAppCode = [this] { return SubApp; };
        env.ClientPath = [this] { return Dir.string(); };
        env.CurrentSubApp = [this] { return SubApp; };
        env.GetCryptType = [this](const std::string&) { return CryptType; };
        // The attempt is recorded even when it is refused. The caller gets no result and can
        // notice a refusal only by reading the type back.
        env.SetCryptType = [this](const std::string& sub, const std::string& type) {
            Calls.push_back("SetCryptType " + sub + " " + type);
            if (!RefuseCryptType) CryptType = type;
        };
        // Stored text as the platform encodes it, here reversible and visible.
        env.Encode = [](std::string_view text, std::string& stored) {
            stored = "enc:" + std::string(text);
            return true;
        };
        env.Decode = [](std::string_view stored, std::string& text) {
            // Text without the prefix is refused and the output stays untouched. "enc:abc" gives
            // "abc", and a stored text shorter than four characters is refused as well.
            if (stored.substr(0, 4) != "enc:") return false;
            text = std::string(stored.substr(4));
            return true;
        };
        // Calls gets only the code; the parameters go to Opened, which keeps those of the last
        // call.
        env.OpenFunction = [this](const std::string& code, std::string& params) {
            Calls.push_back("OpenFunction " + code);
            Opened = params;
            return true;
        };
        env.AnnounceSettings = [this] { Calls.push_back("1316"); };
        env.HasTokenStart = [this] { return HasToken; };
        env.CheckSBMM = [this] { return CheckSBMM; };
        env.NeedDZBSZH = [this] { return NeedDZBSZH; };
        env.IsShowYHDDYSZ = [this] { return ShowYHDDYSZ; };
        env.PayType = [this] { return PayType; };
        // The default is returned only for a key that was never written; a stored empty value
        // comes back empty.
        env.ReadUser = [this](const std::string& s, const std::string& k, const std::string& d) {
            auto it = UserValues.find(s + "|" + k);
            return it == UserValues.end() ? d : it->second;
        };
        env.WriteUser = [this](const std::string& s, const std::string& k, const std::string& v) {
            UserValues[s + "|" + k] = v;
        };
        env.GetSFSZSBMM = [this] { return SFSZSBMM; };
        env.SetSFSZSBMM = [this](bool v) { SFSZSBMM = v; };
        env.SetSBMMPWD = [this](const std::string& p) { SBMMPWD = p; };
        // Only the length in bytes is tested: 8 and 20 pass, 7 and 21 give -1. The message is
        // cleared first, so a text from an earlier refusal does not outlast a success.
        env.CheckSBMMRule = [](const std::string& password, std::string& message) -> int32_t {
            message.clear();
            if (password.size() >= 8 && password.size() <= 20) return 0;
            message = "密码8-20位，由字母、数字和符号中的至少两种组成。";
            return -1;
        };
        // isSet is filled even when J030Result reports a failure, so the result has to be checked
        // before it.
        env.CheckSFSZSBMM = [this](bool& isSet, std::string& message) {
            Calls.push_back("J030");
            isSet = ServerHasPassword;
            if (J030Result != 0) message = "查询失败";
            return J030Result;
        };
        // The old password is recorded but not compared, so the same call serves the first setting
        // and a change. A first setting shows as "J031 [] [abc12345]". The password "refused"
        // stands for the server's refusal and changes nothing.
        env.ChangeSBMM = [this](const std::string& oldPassword, const std::string& password,
                                std::string& message) -> int32_t {
            Calls.push_back("J031 [" + oldPassword + "] [" + password + "]");
            if (password == "refused") {
                message = "服务器拒绝";
                return -1;
            }
            ServerHasPassword = true;
            ServerPassword = password;
            return 0;
        };
        // Under RefuseCryptType no type is reported, which is how the code sees that its choice
        // did not hold.
        env.CurrentCryptType = [this] { return RefuseCryptType ? std::string() : CryptType; };
        env.VerifySbmm = [this](const std::string& password, std::string& message) -> int32_t {
            Calls.push_back("J118 [" + password + "]");
            // Without a password on the server every attempt fails, an empty one too. A failure
            // leaves a token from an earlier success in place.
            if (!ServerHasPassword || password != ServerPassword) {
                message = "申报密码错误。";
                return -1;
            }
            Token = "TK-" + password;
            return 0;
        };
        env.HasSbmmToken = [this] { return !Token.empty(); };
        env.SbmmDigest = [this](const std::string& p) { return Digest(p); };
        env.PostSbmmChange = [this](const std::string& oldDigest, const std::string& newDigest,
                                    std::string& message) -> int32_t {
            Calls.push_back("6029");
            // The stored plain password is hashed for the comparison. A wrong old digest answers
            // 2, not the -1 of the other refusals.
            if (oldDigest != Digest(ServerPassword)) {
                message = "原申报密码错误。";
                return 2;
            }
            // Only a digest arrives here, so the plain password is no longer known. The "#" marks
            // that, and a test can compare with "#" plus Digest of the new password.
            ServerPassword = "#" + newDigest;
            return 0;
        };
        // Only -1 comes with a text; another non-zero result is returned without one. CaVerify
        // follows the same field and fails on -1 alone.
        env.SecurityCheck = [this](framework::IKjywrInfo*, std::string& error) {
            Calls.push_back("SecurityCheck");
            if (SecurityResult == -1) error = "未检测到CA电子账户U棒。";
            return SecurityResult;
        };
        env.CaVerify = [this] {
            Calls.push_back("CaVerify");
            return SecurityResult != -1;
        };
        // Hands out the object behind Agent itself, so what the code writes to it can be read
        // there. NewAgent makes a blank one on each call.
        env.Agent = [this] { return rtl::Ref<framework::IKjywrInfo>(Agent.Get()); };
        env.NewAgent = [] { return rtl::Ref<framework::IKjywrInfo>(rtl::MakeRef<framework::TKjywrInfo>()); };
        env.UpdateCompanyInfo = [this](framework::IKjywrInfo* agent, std::string& error) {
            // SBMS is noted at the moment of the call, so a later change to the agent does not
            // alter what the test sees as sent.
            Calls.push_back("J042 SBMS=" + std::to_string(agent->GetSBMS()));
            if (UpdateResult == -1) error = "更新企业信息失败。";
            return UpdateResult;
        };
        env.LoginPasswordOn = [this] { return LoginPasswordOn; };
        env.MenuCode = [this](const std::string& groups) { return SubApp + groups; };
        env.ShowMenu = [this](const std::string& code) { Calls.push_back("ShowMenu " + code); };
        env.HideMenu = [this](const std::string& code) { Calls.push_back("HideMenu " + code); };
        env.OperationLog = [this](const std::string& text) { Logs.push_back(text); };
        env.DownloadDeductions = [this](const std::string& params) {
            Calls.push_back("Download " + params);
        };
        env.Now = [this] { return Now; };
        return env;
    }
};

}  // namespace shellview::settings::testing
