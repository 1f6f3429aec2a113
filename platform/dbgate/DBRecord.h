#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "dbgate/IDBRecord.h"
#include "dbgate/IDBStoredValue.h"
#include "dbgate/IDBValue.h"
#include "dbgate/ResultSet.h"

namespace dbgate {

// Conversions of one stored value, shared by every field.
bool CellAsBoolean(const TCell& c);
rtl::Currency CellAsCurrency(const TCell& c);
rtl::TDateTime CellAsDateTime(const TCell& c);
double CellAsFloat(const TCell& c);
int64_t CellAsInt64(const TCell& c);
std::string CellAsString(const TCell& c);

// Rows handed from the thread that reads a statement to the query that shows them, in batches.
// The reader only ever touches its own batch until it publishes it.
class TRowFeed {
public:
    // Reader side.
    void Publish(std::unique_ptr<TResultSet> batch);
    // The end of the rows; a failure keeps its text.
    void Finish(bool ok, std::string error);
    bool Cancelled() const { return FCancel.load(std::memory_order_relaxed); }

    // Query side: moves the published batches into `rows`, first waiting for one while none is
    // there and the reader goes on. False once the feed has ended and nothing was left to take.
    bool Take(TResultSet& rows);
    // Asks the reader to stop at its next row.
    void Cancel() { FCancel.store(true, std::memory_order_relaxed); }
    // Whether the reader failed, and why: told only once the query side has taken every row
    // read before the failure, so that the count and the error depend on how far the caller
    // has read, never on how far the reader thread got.
    bool Failed();
    std::string Error();

private:
    std::mutex FLock;
    std::condition_variable FReady;
    std::deque<std::unique_ptr<TResultSet>> FBatches;
    bool FDone = false;
    bool FEndTaken = false;
    bool FOk = true;
    std::string FError;
    std::atomic<bool> FCancel{false};
};

// The rows of a query and its position. Records and fields share it with the query, so they
// stay valid (showing NULL) after the query is gone or opened again. While a feed is attached,
// rows past those held are waited for.
class TCursor {
public:
    TResultSet Rows;
    size_t Pos = 0;
    std::shared_ptr<TRowFeed> Feed;

    // Called before the rows are replaced: fields handed out earlier go stale.
    void Invalidate();
    uint64_t Generation() const { return FGeneration; }
    bool Eof() { return !Holds(Pos); }
    // Whether `row` exists, taking rows from the feed as needed.
    bool Holds(size_t row);
    // The value of a column in the current row; NULL at the end or for a stale generation.
    TCell Get(int32_t column, uint64_t generation);

private:
    uint64_t FGeneration = 0;
    size_t FDecodedRow = SIZE_MAX;
    std::vector<uint32_t> FOffsets;
};

// A field over one stored value, with every conversion done by the Cell* functions above.
// `Self` gives the value through its Cell().
template <class Self>
class TCellValue : public rtl::TInterfacedObject<IDBValue, IDBStoredValue> {
public:
    bool AsBoolean() override { return CellAsBoolean(Value()); }
    rtl::Currency AsCurrency() override { return CellAsCurrency(Value()); }
    rtl::TDateTime AsDateTime() override { return CellAsDateTime(Value()); }
    double AsFloat() override { return CellAsFloat(Value()); }
    int32_t AsInteger() override {
        const int64_t v = CellAsInt64(Value());
        if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
        if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
        return static_cast<int32_t>(v);
    }
    int64_t AsInt64() override { return CellAsInt64(Value()); }
    std::string AsString() override { return CellAsString(Value()); }
    std::string_view AsText() override {
        const TCell cell = Value();
        if (cell.Kind == TCell::Type::Text || cell.Kind == TCell::Type::Blob) return cell.Bytes;
        FText = CellAsString(cell);
        return FText;
    }
    std::string AsAnsiString() override { return CellAsString(Value()); }
    bool IsNull() override { return Value().Kind == TCell::Type::Null; }
    TCell AsCell() override { return Value(); }

private:
    TCell Value() { return static_cast<Self*>(this)->Cell(); }

    std::string FText;  // a number's text handed out by AsText
};

class TDBValue final : public TCellValue<TDBValue> {
public:
    TDBValue(std::shared_ptr<TCursor> cursor, int32_t column)
        : FCursor(std::move(cursor)), FColumn(column), FGeneration(FCursor->Generation()) {}
    std::string ClassName() const override { return "TDBValue"; }
    TCell Cell() { return FCursor->Get(FColumn, FGeneration); }

private:
    std::shared_ptr<TCursor> FCursor;
    int32_t FColumn;
    uint64_t FGeneration;
};

// The current record: one field object per column, made on first use and reused.
class TDBRecord final : public rtl::TInterfacedObject<IDBRecord> {
public:
    explicit TDBRecord(std::shared_ptr<TCursor> cursor) : FCursor(std::move(cursor)) {}
    std::string ClassName() const override { return "TDBRecord"; }

    rtl::Ref<IDBValue> Field(int32_t index) override;
    rtl::Ref<IDBValue> FieldByName(std::string_view name) override;

private:
    std::shared_ptr<TCursor> FCursor;
    std::vector<rtl::Ref<IDBValue>> FFields;
    uint64_t FGeneration = UINT64_MAX;
};

}  // namespace dbgate
