/*
 * Supplies the cell texts and column sums of the withholding grids from their row objects. The
 * GetValue methods log a std::exception and answer an empty value instead of passing it on to the
 * grid. Sums take a shorter way: Reader builds one closure per column that remembers the property
 * lookup by class, and SumReaders lets the closures of one pass share the part of the row read
 * last. Where that way does not fit a column or a row, the base class's reader by name answers.
 */
#include "withholdview/f_YKYJValueObjects.h"

#include <typeinfo>

#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_ColumnInfoIntf.h"
#include "framework/f_Debug.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_JMXXIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_TaxItemIntf.h"
#include "withholdcore/api/f_YKYJCalcIntf.h"
#include "viewlib/views/f_YKYJViewPublic.h"

namespace withholdview {

using namespace withholdcore;

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

// The row's own person, else the register's person of that NSRID (null for none).
rtl::Ref<payeecore::INsrItem> PersonOf(rtl::Ref<payeecore::INsrItem> own,
                                       const std::string& nsrid) {
    if (own) return own;
    rtl::Ref<payeecore::ITaxNsrManager> persons = payeecore::TaxNsrManager();
    return persons ? persons->GetNsrItemByNsrid(nsrid) : nullptr;
}

// The manager shows an amount with two decimals: a sum adds what it shows.
double ShownAmount(const rtl::Currency& amount) {
    // Raw counts ten-thousandths, and after Round(2) its last two digits are zero, so the integer
    // division loses nothing: 1234.56 is raw 1234 5600, then 123456 cents, then 1234.56 as a
    // double.
    const int64_t cents = amount.Round(2).Raw() / 100;
    return static_cast<double>(cents) / 100.0;
}

std::string ZZLXName(const std::string& code) {
    return framework::GetCodeDictService()->GetZZLXCodeDict()->GetNameByCode(code);
}

}  // namespace

QVariant TTaxItemValueObject::GetValue(framework::IBusinessObject* row, std::string_view prop) {
    try {
        rtl::Ref<IUlv_YKYJ_TaxItem> item = rtl::Query<IUlv_YKYJ_TaxItem>(row);
        // A row that is not an income row, or a missing manager, gives an invalid QVariant, as an
        // exception does.
        if (!item || !FManager) return {};
        return QString::fromStdString(FManager->GetTextByPropName(item.Get(), prop));
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TTaxItemValueObject.GetValue]") + e.what());
    }
    return {};
}

// The row the part was read from (null for none yet), the part's value as the row's getter
// handed it out (it keeps the part alive), the part and its whole object.
struct TTaxItemValueObject::TPartAtHand {
    framework::IBusinessObject* Row = nullptr;
    // Value holds the reference to the part; Held and Whole are plain pointers into that object
    // and are good only until Value is overwritten.
    framework::TPropValue Value;
    rtl::IInterface* Held = nullptr;
    void* Whole = nullptr;
};

viewlib::TSumReader TTaxItemValueObject::SumReader(std::string_view prop) {
    return Reader(prop, nullptr);
}

// The result has one reader per property, in the order of `props`. Use the readers for one pass
// and then drop them: asked again for the row read last, they answer from the part already held,
// even if the row has been given another part since.
std::vector<viewlib::TSumReader> TTaxItemValueObject::SumReaders(
    const std::vector<std::string>& props) {
    // The map lives only for this call; the closures keep its entries alive through their
    // shared_ptr.
    TPartsAtHand parts;
    std::vector<viewlib::TSumReader> readers;
    readers.reserve(props.size());
    for (const std::string& prop : props) readers.push_back(Reader(prop, &parts));
    return readers;
}

