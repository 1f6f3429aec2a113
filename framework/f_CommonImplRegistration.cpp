#include "framework/f_ColumnInfoImpl.h"
#include "framework/f_CommonImpl.h"
#include "framework/f_ServiceFramework.h"

// The value objects are common to every plug-in; only globalsvc registers them, so that a class
// created by GUID always comes from the one library that owns it.
namespace framework {

// --- registration of the classes that other libraries create by GUID

ULV_SERVICE_CLASS(TErrorInfo);
ULV_SERVICE_CLASS(TColumnInfo);
ULV_SERVICE_CLASS(TColumnInfos);
ULV_SERVICE_CLASS(TPageInfo);
ULV_SERVICE_CLASS(TImportInfo);
ULV_SERVICE_CLASS(TExportInfo);

namespace {

void CommonImplInit() {
    RegisterServiceClass(IErrorInfo::IID, &TErrorInfo_Class);
    RegisterServiceClass(IColumnInfo::IID, &TColumnInfo_Class);
    RegisterServiceClass(IColumnInfos::IID, &TColumnInfos_Class);
    RegisterServiceClass(IPageInfo::IID, &TPageInfo_Class);
    RegisterServiceClass(IImportInfo::IID, &TImportInfo_Class);
    RegisterServiceClass(IExportInfo::IID, &TExportInfo_Class);
}

void CommonImplFinal() {
    UnRegisterServiceClass(IExportInfo::IID);
    UnRegisterServiceClass(IImportInfo::IID);
    UnRegisterServiceClass(IPageInfo::IID);
    UnRegisterServiceClass(IColumnInfos::IID);
    UnRegisterServiceClass(IColumnInfo::IID);
    UnRegisterServiceClass(IErrorInfo::IID);
}

const TUnitRegistration CommonImplRegistration(CommonImplInit, CommonImplFinal);

}  // namespace

}  // namespace framework
