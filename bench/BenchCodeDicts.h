#pragma once

#include "codedict/f_CodeDictImpl.h"
#include "codedict/f_SimpleCodeDicts.h"
#include "codedict/f_ZZLXCodeDict.h"
#include "rtl/Interface.h"

// The code dictionaries a benchmark's persons ask for, none of them reading the main
// connection: the certificate types built in and the countries answering their fixed codes.
class TBenchCodeDictService : public codedict::TCodeDictService {
public:
    // `refreshTypes`: the certificate-type list is refreshed once before the run starts.
    explicit TBenchCodeDictService(bool refreshTypes = false) {
        if (refreshTypes) FZZLX->UpdateDict(0);
    }
    rtl::Ref<codedict::IZZLXCodeDict> GetZZLXCodeDict() override { return FZZLX; }
    rtl::Ref<codedict::IGJDQCodeDict> GetGJDQCodeDict() override { return FGJDQ; }

private:
    rtl::Ref<codedict::IZZLXCodeDict> FZZLX = rtl::MakeRef<codedict::TZZLXCodeDict>();
    rtl::Ref<codedict::IGJDQCodeDict> FGJDQ = rtl::MakeRef<codedict::TGJDQCodeDict>();
};