// Decides from the column alone whether it can be read as an amount, then leaves the lookup of the
// property to the first row, whose class is not known before. With null `parts` the closure keeps
// no part between calls.
viewlib::TSumReader TTaxItemValueObject::Reader(std::string_view prop, TPartsAtHand* parts) {
    // The qualified call is needed: an unqualified one would reach this class's override, which
    // calls Reader again without end. It is built before the try so that each refusal below can
    // return it.
    viewlib::TSumReader byName = IPropValueObject::SumReader(prop);
    try {
        rtl::Ref<framework::IColumnInfos> columns = FManager ? FManager->GetColumnInfos() : nullptr;
        const int32_t index = columns ? columns->IndexOfPropName(prop) : -1;
        rtl::Ref<framework::IColumnInfo> column = index >= 0 ? columns->GetItem(index) : nullptr;
        // The columns whose text the manager turns into names or words keep reading by name.
        constexpr int32_t ColumnYesNo = 11;
        if (!column || column->GetColumnType() == ColumnYesNo) return byName;
        std::string name = column->GetPropName();
        for (const char* shown : {"ZZHM", "ZZLX", "SDYF", "KJYF", "SDXM", "GJ"}) {
            if (name == shown) return byName;
        }
        // "BQZXKC.JBYLBXF": the amount of the row's part; one level of parts at most.
        const size_t dot = name.find('.');
        // "BQZXKC.JBYLBXF" splits into head "BQZXKC" and leaf "JBYLBXF". A name without a dot has
        // an empty head and is read from the row itself, while "A.B.C" leaves the leaf "B.C" and
        // is refused.
        std::string head = dot == std::string::npos ? std::string() : name.substr(0, dot);
        std::string leaf = dot == std::string::npos ? name : name.substr(dot + 1);
        if (leaf.find('.') != std::string::npos) return byName;
        // The readers of one pass read each row's part once: the getter's reference counting
        // costs more than the amount. A reader of its own reads the part on every call.
        std::shared_ptr<TPartAtHand> atHand;
        if (!head.empty() && parts) {
            auto& shared = (*parts)[head];
            // The first column of a head creates the entry; later columns with the same head find
            // it and get the same object.
            if (!shared) shared = std::make_shared<TPartAtHand>();
            atHand = shared;
        }
        // Resolved once for each class of row and of part (a row's object is found as the
        // class's own, without a cast through the hierarchy for every row): whether the row is
        // an income row, its part property, where the part's business object lies in the part,
        // and the amount property.
        struct TResolved {
            // A null Class never matches, so the first object is always resolved. Class set with a
            // null Info records that the class was examined and does not fit; its objects then go
            // by name without another lookup. Offset has a use only for parts.
            const std::type_info* Class = nullptr;
            const framework::TPropInfo* Info = nullptr;
            std::ptrdiff_t Offset = 0;
        };
        // The lambda is mutable because calls update `row` and `part`, which belong to each copy
        // of the reader, and the shared part behind `atHand`. Nothing locks these writes, so
        // readers that share a part must run on one thread.
        return [byName, head = std::move(head), leaf = std::move(leaf), atHand, row = TResolved(),
                part = TResolved()](framework::IBusinessObject* item) mutable -> double {
            try {
                rtl::TObject* own = item ? item->GetObject() : nullptr;
                if (!own) return byName(item);
                // typeid of the dereferenced pointer names the object's actual class. The
                // addresses are compared because that is cheap; a mismatch costs no more than
                // another resolving.
                if (&typeid(*own) != row.Class) {
                    auto* obj = dynamic_cast<framework::TBusinessObject*>(own);
                    const framework::TPropInfo* info =
                        obj ? obj->PropTable().Find(head.empty() ? leaf : head) : nullptr;
                    // The kind is settled here so that the std::get calls below ask for the type
                    // the getter delivers: Currency for a plain amount, an interface reference for
                    // a part.
                    const bool usable = info && info->Get && rtl::Query<IUlv_YKYJ_TaxItem>(item) &&
                                        (head.empty() ? info->Kind == framework::pkCurrency
                                                      : info->Kind == framework::pkInterface);
                    row = {&typeid(*own), usable ? info : nullptr};
                    // Rows of another class may hold parts of another class, so the part must be
                    // resolved again too.
                    part = {};
                }
                if (!row.Info) return byName(item);
                // TObject is the first, plain base of every business object.
                auto& obj = static_cast<framework::TBusinessObject&>(*own);
                if (head.empty()) {
                    const framework::TPropValue value = row.Info->Get(obj);
                    return ShownAmount(std::get<rtl::Currency>(value));
                }
                // Every reader of the part resolves the same property of the row's class.
                TPartAtHand single;
                TPartAtHand& at = atHand ? *atHand : single;
                // Row is compared by address and never dereferenced. With three columns of one
                // head, the first reader to meet a row fetches the part and the other two find it
                // at hand.
                if (!atHand || at.Row != item) {
                    // Cleared first and set again last, so a getter that throws cannot leave a
                    // half-filled entry that passes for this row's part.
                    at.Row = nullptr;
                    at.Value = row.Info->Get(obj);
                    at.Held = std::get<rtl::Ref<rtl::IInterface>>(at.Value).Get();
                    // dynamic_cast to void* gives the start of the complete object, whichever of
                    // its interfaces Held points to. Offset is measured from there, so it does not
                    // depend on the interface handed out.
                    at.Whole = at.Held ? dynamic_cast<void*>(at.Held) : nullptr;
                    at.Row = item;
                }
                rtl::IInterface* held = at.Held;
                // A row without the part is read by name; Row is already set, so the other columns
                // do not call the getter again for it.
                if (!held) return byName(item);
                if (&typeid(*held) != part.Class) {
                    auto reached = rtl::Query<framework::IBusinessObject>(held);
                    auto* sub =
                        reached ? dynamic_cast<framework::TBusinessObject*>(reached->GetObject())
                                : nullptr;
                    const framework::TPropInfo* info = sub ? sub->PropTable().Find(leaf) : nullptr;
                    const bool usable = info && info->Get && info->Kind == framework::pkCurrency;
                    // With the complete object at 0x1000 and its business object at 0x1010, Offset
                    // is 16; a later part of this class at 0x2000 is then reached at 0x2010
                    // without a query.
                    part = {&typeid(*held), usable ? info : nullptr,
                            sub ? reinterpret_cast<char*>(sub) - static_cast<char*>(at.Whole) : 0};
                }
                if (!part.Info) return byName(item);
                // The business object lies at the same place in every part of one class.
                auto* sub = reinterpret_cast<framework::TBusinessObject*>(
                    static_cast<char*>(at.Whole) + part.Offset);
                return ShownAmount(std::get<rtl::Currency>(part.Info->Get(*sub)));
            } catch (const std::exception&) {
                // A failed short read gets one more try by name; an exception from that try leaves
                // the reader and reaches the caller.
                return byName(item);
            }
        };
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TTaxItemValueObject.SumReader]") + e.what());
    }
    // Reached when building the closure threw: the column still gets its sum, read by name.
    return byName;
}

