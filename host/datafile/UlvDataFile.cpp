// ulvdatafile: encrypts (or decrypts, to look inside) the data files an installation ships,
// with the service library's file cipher and a key text of the installation settings.
//
//   ulvdatafile encrypt|decrypt DBConfigKey|ConfigFileKey|--key TEXT <in> <out>
//
// A key name reads the installation settings (Security.ini of ULV_INSTALL_DIR, else the shipped
// value). Exit status: 0 done, 1 the cipher failed, 2 wrong arguments.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "framework/config/f_InstallSettings.h"
#include "svclib/BaseFuncs.h"

namespace {

constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

int Usage(const char* message) {
    std::fprintf(stderr,
                 "ulvdatafile: %s\n"
                 "usage: ulvdatafile encrypt|decrypt DBConfigKey|ConfigFileKey|--key TEXT <in> "
                 "<out>\n",
                 message);
    return ExitUsage;
}

int Run(const std::vector<std::string_view>& args) {
    if (args.empty()) return Usage("no operation given");
    const std::string_view op = args[0];
    const bool encrypt = op == "encrypt";
    if (!encrypt && op != "decrypt") return Usage("the operation is encrypt or decrypt");

    std::string key;
    size_t next = 1;
    if (args.size() > 1 && args[1] == "--key") {
        if (args.size() < 3 || args[2].empty()) return Usage("--key needs a key text");
        key = args[2];
        next = 3;
    } else if (args.size() > 1) {
        const std::string_view name = args[1];
        if (name != framework::DBConfigKeyName && name != framework::ConfigFileKeyName)
            return Usage("the key name is DBConfigKey or ConfigFileKey");
        key = framework::ReadInstallKey(name);
        next = 2;
    }
    if (args.size() != next + 2) return Usage("an input and an output file are needed");
    const std::string in(args[next]);
    const std::string out(args[next + 1]);

    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(out).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    auto funcs = rtl::MakeRef<svclib::TBaseFuncs>();
    const bool ok =
        encrypt ? funcs->EncryptFile(in, out, key, 0) : funcs->DecryptFile(in, out, key, 0);
    if (!ok) {
        // The key text is never printed.
        std::fprintf(stderr, "ulvdatafile: cannot %s %s into %s\n", encrypt ? "encrypt" : "decrypt",
                     in.c_str(), out.c_str());
        return ExitFailed;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(std::vector<std::string_view>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ulvdatafile: %s\n", e.what());
        return ExitFailed;
    }
}
