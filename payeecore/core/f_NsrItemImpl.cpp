/*
 * Holds one person's record together with its TNsrBDItems rows, and derives further values from
 * the document number. The person's own status fields mirror the row whose SDYF is the current
 * one: SaveCurBDInfo writes them into the rows and LoadCurBDInfo reads them back. The two
 * IsCurSdyf tests compare neighbouring rows, so they depend on the order of the list. Cell
 * contents and validation errors travel with the person as text, in the forms f_NsrImportText
 * defines.
 */
#include "payeecore/core/f_NsrItemImpl.h"

#include <nlohmann/json.hpp>

#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_DateText.h"
#include "framework/f_VarConstIntf.h"
#include "payeecore/core/f_NsrBDImpl.h"
#include "payeecore/core/f_NsrCommon.h"
#include "payeecore/core/f_NsrImportText.h"
#include "pinyin/PYIndexUnit.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"

namespace payeecore {

namespace {

// The tolerant date parse with a default for a text that still is no date.
rtl::TDateTime StrToDateTimeExDef(std::string_view text, rtl::TDateTime def) {
    try {
        return framework::StrToDateTimeEx(text);
    } catch (const std::exception&) {
        return def;
    }
}

}  // namespace

// --- TNsrItem

TNsrItem::TNsrItem() : TNsrItem(TStoredRow{}) {
    // The delegated constructor has already set the defaults, so the new number is not
    // overwritten; constructing from TStoredRow directly draws no serial number.
    FNSRID() = framework::GetBaseFuncs()->NewSerialNo();
}

TNsrItem::TNsrItem(TStoredRow) : FNsrBDItems(rtl::MakeRef<TNsrBDItems>()) {
    ULV_PERSON_FIELDS(ULV_NSR_DEFAULT)
    FZZLX() = SFZCode();
}

// The slot holds a packed cell list as it is (it begins with PackedCellsMark), any other text
// behind a zero byte.
namespace {
// Without this leading byte, a plain text that itself began with PackedCellsMark would be taken
// for a packed list.
constexpr char PlainTextMark = '\0';
}

std::string TNsrItem::GetExcelContent() {
    const std::string_view held = FTexts.Get(SlotOf(TNsrText::ExcelContent));
    if (held.empty()) return {};
    // A packed list is turned into JSON on each call and the result is not kept, so repeated
    // readers should hold on to it.
    if (held.front() == PackedCellsMark) return CellListText(held);
    return std::string(held.substr(1));
}

void TNsrItem::SetExcelContent(std::string_view value) {
    if (value.empty()) {
        FTexts.Set(SlotOf(TNsrText::ExcelContent), {});
        return;
    }
    std::string held;
    held.reserve(value.size() + 1);
    held += PlainTextMark;
    held += value;
    FTexts.Set(SlotOf(TNsrText::ExcelContent), held);
}

void TNsrItem::SetExcelCells(std::string_view packed) {
    // Bytes that do not begin with the mark are not stored, and the old content is cleared as
    // well.
    if (!packed.empty() && packed.front() != PackedCellsMark) return SetExcelContent({});
    FTexts.Set(SlotOf(TNsrText::ExcelContent), packed);
}

framework::IErrorInfo& TNsrItem::LastError() {
    if (!FLastError) FLastError = framework::CreateErrorInfo();
    return *FLastError;
}

void TNsrItem::CopyFrom(framework::IBusinessObject* source) {
    // Copying onto itself would first empty the very rows it copies.
    if (!source || source->GetObject() == this) return;
    TBusinessObject::CopyFrom(source);
    if (!FNsrBDItems) FNsrBDItems = rtl::MakeRef<TNsrBDItems>();
    // The rows are emptied before the source is queried, so a source that is no INsrItem or has no
    // list leaves this person without rows.
    FNsrBDItems->Clear();
    auto person = rtl::Query<INsrItem>(source);
    auto rows = person ? person->GetNsrBDItems() : nullptr;
    if (!rows) return;
    for (int32_t i = 0; i < rows->GetCount(); ++i) {
        // Each row is copied into a new one, so later edits to one person's rows do not reach the
        // other's.
        auto row = FNsrBDItems->NewNsrBDItem();
        row->CopyFrom(rows->GetNsrBDItem(i).Get());
        FNsrBDItems->AddNsrBDItem(row);
    }
}

// Inner spaces go as well: " 12 3 " becomes "123".
void TNsrItem::SetGH(std::string_view value) { FGH = rtl::ReplaceAll(rtl::Trim(value), " ", ""); }

void TNsrItem::SetXM(std::string_view value) {
    FXM = rtl::TrimView(value);
    FTexts.Set(SlotOf(TNsrText::XM_PY), {});
    // GetXM_PY trusts this flag, so a change of FXM has to reset it. A flag is needed because an
    // empty cached text could also be a computed result.
    FXM_PYKnown = false;
}

std::string TNsrItem::GetXM_PY() {
    if (!FXM_PYKnown) {
        FTexts.Set(SlotOf(TNsrText::XM_PY), pinyin::GetPYInitialsList(FXM));
        FXM_PYKnown = true;
    }
    return std::string(FTexts.Get(SlotOf(TNsrText::XM_PY)));
}

std::string TNsrItem::GetUniqueID() { return NsrUniqueKey(FZZLX(), FZZHM()); }

bool TNsrItem::IsWJR() {
    return IsWJRKind(FZZLX().View(), FGJ().View(), *ZZLXDict(), [] { return ChinaCode(); });
}

bool TNsrItem::IsNSRJCXXFBProp(std::string_view propName) {
    // The published list names them, each ended by CRLF.
    const std::string_view list = NSRJCXXFBPropList;
    // Compares whole entries, so a propName that is just part of a listed name does not match.
    for (size_t pos = 0, end; (end = list.find("\r\n", pos)) != std::string_view::npos;
         pos = end + 2) {
        if (list.substr(pos, end - pos) == propName) return true;
    }
    return false;
}

void TNsrItem::SetTagValue(std::string_view key, std::string_view value) {
    // SetParamValue edits a std::string in place, so the tag is copied out, changed and stored
    // back.
    std::string tag(FTag());
    framework::GetBaseFuncs()->SetParamValue(tag, key, value);
    FTag() = tag;
}

std::string TNsrItem::GetTagValue(std::string_view key) {
    return framework::GetBaseFuncs()->GetParamValue(FTag(), key);
}

bool TNsrItem::UserChangeProp(std::string_view params, std::string_view propName) {
    return TryLogged("TNsrItem.UserChangeProp", false, [&] {
        const std::string changed =
            framework::GetBaseFuncs()->GetParamValue(params, "COL_USERCHANGE");
        return changed.find(propName) != std::string::npos;
    });
}

std::string TNsrItem::ResidentNumber18() {
    if (FZZLX() != SFZCode()) return "";
    // The length is counted in UTF-16 units, not bytes. An 18-unit number is returned without a
    // check of its digits; other lengths give "", which RefreshData takes as nothing to derive.
    switch (rtl::Utf16Length(FZZHM())) {
        case 15:
            return framework::GetBaseFuncs()->SFZ15To18(FZZHM());
        case 18:
            return FZZHM();
        default:
            return "";
    }
}

int32_t TNsrItem::RefreshData(std::string_view params) {
    return framework::RunGuarded(&LastError(), "TNsrItem.RefreshData", [&] {
        const std::string number = ResidentNumber18();
        if (number.empty()) return;
        auto funcs = framework::GetBaseFuncs();
        // A sex already set survives unless the user changed the number or it is still -1. The
        // birth date is replaced each time, with the current time if its text does not convert.
        if (UserChangeProp(params, "ZZHM") || FXB == -1) FXB = funcs->GetSexFromSFZ(number);
        FCSNY = StrToDateTimeExDef(funcs->GetBirthdayFromSFZ(number), rtl::Now());
    });
}

int32_t TNsrItem::RefreshAllDataByZZHM() {
    return framework::RunGuarded(&LastError(), "TNsrItem.RefreshAllDataByZZHM", [&] {
        if (FZZLX() == SFZCode()) {
            auto funcs = framework::GetBaseFuncs();
            const std::string number =
                rtl::Utf16Length(FZZHM()) == 15 ? funcs->SFZ15To18(FZZHM()) : FZZHM().str();
            FXB = funcs->GetSexFromSFZ(number);
            // Unlike RefreshData there is no default here: a date that does not convert throws,
            // and the steps after it are skipped.
            FCSNY = framework::StrToDateTimeEx(funcs->GetBirthdayFromSFZ(number));
        }
        SetGJ(ChinaCode());
        SetGZDW(framework::GetGlobalVars()->GetKjywrInfo()->GetKJYWRMC());
        FSFCJLSGL = false;
        FSFGY = true;
        FSFGD = false;
        FNSRZT = 0;
        // Must come last, because it copies the status fields set above into the row.
        SaveCurBDInfo();
    });
}

void TNsrItem::LoadCurBDInfo() {
    auto row = FNsrBDItems ? FNsrBDItems->GetNsrBDItemBySDYF(CurrentSDYF()) : nullptr;
    // Cleared before the row test, so without a current row both are empty while the four status
    // fields keep their values.
    FSDYF().clear();
    FBDYF().clear();
    if (!row) return;
    FSFCJLSGL = row->GetSFCJLSGL();
    FSFGY = row->GetSFGY();
    FSFGD = row->GetSFGD();
    FNSRZT = row->GetNSRZT();
    FBDYF() = row->GetBDYF();
    FSDYF() = row->GetSDYF();
}

void TNsrItem::SaveCurBDInfo() {
    if (!FNsrBDItems) FNsrBDItems = rtl::MakeRef<TNsrBDItems>();
    auto row = FNsrBDItems->NewNsrBDItem();
    row->SetSFCJLSGL(FSFCJLSGL);
    row->SetSFGY(FSFGY);
    row->SetSFGD(FSFGD);
    row->SetNSRZT(FNSRZT);
    FNsrBDItems->RefreshNsrBDItems(row);
    // Reading back also fills FSDYF and FBDYF, which are not set on the row here.
    LoadCurBDInfo();
}

bool TNsrItem::IsCurSdyfNewInc() {
    if (!FNsrBDItems) return false;
    const std::string cur = CurrentSDYF();
    for (int32_t i = 0; i < FNsrBDItems->GetCount(); ++i) {
        auto row = FNsrBDItems->GetNsrBDItem(i);
        if (row->GetSDYF() != cur) continue;
        // The first row counts as new whatever its NSRZT. Later rows need a change: 1 then 0 gives
        // true, 0 then 0 does not.
        if (i == 0) return true;
        // Back after having left.
        if (FNsrBDItems->GetNsrBDItem(i - 1)->GetNSRZT() == 1 && row->GetNSRZT() == 0) return true;
    }
    return false;
}

bool TNsrItem::IsCurSdyfDec() {
    if (!FNsrBDItems) return false;
    const std::string cur = CurrentSDYF();
    // Starts at 1 because leaving needs an earlier row to compare with; a sole row with NSRZT 1
    // gives false.
    for (int32_t i = 1; i < FNsrBDItems->GetCount(); ++i) {
        auto row = FNsrBDItems->GetNsrBDItem(i);
        if (row->GetSDYF() != cur) continue;
        if (FNsrBDItems->GetNsrBDItem(i - 1)->GetNSRZT() != 1 && row->GetNSRZT() == 1) return true;
    }
    return false;
}

void TNsrItem::AddErrorJson(std::string_view message, std::string_view propName) {
    using Json = nlohmann::ordered_json;
    try {
        // Json::parse throws on an empty text, so without this case the first error would be lost
        // in the catch below.
        Json list = FErrorMsg().empty() ? Json::array() : Json::parse(FErrorMsg().str());
        if (!list.is_array()) return;
        for (const Json& entry : list) {
            if (!entry.is_object()) continue;
            auto name = entry.find("propName");
            if (name != entry.end() && name->is_string() &&
                name->get_ref<const std::string&>() == propName)
                return;
        }
        Json entry = Json::object();
        entry["errorMsg"] = std::string(message);
        entry["propName"] = std::string(propName);
        list.push_back(std::move(entry));
        // Assigned only once dump has succeeded, so a message that is invalid UTF-8 throws and
        // leaves the old list in place.
        FErrorMsg() = list.dump(-1, ' ', true);
    } catch (const std::exception&) {
        // Not reported: the list stays as it was.
    }
}

// --- TNSRSBItems

rtl::Ref<INSRSBItem> TNSRSBItems::NewNSRSBItem() {
    rtl::Ref<INSRSBItem> item = rtl::MakeRef<TNSRSBItem>();
    // The item is already in the list when it is returned, unlike the rows in CopyFrom, which are
    // added in a separate call.
    Append(item);
    return item;
}

}  // namespace payeecore