// Only reading the JSON text is guarded here. An exception from the formatting reaches the caller;
// GetValue catches and logs it.
std::string TTaxItemBaseErrorValueObject::FormatErrorMsg(framework::IBusinessObject* row) {
    if (!row) return {};
    std::string json;
    try {
        json = row->GetPropTextByName("ErrorMsg");
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TTaxItemBaseErrorValueObject.FormatErrorMsg]") +
                                 e.what());
        return {};
    }
    // The namespace is spelled out because the plain name would find this member function. The
    // callback gives the caption of the first column whose name equals the property exactly, or an
    // empty text when there is no such column or no manager.
    return withholdview::FormatErrorMsg(json, [this](const std::string& prop) {
        rtl::Ref<framework::IColumnInfos> columns = FManager ? FManager->GetColumnInfos() : nullptr;
        for (int32_t i = 0; columns && i < columns->GetCount(); ++i) {
            rtl::Ref<framework::IColumnInfo> c = columns->GetItem(i);
            if (c && c->GetPropName() == prop) return c->GetCaption();
        }
        return std::string();
    });
}

QVariant TTaxItemBaseErrorValueObject::GetValue(framework::IBusinessObject* row,
                                                std::string_view prop) {
    try {
        if (!row) return {};
        // Answered before the dictionary service is fetched, which the error text does not need.
        if (prop == "ERRORMSG") return QString::fromStdString(FormatErrorMsg(row));
        auto dicts = framework::GetCodeDictService();
        if (prop == "SDXM")
            return QString::fromStdString(
                dicts->GetSDXMCodeDict()->GetNameByCode(row->GetPropTextByName("SDXM")));
        if (prop == "ZZLX")
            return QString::fromStdString(
                dicts->GetZZLXCodeDict()->GetNameByCode(row->GetPropTextByName("ZZLX")));
        return QString::fromStdString(row->GetPropTextByName(prop));
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TTaxItemBaseErrorValueObject.GetValue]") +
                                 e.what());
    }
    return {};
}

