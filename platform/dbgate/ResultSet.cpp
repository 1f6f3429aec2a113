#include "dbgate/ResultSet.h"

#include <algorithm>
#include <cstring>

namespace dbgate {

namespace {

constexpr size_t ChunkBytes = 256 * 1024;

void PutVarint(std::vector<uint8_t>& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<uint8_t>(v));
}

uint64_t GetVarint(const uint8_t*& p) {
    uint64_t v = 0;
    int shift = 0;
    while (*p & 0x80) {
        v |= uint64_t(*p++ & 0x7F) << shift;
        shift += 7;
    }
    v |= uint64_t(*p++) << shift;
    return v;
}

uint64_t ZigZag(int64_t v) { return (uint64_t(v) << 1) ^ uint64_t(v >> 63); }
int64_t UnZigZag(uint64_t v) { return int64_t(v >> 1) ^ -int64_t(v & 1); }

// Moves past one value and returns its type.
TCell::Type Skip(const uint8_t*& p) {
    auto type = static_cast<TCell::Type>(*p++);
    switch (type) {
        case TCell::Type::Null:
            break;
        case TCell::Type::Int:
            GetVarint(p);
            break;
        case TCell::Type::Float:
            p += sizeof(double);
            break;
        case TCell::Type::Text:
        case TCell::Type::Blob:
            p += GetVarint(p);
            break;
    }
    return type;
}

}  // namespace

void TResultSet::Reset(std::vector<std::string> columns) {
    FColumns = std::move(columns);
    FIndex.clear();
    for (size_t i = 0; i < FColumns.size(); ++i) FIndex.try_emplace(FColumns[i], int32_t(i));
    FChunks.clear();
    FChunkSize.clear();
    FChunkUsed = 0;
    FRows.clear();
    FRows.shrink_to_fit();
    FScratch.clear();
}

void TResultSet::AddNull() { FScratch.push_back(uint8_t(TCell::Type::Null)); }

void TResultSet::AddInt(int64_t v) {
    FScratch.push_back(uint8_t(TCell::Type::Int));
    PutVarint(FScratch, ZigZag(v));
}

void TResultSet::AddFloat(double v) {
    FScratch.push_back(uint8_t(TCell::Type::Float));
    uint8_t b[sizeof(double)];
    std::memcpy(b, &v, sizeof b);
    FScratch.insert(FScratch.end(), b, b + sizeof b);
}

void TResultSet::AddText(std::string_view v) {
    FScratch.push_back(uint8_t(TCell::Type::Text));
    PutVarint(FScratch, v.size());
    FScratch.insert(FScratch.end(), v.begin(), v.end());
}

void TResultSet::AddBlob(std::string_view v) {
    FScratch.push_back(uint8_t(TCell::Type::Blob));
    PutVarint(FScratch, v.size());
    FScratch.insert(FScratch.end(), v.begin(), v.end());
}

void TResultSet::EndRow() {
    size_t need = FScratch.size();
    if (FChunks.empty() || FChunkUsed + need > FChunkSize.back()) {
        // A row never spans chunks; a row larger than a chunk gets a chunk of its own size.
        size_t size = std::max(ChunkBytes, need);
        FChunks.push_back(std::make_unique_for_overwrite<uint8_t[]>(size));
        FChunkSize.push_back(size);
        FChunkUsed = 0;
    }
    if (need) std::memcpy(FChunks.back().get() + FChunkUsed, FScratch.data(), need);
    FRows.push_back({uint32_t(FChunks.size() - 1), uint32_t(FChunkUsed)});
    FChunkUsed += need;
}

size_t TResultSet::ChunkRoom() const {
    return FChunks.empty() ? 0 : FChunkSize.back() - FChunkUsed;
}

void TResultSet::Append(TResultSet&& batch) {
    const auto base = uint32_t(FChunks.size());
    for (auto& chunk : batch.FChunks) FChunks.push_back(std::move(chunk));
    FChunkSize.insert(FChunkSize.end(), batch.FChunkSize.begin(), batch.FChunkSize.end());
    if (!batch.FChunks.empty()) FChunkUsed = batch.FChunkUsed;
    FRows.reserve(FRows.size() + batch.FRows.size());
    for (const RowRef& r : batch.FRows) FRows.push_back({r.Chunk + base, r.Offset});
    batch.Reset(std::move(batch.FColumns));
}

int32_t TResultSet::IndexOf(std::string_view name) const {
    auto it = FIndex.find(name);
    return it == FIndex.end() ? -1 : it->second;
}

const uint8_t* TResultSet::RowData(size_t row) const {
    const RowRef& r = FRows[row];
    return FChunks[r.Chunk].get() + r.Offset;
}

void TResultSet::DecodeRow(size_t row, std::vector<uint32_t>& offsets) const {
    offsets.resize(FColumns.size());
    const uint8_t* base = RowData(row);
    const uint8_t* p = base;
    for (auto& off : offsets) {
        off = uint32_t(p - base);
        Skip(p);
    }
}

TCell TResultSet::CellAt(size_t row, uint32_t offset) const {
    const uint8_t* p = RowData(row) + offset;
    TCell c;
    c.Kind = static_cast<TCell::Type>(*p++);
    switch (c.Kind) {
        case TCell::Type::Null:
            break;
        case TCell::Type::Int:
            c.Int = UnZigZag(GetVarint(p));
            break;
        case TCell::Type::Float:
            std::memcpy(&c.Float, p, sizeof(double));
            break;
        case TCell::Type::Text:
        case TCell::Type::Blob: {
            size_t n = GetVarint(p);
            c.Bytes = std::string_view(reinterpret_cast<const char*>(p), n);
            break;
        }
    }
    return c;
}

}  // namespace dbgate
