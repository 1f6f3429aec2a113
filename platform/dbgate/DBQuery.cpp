#include "dbgate/DBQuery.h"

#include <algorithm>
#include <limits>
#include <new>

namespace dbgate {

TDBQuery::TDBQuery(rtl::Ref<TDBMechanism> connection)
    : FConnection(std::move(connection)), FCursor(std::make_shared<TCursor>()) {}

std::string TDBQuery::GetLastError() {
    if (FCursor->Feed && FCursor->Feed->Failed()) return FCursor->Feed->Error();
    return FLastError;
}

int32_t TDBQuery::GetRecordCount() {
    size_t n = FCursor->Rows.RowCount();
    if (auto& feed = FCursor->Feed) {
        if (feed->Failed()) return 0;
        n = size_t(std::max<int64_t>(FExpected, 0));
    }
    return n > size_t(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                           : int32_t(n);
}

void TDBQuery::StopReading() {
    if (FCursor->Feed) FCursor->Feed->Cancel();
    if (FReader.joinable()) FReader.join();
    FCursor->Feed.reset();
}

bool TDBQuery::OpenAhead(std::string_view countSQL) {
    StopReading();
    FCursor->Invalidate();
    FCursor->Rows.Clear();
    FLastError.clear();
    auto feed = std::make_shared<TRowFeed>();
    TDBMechanism::TAheadStart start;
    bool ok = false;
    try {
        ok = FConnection->RunAhead(countSQL, FSQL, FParams, feed, start, FReader);
    } catch (const std::exception& e) {
        // No thread could be started: nothing runs.
        start.Error = e.what();
    }
    if (!ok) {
        FLastError = start.Error;
        return false;
    }
    FCursor->Rows.Reset(std::move(start.Columns));
    FCursor->Feed = std::move(feed);
    FExpected = start.Count;
    return true;
}

bool TDBQuery::Open() {
    StopReading();
    FCursor->Invalidate();
    FCursor->Rows.Clear();
    FLastError.clear();
    int64_t changes = 0;
    bool ok = false;
    try {
        ok = FConnection->Run(FSQL, FParams, &FCursor->Rows, changes, FLastError);
    } catch (const std::bad_alloc&) {
        FLastError = "Out of memory while reading the rows.";
    }
    if (!ok) FCursor->Rows.Clear();
    return ok;
}

bool TDBQuery::OpenSQL(std::string_view sql) {
    SetSQL(sql);
    return Open();
}

int32_t TDBQuery::GetFieldCount() { return int32_t(FCursor->Rows.ColumnCount()); }

std::string TDBQuery::GetFieldName(int32_t index) {
    if (index < 0 || size_t(index) >= FCursor->Rows.ColumnCount()) return {};
    return FCursor->Rows.ColumnName(size_t(index));
}

rtl::Ref<IDBRecord> TDBQuery::GetRecord() {
    if (!FRecord) FRecord = rtl::MakeRef<TDBRecord>(FCursor);
    return FRecord;
}

void TDBQuery::Next() {
    if (!FCursor->Eof()) ++FCursor->Pos;
}

void TDBQuery::Close() {
    StopReading();
    FCursor->Invalidate();
    FCursor->Rows.Clear();
}

void TDBQuery::SetParam(std::string_view name, const DBParam& value) {
    FParams.Set(std::string(name), value);
}

void TDBQuery::SetParam(int32_t index, const DBParam& value) { FParams.Set(index, value); }

}  // namespace dbgate
