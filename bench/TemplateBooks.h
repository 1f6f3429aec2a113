#pragma once

// The 1000 template-shaped deduction workbooks of the import benchmarks (a front sheet and the six
// kinds' sheets, each a header and a few filled rows): ten variants written once, in a child
// process, and copied; set ULV_BENCH_BOOKS to a folder to keep them there.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "rtl/DateTime.h"
#include "winapi/TempDir.h"
#include "workbook/Writer.h"

namespace benchenv {

namespace fs = std::filesystem;

// 1000 workbooks, or ULV_BENCH_ROWS (small data for the tests).
inline const int Books = [] {
    const char* text = std::getenv("ULV_BENCH_ROWS");
    const long value = text ? std::strtol(text, nullptr, 10) : 0;
    return value >= 10 && value <= 100000 ? static_cast<int>(value) : 1000;
}();
inline constexpr int Variants = 10;

// The rows of a workbook of `variant`: the front sheet's three, and each of the six kinds' sheets
// a title, a header and five to seven persons.
inline constexpr size_t TemplateRows(int variant) { return 3 + 6 * (2 + 5 + size_t(variant % 3)); }

inline void WriteTemplateBook(const fs::path& path, int variant) {
    const char* kinds[] = {"子女教育支出", "继续教育支出", "住房贷款利息支出",
                           "住房租金支出", "赡养老人支出", "大病医疗支出"};
    const char* names[] = {"张三", "李四", "王五", "赵六", "钱七"};
    workbook::WorkbookWriter w(path);
    const size_t front = w.AddSheet("填表说明");
    w.WriteText(front, 0, 0, "个人所得税专项附加扣除信息表");
    w.WriteText(front, 2, 0, "扣缴义务人名称");
    w.WriteText(front, 2, 1, "示例扣缴单位");
    w.WriteText(front, 3, 0, "纳税人识别号");
    w.WriteText(front, 3, 1, "91110108MA0000000X");
    for (const char* kind : kinds) {
        const size_t s = w.AddSheet(kind);
        w.WriteText(s, 0, 0, kind);
        const char* heads[] = {"序号", "纳税人姓名", "身份证件类型", "身份证件号码", "起始时间",
                               "结束时间", "扣除比例", "本年扣除金额", "备注"};
        for (uint32_t c = 0; c < 9; ++c) w.WriteText(s, 2, c, heads[c]);
        for (uint32_t r = 3; r < 3 + 5 + uint32_t(variant % 3); ++r) {
            w.WriteNumber(s, r, 0, r - 2);
            w.WriteText(s, r, 1, names[(r + uint32_t(variant)) % 5]);
            w.WriteText(s, r, 2, "居民身份证");
            w.WriteText(s, r, 3, "11010119900101" + std::to_string(1000 + r * 7 + uint32_t(variant)));
            w.WriteDate(s, r, 4, rtl::EncodeDate(2019, 1, 1));
            w.WriteDate(s, r, 5, rtl::EncodeDate(2019, 12, 31));
            w.WriteText(s, r, 6, "100%");
            w.WriteNumber(s, r, 7, 12000);
            w.WriteText(s, r, 8, "");
        }
    }
    w.Close();
}

inline const std::vector<std::string>& Paths() {
    static const std::vector<std::string> paths = [] {
        const char* keep = std::getenv("ULV_BENCH_BOOKS");
        const fs::path folder = keep ? fs::path(keep) : winapi::NewTempFolder("batchbench");
        fs::create_directories(folder);
        std::vector<std::string> out;
        for (int i = 0; i < Books; ++i)
            out.push_back((folder / ("扣除信息" + std::to_string(i) + ".xlsx")).string());
        if (!fs::exists(out.back())) {
            const pid_t pid = fork();
            if (pid == 0) {
                for (int v = 0; v < Variants; ++v) WriteTemplateBook(out[size_t(v)], v);
                for (int i = Variants; i < Books; ++i)
                    fs::copy_file(out[size_t(i % Variants)], out[size_t(i)]);
                _exit(0);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
        }
        return out;
    }();
    return paths;
}

}  // namespace benchenv