QVariant TJMSXItemBaseErrorValueObject::GetValue(framework::IBusinessObject* row,
                                                 std::string_view prop) {
    try {
        rtl::Ref<IUlv_YKYJ_JMSummary> summary = rtl::Query<IUlv_YKYJ_JMSummary>(row);
        if (!summary) return {};
        rtl::Ref<payeecore::INsrItem> person =
            PersonOf(summary->GetNsrItem(), summary->GetNSRID());
        // Tested before the person is required, since a missing person is itself one of the
        // messages.
        if (prop == "ERRORMSG") {
            if (!person) return Text("无此人信息:NSRID[" + summary->GetNSRID() + "]");
            switch (summary->GetJMFS()) {
                case 0: return QStringLiteral("未填写减税收入，无需填写减免事项附表");
                case 1: return QStringLiteral("未填写免税收入，无需填写减免事项附表");
                default: return QStringLiteral("未知");
            }
        }
        // Without a person the summary's own text serves for each column. With one, a property
        // other than the four below gives an invalid QVariant.
        if (!person) return Text(row->GetPropTextByName(prop));
        if (prop == "ZZLX") return Text(ZZLXName(person->GetZZLX()));
        if (prop == "XM") return Text(person->GetXM());
        if (prop == "ZZHM") return Text(person->GetZZHM());
        if (prop == "GH") return Text(person->GetGH());
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TJMSXItemBaseErrorValueObject.GetValue]") +
                                 e.what());
    }
    return {};
}

QVariant TTaxCalcItemValueObject::GetValue(framework::IBusinessObject* row,
                                           std::string_view prop) {
    // Starts as an empty string, not an invalid QVariant, so a row of another kind or an exception
    // still yields a string.
    QString value = QStringLiteral("");
    try {
        rtl::Ref<IYKYJCalcItem> item = rtl::Query<IYKYJCalcItem>(row);
        if (!item) return value;
        rtl::Ref<payeecore::INsrItem> person = PersonOf(item->GetNsrItem(), item->GetNSRID());
        if (prop == "SDXM") {
            const std::string sub = item->GetSDZM();
            value = Text(framework::GetCodeDictService()->GetSDXMCodeDict()->GetNameByCode(
                sub.empty() ? item->GetSDXM() : sub));
        } else if (prop == "GH") {
            // Unlike the name and document columns, this one has no fallback to the record:
            // without a person it stays empty.
            if (person) value = Text(person->GetGH());
        } else if (prop == "XM") {
            value = Text(person ? person->GetXM() : item->GetXM());
        } else if (prop == "ZZHM") {
            value = Text(person ? person->GetZZHM() : item->GetZZHM());
        } else if (prop == "ZZLX") {
            const std::string code = person ? person->GetZZLX() : item->GetZZLX();
            // A person's code is looked up even when empty; the record's own code only when it
            // holds something.
            if (person || !code.empty()) value = Text(ZZLXName(code));
        } else {
            value = Text(row->GetPropTextByName(prop));
        }
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TTaxCalcItemValueObject.GetValue]") + e.what());
    }
    return value;
}

}  // namespace withholdview
