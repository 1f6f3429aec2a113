// libFuzzer target of the unpacking of answer archives: any bytes as the archive, unpacked into
// a folder that already holds a file and a link. Whatever happens, the file keeps its content,
// nothing appears beside the folder and the link's target stays untouched.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "svclib/BaseFuncs.h"
#include "winapi/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path root = winapi::NewTempFolder("unpackfuzz");
    static auto funcs = rtl::MakeRef<svclib::TBaseFuncs>();
    const fs::path out = root / "out", outside = root / "outside", zip = root / "in.zip";
    std::error_code ec;
    fs::remove_all(out, ec);
    fs::remove_all(outside, ec);
    fs::create_directories(out);
    fs::create_directories(outside);
    std::ofstream(out / "kept.xml", std::ios::binary) << "kept";
    std::ofstream(outside / "target.xml", std::ios::binary) << "target";
    fs::create_directory_symlink(outside, out / "link");
    std::ofstream(zip, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));

    std::string list;
    const bool ok = funcs->UnpackFile(zip.string(), out.string(), list);
    if (!ok && (!list.empty() || ReadAll(out / "kept.xml") != "kept")) std::abort();
    if (ReadAll(outside / "target.xml") != "target") std::abort();
    size_t beside = 0;
    for (const auto& entry : fs::directory_iterator(root)) beside += entry.path() != zip;
    size_t inOutside = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(outside)) ++inOutside;
    if (beside != 2 || inOutside != 1) std::abort();
    return 0;
}
