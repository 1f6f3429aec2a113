#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dbgate/Cell.h"
#include "rtl/Text.h"

namespace dbgate {

// The rows of a query, packed: each row is a run of bytes (a type tag per value, integers as
// zig-zag varints, texts with a varint length), rows sit in large chunks. A NULL costs one byte,
// so wide tables with many empty fields stay small in memory.
class TResultSet {
public:
    // Drops every row and sets the columns of the next result.
    void Reset(std::vector<std::string> columns);
    void Clear() { Reset({}); }

    // Filling: BeginRow, one Add per column, EndRow.
    void BeginRow() { FScratch.clear(); }
    void AddNull();
    void AddInt(int64_t v);
    void AddFloat(double v);
    void AddText(std::string_view v);
    void AddBlob(std::string_view v);
    void EndRow();
    // Bytes left in the chunk the next row goes to (0 before the first row).
    size_t ChunkRoom() const;
    // Takes over the rows of `batch` (same columns), which is left empty.
    void Append(TResultSet&& batch);

    size_t RowCount() const { return FRows.size(); }
    size_t ColumnCount() const { return FColumns.size(); }
    const std::string& ColumnName(size_t i) const { return FColumns[i]; }
    // First column of that name (ASCII case ignored), -1 when none.
    int32_t IndexOf(std::string_view name) const;

    // Start offset of every value of a row (one per column), for CellAt.
    void DecodeRow(size_t row, std::vector<uint32_t>& offsets) const;
    TCell CellAt(size_t row, uint32_t offset) const;

private:
    struct RowRef {
        uint32_t Chunk;
        uint32_t Offset;
    };
    const uint8_t* RowData(size_t row) const;

    std::vector<std::string> FColumns;
    std::unordered_map<std::string, int32_t, rtl::TextHashNoCase, rtl::TextEqualNoCase> FIndex;
    std::vector<std::unique_ptr<uint8_t[]>> FChunks;
    std::vector<size_t> FChunkSize;
    size_t FChunkUsed = 0;
    std::vector<RowRef> FRows;
    std::vector<uint8_t> FScratch;
};

}  // namespace dbgate
