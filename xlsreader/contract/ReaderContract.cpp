/*
 * Turns the reader's settings into command-line words and back, and builds the file names and exit
 * texts both sides share. BuildReaderArgs and ParseReaderArgs mirror each other: a key added to
 * one must be added to the other, or the parser refuses the whole command line.
 */
#include "xlsreader/contract/ReaderContract.h"

#include <charconv>

namespace xlsreader {

namespace {

// The whole text must be digits: "12x", "-5", a leading blank and empty text all fail, as does a
// number too large for 32 bits. max itself is allowed, and out changes only on success.
bool ParseNumber(std::string_view text, uint32_t max, uint32_t& out) {
    uint32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value > max) return false;
    out = value;
    return true;
}

}  // namespace

// Numbers that are 0 and empty texts are not written, so the parser leaves those fields at their
// defaults.
std::vector<std::string> BuildReaderArgs(const TReaderArgs& args) {
    std::vector<std::string> words{args.ListPath.string()};
    if (args.RepairMode) words.push_back("DealFail=1");
    if (!args.RunId.empty()) words.push_back("RunId=" + args.RunId);
    if (!args.LogDir.empty()) words.push_back("LogDir=" + args.LogDir.string());
    if (args.LoadBudgetMs) words.push_back("LoadBudgetMs=" + std::to_string(args.LoadBudgetMs));
    if (args.IdleSeconds) words.push_back("IdleSeconds=" + std::to_string(args.IdleSeconds));
    if (args.GroupSize) words.push_back("GroupSize=" + std::to_string(args.GroupSize));
    if (args.ParentPid) words.push_back("ParentPid=" + std::to_string(args.ParentPid));
    return words;
}

// Any unknown key, bad value or word without "=" refuses everything, so no setting is silently
// ignored. When a key is repeated, the last one counts.
std::optional<TReaderArgs> ParseReaderArgs(const std::vector<std::string>& words) {
    if (words.empty() || words[0].empty()) return std::nullopt;
    TReaderArgs args;
    // The path is a word of its own: blanks in it, or a "DealFail=1" in a folder's name, never
    // change what it names.
    args.ListPath = words[0];
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string_view w = words[i];
        // Only the first "=" splits the word, so "LogDir=/a=b" gives the folder "/a=b".
        const size_t eq = w.find('=');
        if (eq == std::string_view::npos) return std::nullopt;
        const std::string_view key = w.substr(0, eq), value = w.substr(eq + 1);
        if (key == "DealFail") {
            if (value != "1") return std::nullopt;
            args.RepairMode = true;
        } else if (key == "RunId") {
            args.RunId = value;
        } else if (key == "LogDir") {
            if (value.empty() || value[0] != '/') return std::nullopt;
            args.LogDir = value;
        } else if (key == "LoadBudgetMs") {
            if (!ParseNumber(value, 3'600'000, args.LoadBudgetMs)) return std::nullopt;
        } else if (key == "IdleSeconds") {
            if (!ParseNumber(value, 86'400, args.IdleSeconds)) return std::nullopt;
        } else if (key == "ParentPid") {
            // Unlike the other numbers, an explicit 0 is refused here; BuildReaderArgs leaves the
            // word out instead.
            if (!ParseNumber(value, UINT32_MAX, args.ParentPid) || !args.ParentPid)
                return std::nullopt;
        } else if (key == "GroupSize") {
            if (!ParseNumber(value, 50, args.GroupSize)) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return args;
}

std::string ExitReason(int code) {
    switch (code) {
        case ExitListRefused:
            return std::string(ReasonListRefused) + "列表文件无法读取";
        case ExitNoOutputFolder:
            return ReasonNoOutputFolder;
        case ExitIdle:
            return ReasonReaderHung;
        // Any code without a case of its own is reported as a crash of the reader.
        default:
            return ReasonReaderCrashed;
    }
}

// The folders are dropped before the search, so the extension's text in a folder name has no
// effect. A name without it comes back unchanged.
std::string ListNameOf(const std::filesystem::path& listPath) {
    std::string name = listPath.filename().string();
    const size_t at = name.find(ListExtension);
    if (at != std::string::npos) name.erase(at, std::string_view(ListExtension).size());
    return name;
}

std::string ListFileName(int n) { return ListPrefix + std::to_string(n) + ListExtension; }

std::string BatchFileName(std::string_view listName, int k) {
    return std::string(listName) + "_" + std::to_string(k) + BatchExtension;
}

// Must differ from BatchFileName in the extension only, so that the work file and the published
// file belong visibly together.
std::string BatchWorkFileName(std::string_view listName, int k) {
    return std::string(listName) + "_" + std::to_string(k) + BatchWorkExtension;
}

std::string FailListName(int k) { return std::to_string(k) + FailListExtension; }

}  // namespace xlsreader
