#include "codedict/f_CodeDictRegistry.h"

#include <array>

#include "rtl/PluginOwned.h"

namespace codedict {

namespace {

using TClassTable = std::array<std::array<TCodeDictClass, 2>, CodeDictKindCount>;

// Each plug-in's copy of the library has its own table; it is used on the UI thread only.
TClassTable& Classes() {
    static rtl::TPluginOwned<TClassTable> table;
    return table.Get();
}

TCodeDictClass& Entry(TCodeDictKind kind, TCodeDictBuild build) {
    return Classes()[static_cast<size_t>(kind)][static_cast<size_t>(build)];
}

bool Valid(TCodeDictKind kind) { return static_cast<int>(kind) < CodeDictKindCount; }

}  // namespace

void RegisterCodeDictClass(TCodeDictKind kind, TCodeDictBuild build, TCodeDictClass cls) {
    if (Valid(kind)) Entry(kind, build) = std::move(cls);
}

void UnRegisterCodeDictClass(TCodeDictKind kind, TCodeDictBuild build) {
    if (Valid(kind)) Entry(kind, build) = {};
}

const TCodeDictClass* FindCodeDictClass(TCodeDictKind kind, TCodeDictBuild build) {
    if (!Valid(kind)) return nullptr;
    const auto& cls = Entry(kind, build);
    return cls.Create ? &cls : nullptr;
}

}  // namespace codedict
