#include "workbook/ZipPackage.h"

#include <zip.h>

#include <algorithm>

#include "rtl/Format.h"
#include "workbook/Fail.h"

namespace workbook {

using detail::FailFormat;
using detail::FailLimit;

PartStream::PartStream(ZipPackage& owner, zip_file* file, uint64_t index, std::string name,
                       uint64_t declared)
    : FOwner(owner), FFile(file), FIndex(index), FName(std::move(name)), FDeclared(declared) {}

PartStream::~PartStream() {
    if (FFile) zip_fclose(FFile);
}

void PartStream::Restart() {
    zip_fclose(FFile);
    FFile = zip_fopen_index(FOwner.FArchive, FIndex, 0);
    FOwner.FTotalRead -= FRead;
    FRead = 0;
    if (!FFile) FailFormat(FOwner.DisplayName(), rtl::Format("无法打开部件[%s]", {FName}));
}

size_t PartStream::Read(char* buf, size_t size) {
    zip_int64_t n = zip_fread(FFile, buf, size);
    if (n < 0) FailFormat(FOwner.DisplayName(), rtl::Format("无法解压部件[%s]", {FName}));
    FRead += uint64_t(n);
    if (FRead > FDeclared)
        FailLimit(FOwner.DisplayName(),
                  rtl::Format("部件[%s]解压后超过其声明的%d字节", {FName, FDeclared}));
    FOwner.Account(uint64_t(n), FRead, FName);
    return size_t(n);
}

ZipPackage::ZipPackage(zip* archive, const Limits& limits, std::string displayName,
                       std::string data)
    : FArchive(archive),
      FLimits(limits),
      FDisplayName(std::move(displayName)),
      FData(std::move(data)) {}

ZipPackage::~ZipPackage() {
    if (FArchive) zip_discard(FArchive);
}

std::unique_ptr<ZipPackage> ZipPackage::OpenFile(const std::filesystem::path& file,
                                                 const Limits& limits) {
    std::string name = file.string();
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    if (ec) detail::FailNotFound(name);
    if (size > limits.MaxFileBytes)
        FailLimit(name, rtl::Format("文件大小超过%d字节", {limits.MaxFileBytes}));
    int err = 0;
    zip* archive = zip_open(name.c_str(), ZIP_RDONLY, &err);
    if (!archive) {
        if (err == ZIP_ER_OPEN || err == ZIP_ER_READ) detail::FailIo(name, "无法打开文件");
        FailFormat(name, "不是有效的压缩包");
    }
    std::unique_ptr<ZipPackage> pkg(new ZipPackage(archive, limits, name, {}));
    pkg->FFileBytes = size;
    pkg->Index();
    return pkg;
}

std::unique_ptr<ZipPackage> ZipPackage::OpenData(std::string data, const Limits& limits,
                                                 std::string displayName) {
    if (data.size() > limits.MaxFileBytes)
        FailLimit(displayName, rtl::Format("文件大小超过%d字节", {limits.MaxFileBytes}));
    // The package owns the bytes; the source only borrows them.
    std::unique_ptr<ZipPackage> pkg(new ZipPackage(nullptr, limits, displayName, std::move(data)));
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t* src = zip_source_buffer_create(pkg->FData.data(), pkg->FData.size(), 0, &zerr);
    if (!src) {
        zip_error_fini(&zerr);
        FailFormat(displayName, "不是有效的压缩包");
    }
    pkg->FFileBytes = pkg->FData.size();
    pkg->FArchive = zip_open_from_source(src, ZIP_RDONLY, &zerr);
    zip_error_fini(&zerr);
    if (!pkg->FArchive) {
        zip_source_free(src);
        FailFormat(displayName, "不是有效的压缩包");
    }
    pkg->Index();
    return pkg;
}

void ZipPackage::Index() {
    zip_int64_t n = zip_get_num_entries(FArchive, 0);
    if (n < 0) FailFormat(FDisplayName, "不是有效的压缩包");
    if (uint64_t(n) > FLimits.MaxParts)
        FailLimit(FDisplayName, rtl::Format("部件数超过%d个", {FLimits.MaxParts}));
    FNames.reserve(size_t(n));
    FSizes.reserve(size_t(n));
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* raw = zip_get_name(FArchive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw) FailFormat(FDisplayName, "压缩包目录损坏");
        std::string name(raw);
        if (!IsSafeEntryName(name)) detail::FailUnsafe(FDisplayName, name);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(FArchive, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            FailFormat(FDisplayName, "压缩包目录损坏");
        FSizes.push_back(st.size);
        FIndex.emplace(Key(name), uint64_t(i));
        FNames.push_back(std::move(name));
    }
}

void ZipPackage::Account(uint64_t bytes, uint64_t partTotal, const std::string& part) {
    FTotalRead += bytes;
    if (partTotal > FLimits.MaxPartBytes)
        FailLimit(FDisplayName,
                  rtl::Format("部件[%s]解压后超过%d字节", {part, FLimits.MaxPartBytes}));
    if (FTotalRead > FLimits.MaxUncompressedBytes)
        FailLimit(FDisplayName,
                  rtl::Format("解压后的内容超过%d字节", {FLimits.MaxUncompressedBytes}));
}

std::string ZipPackage::Key(std::string_view partName) {
    std::string k;
    k.reserve(partName.size());
    for (char c : partName) {
        if (c == '\\') c = '/';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        k.push_back(c);
    }
    size_t lead = k.find_first_not_of('/');
    return lead == std::string::npos ? std::string() : k.substr(lead);
}

bool ZipPackage::IsSafeEntryName(std::string_view name) {
    if (name.empty()) return false;
    if (name[0] == '/' || name[0] == '\\') return false;
    if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return name.find('\0') == std::string_view::npos;
}

std::optional<uint64_t> ZipPackage::Find(std::string_view partName) const {
    auto it = FIndex.find(Key(partName));
    if (it == FIndex.end()) return std::nullopt;
    return it->second;
}

bool ZipPackage::Has(std::string_view partName) const { return Find(partName).has_value(); }

std::unique_ptr<PartStream> ZipPackage::Open(std::string_view partName) {
    auto index = Find(partName);
    if (!index) FailFormat(FDisplayName, rtl::Format("缺少部件[%s]", {partName}));
    // Refused by its declared size before a byte of it is unpacked: a bomb takes no time.
    const uint64_t declared = FSizes[size_t(*index)];
    if (declared > FLimits.MaxPartBytes)
        FailLimit(FDisplayName,
                  rtl::Format("部件[%s]解压后超过%d字节", {partName, FLimits.MaxPartBytes}));
    if (declared >
        FLimits.MaxUncompressedBytes - std::min(FTotalRead, FLimits.MaxUncompressedBytes))
        FailLimit(FDisplayName,
                  rtl::Format("解压后的内容超过%d字节", {FLimits.MaxUncompressedBytes}));
    zip_file_t* f = zip_fopen_index(FArchive, *index, 0);
    if (!f) FailFormat(FDisplayName, rtl::Format("无法打开部件[%s]", {partName}));
    return std::make_unique<PartStream>(*this, f, *index, std::string(partName), declared);
}

std::string ZipPackage::ReadAll(std::string_view partName) {
    auto stream = Open(partName);
    std::string out;
    char buf[65536];
    for (;;) {
        size_t n = stream->Read(buf, sizeof buf);
        if (n == 0) break;
        out.append(buf, n);
    }
    return out;
}

std::optional<std::string> ResolvePartName(std::string_view sourcePart, std::string_view target) {
    std::string joined;
    if (!target.empty() && (target[0] == '/' || target[0] == '\\')) {
        joined = target;
    } else {
        size_t slash = sourcePart.find_last_of("/\\");
        if (slash != std::string_view::npos) joined = sourcePart.substr(0, slash + 1);
        joined += target;
    }
    std::vector<std::string_view> parts;
    std::string_view rest(joined);
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = rest.size();
        std::string_view seg = rest.substr(start, end - start);
        if (seg == "..") {
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        start = end + 1;
    }
    if (parts.empty()) return std::nullopt;
    std::string out;
    for (auto p : parts) {
        if (!out.empty()) out += '/';
        out += p;
    }
    return out;
}

std::string RelsPartName(std::string_view part) {
    size_t slash = part.find_last_of("/\\");
    if (slash == std::string_view::npos) return "_rels/" + std::string(part) + ".rels";
    return std::string(part.substr(0, slash + 1)) + "_rels/" + std::string(part.substr(slash + 1)) +
           ".rels";
}

}  // namespace workbook
