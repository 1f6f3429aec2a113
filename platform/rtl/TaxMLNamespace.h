#pragma once

// The namespaces that the tax documents exchanged with the tax server are written in: the TaxML
// business documents and the envelope around them. Both are this project's own names; the client,
// the local tax server and the tests' expected files all take them from here.
namespace rtl {

inline constexpr const char* TaxMLNamespace = "http://ulvkhd.example/taxml/dataspec/";
inline constexpr const char* TaxServiceNamespace = "http://ulvkhd.example/taxml/service/";

}  // namespace rtl
