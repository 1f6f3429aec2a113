#pragma once

#include <memory>
#include <string>
#include <thread>

#include "dbgate/DBMechanism.h"
#include "dbgate/DBRecord.h"
#include "dbgate/IDBQuery.h"

namespace dbgate {

class TDBQuery final : public rtl::TInterfacedObject<IDBQuery> {
public:
    explicit TDBQuery(rtl::Ref<TDBMechanism> connection);
    ~TDBQuery() override { StopReading(); }
    std::string ClassName() const override { return "TDBQuery"; }

    std::string GetLastError() override;
    int32_t GetRecordCount() override;
    void SetSQL(std::string_view sql) override { FSQL = std::string(sql); }
    bool Open() override;
    bool OpenSQL(std::string_view sql) override;
    bool OpenAhead(std::string_view countSQL) override;
    int32_t GetFieldCount() override;
    std::string GetFieldName(int32_t index) override;
    rtl::Ref<IDBRecord> GetRecord() override;
    bool Eof() override { return FCursor->Eof(); }
    void First() override { FCursor->Pos = 0; }
    void Next() override;
    void Close() override;
    void SetParam(std::string_view name, const DBParam& value) override;
    void SetParam(int32_t index, const DBParam& value) override;
    void ClearParams() override { FParams.Clear(); }

private:
    // Stops and joins a reader thread, dropping the rows it has not handed over.
    void StopReading();

    rtl::Ref<TDBMechanism> FConnection;
    std::thread FReader;
    int64_t FExpected = 0;
    std::string FSQL;
    std::string FLastError;
    TParamList FParams;
    std::shared_ptr<TCursor> FCursor;
    rtl::Ref<IDBRecord> FRecord;
};

}  // namespace dbgate
