#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The exchange with the USB-key vendor's companion program: the command's parameters go into
// the exchange file "CAParam.ini" beside the program (section CONFIG), the program runs once per
// command with the command number as its only argument, and its answer is read back from the
// same file. One exchange at a time in the process.
//
// The key material of a command (the PIN) never lies in the exchange file: WriteInitParam puts
// it into a file of mode 0600 in the private temporary folder, and the exchange file's
// "initParam" names that file; ClearInitParam removes it.
namespace framework {

// Results of TCompanionExchange::RunAndWait below 0.
enum TRunFailure : int32_t {
    rfStartFailed = -1,
    rfException = -2,
    rfMissing = -3,
    rfTimedOut = -4,
};

class TCompanionExchange {
public:
    // Below the client's folder.
    static constexpr const char* FolderEntry = "AppComs/Difference/31";
    static constexpr const char* ExchangeFileName = "CAParam.ini";
    static constexpr const char* Section = "CONFIG";
    static constexpr int32_t DefaultTimeoutMs = 120000;
    // Commands of the companion program.
    static constexpr int32_t CmdEncrypt = 0;
    static constexpr int32_t CmdCertNumber = 2;
    static constexpr int32_t CmdVerifyPin = 3;
    static constexpr int32_t CmdExpiry = 5;

    // The program `programName` and the exchange file in `folder`.
    TCompanionExchange(std::filesystem::path folder, std::string programName,
                       int32_t timeoutMs = DefaultTimeoutMs);
    ~TCompanionExchange();
    TCompanionExchange(const TCompanionExchange&) = delete;
    TCompanionExchange& operator=(const TCompanionExchange&) = delete;

    // The installed client's companion program (the folder below the client descriptor's Path).
    // Throws rtl::Exception when the client's descriptor cannot be had.
    static std::filesystem::path ClientFolder();

    const std::filesystem::path& Folder() const { return FFolder; }
    std::filesystem::path ProgramPath() const { return FFolder / FProgramName; }
    std::filesystem::path ExchangeFile() const { return FFolder / ExchangeFileName; }

    // Runs one command: `params` in is the input text, out the program's output text. Clears
    // "Return" and "outParam" first and writes "InParam". True only when the program ended with
    // exit code 0 and answered "Return" "0". A program that cannot be started, is missing or
    // times out (it is then ended) gives false, the log line "[CallSHCAServ]" + the reason and
    // `params` unchanged; a program that ran gives its output also on failure.
    // Throws rtl::Exception when the exchange file cannot be written.
    bool CallSHCAServ(std::string& params, int32_t command);
    // Hands the key material to the next command. Always true.
    // Throws rtl::EFileError when a file cannot be written.
    bool WriteInitParam(std::string_view params);
    // Empties "initParam" and removes the private file.
    void ClearInitParam();
    // A whole command as the USB-key manager runs it: WriteInitParam(init), CallSHCAServ with
    // `input`, ClearInitParam (also when something throws); `output` gets the output text.
    bool Execute(int32_t command, std::string_view init, std::string_view input,
                 std::string& output);
    // The result of the last RunAndWait of CallSHCAServ (0 before any).
    int32_t LastRunCode() const { return FLastRunCode; }

    // Starts the program with the arguments (an argument vector, never a shell) in its own
    // folder and waits for it, letting the user interface run every 100 ms. The exit code (128 +
    // the signal for a program ended by a signal), or a TRunFailure with `message`: rfMissing
    // (path + "不存在。"), rfStartFailed ("创建进程失败。"), rfTimedOut ("程序等待超时，超时时间
    // 2分钟。"; the program and its process group are ended) or rfException (its text).
    static int32_t RunAndWait(const std::filesystem::path& program, std::string& message,
                              int32_t timeoutMs, const std::vector<std::string>& args);

    // --- parameter texts: pairs name=value separated by ";", "=" written "&eq%" and ";"
    // written "&lim%" inside names and values; names compare without regard to ASCII case.
    // The value of `name`, decoded, with each "\r\n" written as four characters made a line
    // break; empty when absent.
    static std::string GetParamValue(std::string_view text, std::string_view name);
    // `text` with the pair set: an existing pair (any case) is replaced in place under the
    // caller's spelling, a new one appended after ";".
    static std::string SetParamValue(std::string_view text, std::string_view name,
                                     std::string_view value);

private:
    void WriteKeys(std::initializer_list<std::pair<const char*, std::string_view>> values) const;
    void RemoveInitFile();

    std::filesystem::path FFolder;
    std::string FProgramName;
    int32_t FTimeoutMs;
    int32_t FLastRunCode = 0;
    std::filesystem::path FInitFile;
};

}  // namespace framework
