#include "dbgate/DBRecord.h"

#include <cmath>
#include <limits>

#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"

namespace dbgate {

namespace {

// Round half to even, clamped to the 64-bit range (NaN gives 0).
int64_t RoundToInt64(double v) {
    if (std::isnan(v)) return 0;
    double r = std::nearbyint(v);
    if (r >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (r <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(r);
}

std::optional<double> TextAsNumber(std::string_view text) {
    double d = 0;
    if (rtl::TryStrToFloat(text, d)) return d;
    return std::nullopt;
}

// "yyyy-mm-dd", "yyyy-mm-dd hh:nn[:ss[.zzz]]", with "T" or a blank between date and time.
std::optional<rtl::TDateTime> TextAsDateTime(std::string_view text) {
    std::string s = rtl::Trim(text);
    if (s.size() > 10 && s[10] == 'T') s[10] = ' ';
    int ms = 0;
    size_t dot = s.size() > 19 ? s.find('.', 19) : std::string::npos;
    if (dot == 19) {
        std::string frac = s.substr(20);
        if (frac.empty() || frac.size() > 9 ||
            frac.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        frac.resize(3, '0');
        ms = std::stoi(frac);
        s.resize(19);
    }
    auto dt = rtl::TryParseDateTime(s);
    if (!dt) return std::nullopt;
    double frac = ms / 86400000.0;
    // Before 1899-12-30 the time of day is counted away from zero.
    return *dt >= 0 ? *dt + frac : *dt - frac;
}

}  // namespace

bool CellAsBoolean(const TCell& c) {
    switch (c.Kind) {
        case TCell::Type::Int:
            return c.Int != 0;
        case TCell::Type::Float:
            return c.Float != 0;
        case TCell::Type::Text: {
            std::string t = rtl::Trim(c.Bytes);
            for (const char* word : {"1", "true", "t", "y", "yes"})
                if (rtl::SameText(t, word)) return true;
            auto d = TextAsNumber(t);
            return d && *d != 0;
        }
        default:
            return false;
    }
}

rtl::Currency CellAsCurrency(const TCell& c) {
    try {
        switch (c.Kind) {
            case TCell::Type::Int:
                return rtl::Currency::FromInt(1) * c.Int;
            case TCell::Type::Float:
                return rtl::Currency::FromDouble(c.Float);
            case TCell::Type::Text: {
                if (auto v = rtl::Currency::TryParse(c.Bytes)) return *v;
                if (auto d = TextAsNumber(c.Bytes)) return rtl::Currency::FromDouble(*d);
                return {};
            }
            default:
                return {};
        }
    } catch (const rtl::Exception&) {
        return {};  // out of the money range
    }
}

rtl::TDateTime CellAsDateTime(const TCell& c) {
    switch (c.Kind) {
        case TCell::Type::Int:
            return static_cast<double>(c.Int);
        case TCell::Type::Float:
            return c.Float;
        case TCell::Type::Text: {
            if (auto dt = TextAsDateTime(c.Bytes)) return *dt;
            if (auto d = TextAsNumber(c.Bytes)) return *d;
            return 0;
        }
        default:
            return 0;
    }
}

double CellAsFloat(const TCell& c) {
    switch (c.Kind) {
        case TCell::Type::Int:
            return static_cast<double>(c.Int);
        case TCell::Type::Float:
            return c.Float;
        case TCell::Type::Text:
            return TextAsNumber(c.Bytes).value_or(0);
        default:
            return 0;
    }
}

int64_t CellAsInt64(const TCell& c) {
    switch (c.Kind) {
        case TCell::Type::Int:
            return c.Int;
        case TCell::Type::Float:
            return RoundToInt64(c.Float);
        case TCell::Type::Text: {
            int64_t v = 0;
            if (rtl::TryStrToInt64(c.Bytes, v)) return v;
            return RoundToInt64(TextAsNumber(c.Bytes).value_or(0));
        }
        default:
            return 0;
    }
}

std::string CellAsString(const TCell& c) {
    switch (c.Kind) {
        case TCell::Type::Int:
            return rtl::IntToStr(c.Int);
        case TCell::Type::Float:
            return rtl::FloatToStr(c.Float);
        case TCell::Type::Text:
        case TCell::Type::Blob:
            return std::string(c.Bytes);
        default:
            return {};
    }
}

void TRowFeed::Publish(std::unique_ptr<TResultSet> batch) {
    {
        std::lock_guard lock(FLock);
        FBatches.push_back(std::move(batch));
    }
    FReady.notify_one();
}

void TRowFeed::Finish(bool ok, std::string error) {
    {
        std::lock_guard lock(FLock);
        FDone = true;
        FOk = ok;
        FError = std::move(error);
    }
    FReady.notify_one();
}

bool TRowFeed::Take(TResultSet& rows) {
    std::unique_lock lock(FLock);
    FReady.wait(lock, [this] { return FDone || !FBatches.empty(); });
    if (FBatches.empty()) {
        FEndTaken = true;
        return false;
    }
    while (!FBatches.empty()) {
        rows.Append(std::move(*FBatches.front()));
        FBatches.pop_front();
    }
    return true;
}

bool TRowFeed::Failed() {
    std::lock_guard lock(FLock);
    return FEndTaken && !FOk;
}

std::string TRowFeed::Error() {
    std::lock_guard lock(FLock);
    return FError;
}

bool TCursor::Holds(size_t row) {
    while (row >= Rows.RowCount()) {
        if (!Feed || !Feed->Take(Rows)) return false;
    }
    return true;
}

void TCursor::Invalidate() {
    ++FGeneration;
    Pos = 0;
    FDecodedRow = SIZE_MAX;
}

TCell TCursor::Get(int32_t column, uint64_t generation) {
    if (generation != FGeneration || Eof() || column < 0 || size_t(column) >= Rows.ColumnCount())
        return {};
    if (FDecodedRow != Pos) {
        Rows.DecodeRow(Pos, FOffsets);
        FDecodedRow = Pos;
    }
    return Rows.CellAt(Pos, FOffsets[size_t(column)]);
}

rtl::Ref<IDBValue> TDBRecord::Field(int32_t index) {
    if (FGeneration != FCursor->Generation()) {
        FFields.clear();
        FFields.resize(FCursor->Rows.ColumnCount());
        FGeneration = FCursor->Generation();
    }
    if (index < 0 || size_t(index) >= FFields.size()) return {};
    auto& f = FFields[size_t(index)];
    if (!f) f = rtl::MakeRef<TDBValue>(FCursor, index);
    return f;
}

rtl::Ref<IDBValue> TDBRecord::FieldByName(std::string_view name) {
    int32_t i = FCursor->Rows.IndexOf(name);
    return i < 0 ? rtl::Ref<IDBValue>() : Field(i);
}

}  // namespace dbgate
