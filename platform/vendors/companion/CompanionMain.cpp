// The USB-key vendor's companion program stand-in (ulvcaserv). Started with one command number;
// reads its parameters from "CAParam.ini" beside the program (section CONFIG: "initParam" with
// the key material, "InParam" with the command's input), runs the command on the inserted
// software key and writes "outParam" and "Return" ("0" when the command succeeded) back.
//
// "initParam" may hold only "InitParamFile=<path>": the key material then comes from that file,
// so that a PIN never lies in the exchange file.
//
// Commands: 0 encrypt a file for the certificate "RevenueEncCertFile" (input "SourceFile",
// "TargetFile"), 2 the certificate number ("CAXLH"), 3 check "UserPIN", 5 the end of validity
// ("CADate", "yyyymmddhhnnssZ"). A failed command answers "ResultMsgStr" and "LastCode".
//
// Exit code 0 when the answer was written, 2 when the program could not take its command or
// could not read or write the exchange file.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "vendors/usbkey/UsbKeyApi.h"
#include "vendors/usbkey/UsbKeyStore.h"

namespace {

namespace fs = std::filesystem;
using namespace vendors::usbkey;

constexpr const char* ExchangeFileName = "CAParam.ini";
constexpr const char* Section = "CONFIG";
constexpr int ExitAnswered = 0;
constexpr int ExitUnusable = 2;

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

// --- parameter texts: "name=value;name=value", "=" written "&eq%" and ";" written "&lim%"

std::string Encode(std::string_view text) {
    std::string s(text);
    ReplaceAll(s, "=", "&eq%");
    ReplaceAll(s, ";", "&lim%");
    return s;
}

std::string Decode(std::string_view text) {
    std::string s(text);
    ReplaceAll(s, "&eq%", "=");
    ReplaceAll(s, "&lim%", ";");
    return s;
}

std::string Param(std::string_view params, std::string_view name) {
    size_t start = 0;
    while (start <= params.size()) {
        size_t end = params.find(';', start);
        if (end == std::string_view::npos) end = params.size();
        const std::string_view pair = params.substr(start, end - start);
        const size_t eq = pair.find('=');
        if (eq != std::string_view::npos && SameText(Trim(pair.substr(0, eq)), Encode(name)))
            return Decode(pair.substr(eq + 1));
        start = end + 1;
    }
    return {};
}

void AddParam(std::string& params, std::string_view name, std::string_view value) {
    if (!params.empty()) params += ';';
    params += Encode(name) + "=" + Encode(value);
}

// --- the exchange file: the lines kept as they are, the keys of CONFIG replaced or added

class TExchangeFile {
public:
    explicit TExchangeFile(fs::path path) : FPath(std::move(path)) {}

    bool Load() {
        std::ifstream in(FPath, std::ios::binary);
        if (!in) return false;
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            FLines.push_back(line);
        }
        return !in.bad();
    }

    std::string Read(std::string_view key) const {
        const auto at = Find(key);
        if (!at) return {};
        const std::string& line = FLines[*at];
        return Trim(std::string_view(line).substr(line.find('=') + 1));
    }

    void Write(std::string_view key, std::string_view value) {
        const std::string line = std::string(key) + "=" + std::string(value);
        if (const auto at = Find(key)) {
            FLines[*at] = line;
            return;
        }
        const auto section = SectionLine();
        if (!section) {
            FLines.push_back("[" + std::string(Section) + "]");
            FLines.push_back(line);
            return;
        }
        size_t end = *section + 1;
        while (end < FLines.size() && !IsSection(FLines[end])) ++end;
        FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(end), line);
    }

    // Replaces the file at once, so the caller never reads half an answer.
    bool Save() const {
        const fs::path partial = FPath.string() + ".answer";
        {
            std::ofstream out(partial, std::ios::binary | std::ios::trunc);
            for (const auto& line : FLines) out << line << "\r\n";
            if (!out.flush()) return false;
        }
        std::error_code ec;
        fs::rename(partial, FPath, ec);
        if (ec) fs::remove(partial, ec);
        return !ec;
    }

