#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Interface.h"
#include "svclib/IListService.h"

// The base of the configuration objects of the global-variables root: a business object whose
// property changes are collected in a change list, announced to registered handlers and then
// applied.
namespace framework {

// A change handler: called with the change list of one update (read it with ReadChanges).
using TGlobalVarNotifyEvent = std::function<void(svclib::INamedStringList* changes)>;

// Change announcement and grouping of a configuration object.
struct IBaseGlobalVar : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{C37BA75E-5542-4640-9DF1-A5D237A07273}")
    // The object's own error info.
    virtual rtl::Ref<IErrorInfo> GetErrorInfo() = 0;
    // Loads the object; 0, or -1 with the failure in the error info. What it loads is up to
    // each configuration class.
    virtual int32_t Init() = 0;
    // Registers a handler under a name (trimmed; an empty name is ignored). A name registered
    // before keeps its place and gets the new handler. Handlers run in registration order.
    virtual void AddNotify(std::string_view name, TGlobalVarNotifyEvent handler) = 0;
    // An unknown name does nothing.
    virtual void RemoveNotify(std::string_view name) = 0;
    // From here on property changes are collected instead of applied one by one.
    virtual void BeginUpdate() = 0;
    // Announces the collected changes to every handler, then applies them. Does nothing outside
    // an update; never raises.
    virtual void EndUpdate() = 0;
    // Ends the update and forgets the collected changes without applying them.
    virtual void CancelUpdate() = 0;

protected:
    ~IBaseGlobalVar() = default;
};

// One entry of a change list: the property and its new and old value as text.
struct TPropChange {
    std::string Name;
    std::string NewValue;
    std::string OldValue;
};

// A change list holds one entry per property: the property name as the entry's name and both
// texts packed into its value. These two functions are the only ones that know the packing.
std::string PackChangeValue(std::string_view newValue, std::string_view oldValue);
// The entries of a change list in order; empty for nullptr.
std::vector<TPropChange> ReadChanges(svclib::INamedStringList* changes);

// The change handling behind TBaseGlobalVar, kept out of the template. `owner` is the object
// whose properties change; it owns this part and so outlives it.
//
// The change list comes from the list service (value list 389, shared by every configuration
// object of the process); without a service factory the object uses a list of its own. Each
// object uses the list only from BeginUpdate to the end of its update.
class TGlobalVarChanges {
public:
    explicit TGlobalVarChanges(TBusinessObject& owner);
    TGlobalVarChanges(const TGlobalVarChanges&) = delete;
    TGlobalVarChanges& operator=(const TGlobalVarChanges&) = delete;
    ~TGlobalVarChanges();

    const rtl::Ref<IErrorInfo>& ErrorInfo() const { return FErrorInfo; }
    void AddNotify(std::string_view name, TGlobalVarNotifyEvent handler);
    void RemoveNotify(std::string_view name);
    void BeginUpdate();
    void EndUpdate();
    void CancelUpdate();

    // A setter hands its property's new value over, as text. Outside an update the change runs
    // as an update of its own (collected, announced, applied); a value that the property refuses
    // cancels that update and nothing is raised. Inside an update the change is collected with
    // the property's current text as the old value.
    void PropertyChanging(std::string_view name, std::string_view newValue);
    // Calls every handler in registration order; a failing handler is logged and stops the rest.
    void DoChangeNotify(svclib::INamedStringList* value);
    // The business-object Clear of the owner, traced; a failure is logged, not raised.
    void Clear();

    bool Updating() const { return FUpdating; }
    // True while EndUpdate stores the collected values: setters then store instead of recording.
    bool Applying() const { return FApplying; }
    svclib::INamedStringList* ChangeList() const { return FChangeList.Get(); }

private:
    TBusinessObject& FOwner;
    rtl::Ref<IErrorInfo> FErrorInfo;
    // Name -> handler, in registration order; names compare without case.
    std::vector<std::pair<std::string, TGlobalVarNotifyEvent>> FNotifies;
    rtl::Ref<svclib::INamedStringList> FChangeList;
    bool FUpdating = false;
    bool FApplying = false;
};

// The base class of a configuration object. Intfs lists the interfaces the class implements;
// one of them is IBaseGlobalVar or extends it:
//     class TSysConfig : public TBaseGlobalVar<ISysConfig>
//     class TKjywrInfo : public TBaseGlobalVar<IBaseGlobalVar, IKjywrInfo>
// Descendants implement Init. A notifying setter is written as
//     void SetSDYF(std::string_view v) { ChangeProperty(FSDYF, "SDYF", std::string(v)); }
// with the property published through that setter, so that storing by text reaches it again.
template <class... Intfs>
class TBaseGlobalVar : public TBusinessObjectImpl<Intfs...> {
    static_assert((std::is_base_of_v<IBaseGlobalVar, Intfs> || ...),
                  "a configuration object implements IBaseGlobalVar");

public:
    TBaseGlobalVar() : FChanges(*this) {}

    rtl::Ref<IErrorInfo> GetErrorInfo() override { return FChanges.ErrorInfo(); }
    void AddNotify(std::string_view name, TGlobalVarNotifyEvent handler) override {
        FChanges.AddNotify(name, std::move(handler));
    }
    void RemoveNotify(std::string_view name) override { FChanges.RemoveNotify(name); }
    void BeginUpdate() override { FChanges.BeginUpdate(); }
    void EndUpdate() override { FChanges.EndUpdate(); }
    void CancelUpdate() override { FChanges.CancelUpdate(); }

    // The business-object Clear (every writable property to its empty value, through the
    // setters), traced as "TBaseGlobalVar.Clear"; a failure is logged and swallowed.
    void Clear() override { FChanges.Clear(); }

protected:
    void PropertyChanging(std::string_view name, std::string_view newValue) {
        FChanges.PropertyChanging(name, newValue);
    }
    void DoChangeNotify(svclib::INamedStringList* value) { FChanges.DoChangeNotify(value); }
    bool Updating() const { return FChanges.Updating(); }
    bool Applying() const { return FChanges.Applying(); }
    svclib::INamedStringList* ChangeList() const { return FChanges.ChangeList(); }

    // The text under which a value travels through the change list, the same text the property
    // reads and writes: integers in decimal, Booleans "1"/"0", money with all four decimals, and a
    // double as a date and time (the only floating-point values that configuration objects
    // route).
    template <class T>
    static std::string ChangeText(const T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            return value ? "1" : "0";
        } else if constexpr (std::is_integral_v<T>) {
            return rtl::IntToStr(value);
        } else if constexpr (std::is_same_v<T, rtl::Currency>) {
            return value.ToString(4);
        } else if constexpr (std::is_same_v<T, double>) {
            return rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", value);
        } else {
            return std::string(value);
        }
    }

    // The body of a notifying setter: stores at once when `direct` or while the collected
    // changes are being applied; otherwise routes the change through PropertyChanging.
    template <class T>
    void ChangeProperty(T& field, const char* name, T value, bool direct = false) {
        if (direct || Applying()) {
            field = std::move(value);
        } else {
            PropertyChanging(name, ChangeText(value));
        }
    }

private:
    TGlobalVarChanges FChanges;
};

}  // namespace framework
