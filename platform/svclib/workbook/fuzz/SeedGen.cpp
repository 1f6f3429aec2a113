// Writes the seeds of the .xlsx reader fuzz target into a folder: the packages in the given
// fixture folders, a few workbooks written by the library's writer (hostile ones among them), and
// the split form of every one of them (see FuzzInput.h).
#include <filesystem>
#include <fstream>
#include <iostream>

#include "FuzzInput.h"
#include "rtl/DateTime.h"
#include "workbook/Writer.h"
#include "workbook/ZipPackage.h"

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteSamples(const fs::path& dir) {
    {
        workbook::WorkbookWriter w(dir / "kinds.xlsx");
        size_t s = w.AddSheet("人员信息");
        w.WriteText(s, 0, 0, "姓名");
        w.WriteText(s, 1, 0, "张三");
        w.WriteNumber(s, 1, 1, 1234.5);
        w.WriteDate(s, 1, 2, rtl::EncodeDate(2019, 1, 31));
        w.WriteDate(s, 1, 3, rtl::EncodeDate(2019, 1, 31) + 0.25, "yyyy-mm-dd hh:mm:ss");
        w.WriteBool(s, 2, 0, true);
        w.MergeRange(s, 3, 0, 3, 2);
        w.SetColumnWidth(s, 0, 12);
        w.WriteText(w.AddSheet("第二页"), 5, 30, "_x000D_ & <x>");
        w.Close();
    }
    {
        workbook::WorkbookWriter w(dir / "inline.xlsx", true);
        size_t s = w.AddSheet();
        for (uint32_t r = 0; r < 30; ++r)
            for (uint32_t c = 0; c < 4; ++c)
                if ((r + c) % 2)
                    w.WriteText(s, r, c, "t" + std::to_string(r * c));
                else
                    w.WriteNumber(s, r, c, r * 0.5 - c);
        w.Close();
    }
}

// What hurt before: one cell at the last column in each of 610 rows, eight such sheets, and
// date cells whose values no text can show.
void WriteHostile(const fs::path& dir) {
    for (int sheets : {1, 8}) {
        workbook::WorkbookWriter w(dir / ("far" + std::to_string(sheets) + ".xlsx"), true);
        for (int i = 0; i < sheets; ++i) {
            size_t s = w.AddSheet();
            for (uint32_t r = 0; r < 610; ++r) w.WriteNumber(s, r, 16383, r);
        }
        w.Close();
    }
    workbook::WorkbookWriter w(dir / "dates.xlsx");
    size_t s = w.AddSheet();
    w.WriteDate(s, 0, 0, rtl::EncodeDate(2019, 1, 31));
    w.WriteDate(s, 1, 1, 1e7);
    w.WriteDate(s, 2, 2, -1e6, "yyyy-mm-dd hh:mm:ss");
    w.WriteDate(s, 3, 3, 2958465.999999);
    w.Close();
}

void WriteSplit(const fs::path& package, const fs::path& out) {
    try {
        auto pkg = workbook::ZipPackage::OpenFile(package, {});
        std::string split;
        for (size_t i = 0; i < std::size(workbook::fuzz::SplitParts); ++i) {
            if (i) split += workbook::fuzz::Separator;
            const char* part = workbook::fuzz::SplitParts[i];
            if (pkg->Has(part)) split += pkg->ReadAll(part);
        }
        WriteFile(out, split);
    } catch (const std::exception& e) {
        std::cerr << package << ": " << e.what() << "\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: xlsx_fuzz_seeds OUTDIR [FIXTURE_DIR...]\n";
        return 2;
    }
    fs::path out = argv[1];
    fs::create_directories(out);
    WriteSamples(out);
    WriteHostile(out);
    for (int i = 2; i < argc; ++i)
        for (const auto& e : fs::directory_iterator(argv[i]))
            if (e.path().extension() == ".xlsx")
                WriteFile(out / e.path().filename(), ReadFile(e.path()));
    for (const auto& e : fs::directory_iterator(out))
        if (e.path().extension() == ".xlsx")
            WriteSplit(e.path(), out / (e.path().stem().string() + ".split"));
    return 0;
}
