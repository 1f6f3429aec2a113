#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>

#include "codedict/f_BaseCodeDict.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_Debug.h"

// The dictionaries whose rows are carried in the code: a refresh empties the list and appends
// the rows again, reading no rule set whatever kind the dictionary names.
namespace codedict {

// One built-in row.
struct TCodeRow {
    const char* Code;
    const char* Name;
};

// One built-in row with its own ext; a null ext repeats the name.
struct TBuiltInRow {
    const char* Code;
    const char* Name;
    const char* Ext = nullptr;
};

// Appends the rows to the table; the ext repeats the name, or stays empty without `withExt`.
void AddCodeRows(TCodeTable& table, std::span<const TCodeRow> rows, bool withExt = true);
inline void AddCodeRows(TCodeTable& table, std::initializer_list<TCodeRow> rows,
                        bool withExt = true) {
    AddCodeRows(table, std::span(rows.begin(), rows.size()), withExt);
}

// The trace names of a built-in load: the refresh, and the loader when it is a step of its own
// (its error line may name it differently).
struct TBuiltInNames {
    std::string Refresh;
    std::string Loader = {};
    std::string LoaderError = {};
};

// The refresh of a built-in list: Clear, the log line "更新编码字典[...]", then Fill.
// Exceptions are stored as 1000001 with the loader's name (or the refresh's).
template <class I>
class TBuiltInCodeDict : public TBaseCodeDict<I> {
public:
    TBuiltInCodeDict(std::string dictName, std::string lxID, TBuiltInNames names,
                     bool withExt = true)
        : TBaseCodeDict<I>(std::move(dictName), std::move(lxID)),
          FNames(std::move(names)),
          FWithExt(withExt) {}
    // A list of fixed rows; the refresh traces as "<className>.DoUpdateDict".
    TBuiltInCodeDict(std::string dictName, std::string lxID, const std::string& className,
                     std::span<const TBuiltInRow> rows)
        : TBuiltInCodeDict(std::move(dictName), std::move(lxID),
                           TBuiltInNames{className + ".DoUpdateDict"}) {
        FRows = rows;
    }

protected:
    int32_t DoUpdateDict(int32_t) override {
        return framework::RunGuarded(this->ErrorInfo(), FNames.Refresh, [&] {
            if (FNames.Loader.empty()) return Load();
            framework::TDebugScope scope(FNames.Loader);
            try {
                return Load();
            } catch (const std::exception& e) {
                const auto& name = FNames.LoaderError.empty() ? FNames.Loader : FNames.LoaderError;
                framework::ReportGuardedError(this->ErrorInfo(), name, e.what());
                return -1;
            }
        });
    }
    // Sets the members the load sets and appends the rows (AddRows); by default the fixed rows.
    virtual void Fill() {
        for (const TBuiltInRow& row : FRows)
            this->FTable.Add(row.Code, row.Name, row.Ext ? row.Ext : row.Name);
    }
    void AddRows(std::initializer_list<TCodeRow> rows) {
        AddCodeRows(this->FTable, rows, FWithExt);
    }
    void AddRows(std::span<const TCodeRow> rows) { AddCodeRows(this->FTable, rows, FWithExt); }

private:
    int32_t Load() {
        this->Clear();
        LogDictUpdate(this->FDictName, this->FLxID);
        Fill();
        return 0;
    }

    TBuiltInNames FNames;
    bool FWithExt;
    std::span<const TBuiltInRow> FRows;
};

}  // namespace codedict
