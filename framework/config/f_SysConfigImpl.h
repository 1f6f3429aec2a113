#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "framework/config/f_SysConfigIntf.h"
#include "framework/f_BaseGlobalVar.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"

namespace framework {

namespace sysconfig {
// How a stored text becomes a value; see f_SysConfigKeys.h.
enum class TReading : uint8_t { Plain, Tol, Eq, Same, Calc };
enum class TFlag : uint8_t { None, Kept, Fixed, Hvk2 };
}  // namespace sysconfig

// One row of the key table.
struct TSysConfigKey {
    const char* Name;
    const char* Section;
    const char* Key;
    const char* Default;
    sysconfig::TReading Reading;
    const char* Match;
    sysconfig::TFlag Flag;
};

// The rows in table order, named after their property.
enum class TSysConfigKeyId : uint16_t {
#define ULV_SC_ID(Prop, ...) Prop,
    ULV_SYSCONFIG_KEYS(ULV_SC_ID)
#undef ULV_SC_ID
        Count  // not a row
};

std::span<const TSysConfigKey> SysConfigKeys();
const TSysConfigKey& SysConfigKey(TSysConfigKeyId id);

// The system configuration object. IGlobalVars makes one per process and keeps it.
class TSysConfig : public TBaseGlobalVar<ISysConfig> {
public:
    TSysConfig();

    // Forgets the kept values, so they are read anew. 0, or -1 with the failure in the error
    // info.
    int32_t Init() override;

#define ULV_SC_SET_RO(Op, Type)
#define ULV_SC_SET_RW(Op, Type) void Set##Op(sysconfig::Arg<sysconfig::Type> value) override;
#define ULV_SC_SET_RWP(Op, Type) void Set##Op(sysconfig::Arg<sysconfig::Type> value);
#define ULV_SC_DECLARE(Prop, Op, Type, Access, ...) \
    sysconfig::Type Get##Op() override;             \
    ULV_SC_SET_##Access(Op, Type)
    ULV_SYSCONFIG_KEYS(ULV_SC_DECLARE)
#undef ULV_SC_DECLARE
#undef ULV_SC_SET_RWP
#undef ULV_SC_SET_RW
#undef ULV_SC_SET_RO

    void SetCheckZFGJJSX(bool value) override;
    bool SDXMEnable() override;

    // Today's date for the values that depend on it; the system's date unless replaced.
    void SetClock(std::function<rtl::TDateTime()> today) { FToday = std::move(today); }

#define ULV_SC_KIND_Int Int
#define ULV_SC_KIND_Curr Curr
#define ULV_SC_KIND_Str Str
#define ULV_SC_KIND_Bool Enum
#define ULV_SC_KIND_SSL Enum
#define ULV_SC_PROP_RO(Prop, Op, Type) ULV_PROP_ACC_RO(Prop, ULV_SC_KIND_##Type, Get##Op);
#define ULV_SC_PROP_RW(Prop, Op, Type) ULV_PROP_ACC(Prop, ULV_SC_KIND_##Type, Get##Op, Set##Op);
#define ULV_SC_PROP_RWP ULV_SC_PROP_RW
#define ULV_SC_PROP(Prop, Op, Type, Access, ...) ULV_SC_PROP_##Access(Prop, Op, Type)
    ULV_PROPERTIES(TSysConfig, TBaseGlobalVar<ISysConfig>) { ULV_SYSCONFIG_KEYS(ULV_SC_PROP) }
#undef ULV_SC_PROP
#undef ULV_SC_PROP_RWP
#undef ULV_SC_PROP_RW
#undef ULV_SC_PROP_RO
#undef ULV_SC_KIND_SSL
#undef ULV_SC_KIND_Bool
#undef ULV_SC_KIND_Str
#undef ULV_SC_KIND_Curr
#undef ULV_SC_KIND_Int

private:
    // The value of a row that is not computed: fixed, the Hvk2 value, kept or read.
    template <class T>
    T Value(TSysConfigKeyId id);
    // The stored text of a row (its default when absent), kept when the row says so.
    std::string StoredText(TSysConfigKeyId id);
    // One read of the file with the given default.
    std::string ReadText(const TSysConfigKey& key, std::string_view def);
    void Store(TSysConfigKeyId id, std::string_view text);
    bool IsHvk2Edition();
    // ChannelID_DL and ChannelID_DYBA: the stored text, ChannelID when absent.
    std::string TextDefaultingToChannelID(TSysConfigKeyId id);

    std::array<std::optional<std::string>, static_cast<size_t>(TSysConfigKeyId::Count)> FKept;
    // ZFGJJSXCS is kept only once it is non-zero.
    rtl::Currency FZFGJJSXCS;
    std::function<rtl::TDateTime()> FToday;
};

}  // namespace framework