private:
    static bool IsSection(std::string_view line) {
        const std::string t = Trim(line);
        return t.size() >= 2 && t.front() == '[' && t.back() == ']';
    }
    std::optional<size_t> SectionLine() const {
        for (size_t i = 0; i < FLines.size(); ++i) {
            const std::string t = Trim(FLines[i]);
            if (IsSection(t) && SameText(std::string_view(t).substr(1, t.size() - 2), Section))
                return i;
        }
        return std::nullopt;
    }
    std::optional<size_t> Find(std::string_view key) const {
        const auto section = SectionLine();
        if (!section) return std::nullopt;
        for (size_t i = *section + 1; i < FLines.size() && !IsSection(FLines[i]); ++i) {
            const size_t eq = FLines[i].find('=');
            if (eq != std::string::npos &&
                SameText(Trim(std::string_view(FLines[i]).substr(0, eq)), key))
                return i;
        }
        return std::nullopt;
    }

    fs::path FPath;
    std::vector<std::string> FLines;
};

// --- commands

struct TAnswer {
    bool Ok = false;
    std::string Out;

    static TAnswer Failed(std::string_view message, int32_t code) {
        TAnswer a;
        AddParam(a.Out, "ResultMsgStr", message);
        AddParam(a.Out, "LastCode", std::to_string(code));
        return a;
    }
    static TAnswer Success(std::string_view name = {}, std::string_view value = {}) {
        TAnswer a;
        a.Ok = true;
        if (!name.empty()) AddParam(a.Out, name, value);
        return a;
    }
};

std::string StatusMessage(int32_t status) {
    switch (status) {
        case StatusNoDevice:
            return "未检测到USB key，请插入USB key。";
        case StatusBadPinForm:
            return "PIN码格式不正确。";
        case StatusWrongPin:
            return "PIN码错误。";
        case StatusPinLocked:
            return "PIN码已锁定。";
        case StatusKeyDamaged:
            return "USB key中的密钥已损坏。";
        default:
            return "USB key读取失败。";
    }
}

// The inserted key with the PIN checked; the failure's answer otherwise.
std::optional<TAnswer> Unlock(const std::optional<fs::path>& device, std::string_view pin) {
    if (!device) return TAnswer::Failed(StatusMessage(StatusNoDevice), StatusNoDevice);
    const int32_t status = VerifyPin(*device, pin);
    if (status != StatusOk) return TAnswer::Failed(StatusMessage(status), status);
    return std::nullopt;
}

TAnswer CertificateValue(const std::optional<fs::path>& device, bool serial) {
    if (!device) return TAnswer::Failed(StatusMessage(StatusNoDevice), StatusNoDevice);
    std::string der, value, error;
    const bool ok =
        ReadCertificateDer(*device, der, error) &&
        (serial ? CertificateSerial(der, value, error) : CertificateNotAfter(der, value, error));
    if (!ok) return TAnswer::Failed(error, StatusDeviceError);
    return TAnswer::Success(serial ? "CAXLH" : "CADate", value);
}

TAnswer Run(int command, std::string_view init, std::string_view input) {
    const auto device = InsertedDevice();
    const std::string pin = Param(init, "UserPIN");
    switch (command) {
        case 0: {
            if (auto refused = Unlock(device, pin)) return *refused;
            std::string error;
            if (!SealFileForCertificate(Param(input, "SourceFile"), Param(input, "TargetFile"),
                                        Param(init, "RevenueEncCertFile"), error))
                return TAnswer::Failed(error, StatusDeviceError);
            return TAnswer::Success();
        }
        case 2:
            return CertificateValue(device, true);
        case 3:
            if (auto refused = Unlock(device, pin)) return *refused;
            return TAnswer::Success();
        case 5:
            return CertificateValue(device, false);
        default:
            return TAnswer::Failed("不支持的命令。", StatusNotSupported);
    }
}

// The key material: the file that "initParam" names, or "initParam" itself.
std::optional<std::string> InitText(std::string_view initParam) {
    const std::string file = Param(initParam, "InitParamFile");
    if (file.empty()) return std::string(initParam);
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<int> CommandOf(int argc, char** argv) {
    if (argc != 2) return std::nullopt;
    const std::string_view text = argv[1];
    if (text.empty() || text.size() > 4 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::atoi(argv[1]);
}

fs::path ProgramFolder() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path();
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const auto command = CommandOf(argc, argv);
        if (!command) return ExitUnusable;
        TExchangeFile exchange(ProgramFolder() / ExchangeFileName);
        if (!exchange.Load()) return ExitUnusable;
        const auto init = InitText(exchange.Read("initParam"));
        const TAnswer answer = init ? Run(*command, *init, exchange.Read("InParam"))
                                    : TAnswer::Failed("无法读取初始化参数。", StatusBadArgument);
        exchange.Write("outParam", answer.Out);
        exchange.Write("Return", answer.Ok ? "0" : "1");
        return exchange.Save() ? ExitAnswered : ExitUnusable;
    } catch (const std::exception&) {
        return ExitUnusable;
    }
}
