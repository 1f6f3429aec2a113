#pragma once

#include <string>
#include <string_view>

// The login marker "System_Logined": set by a view or a login helper that has already logged a
// company in (with its security check), consumed by the login so that the company is not logged
// in and checked twice. It lives in this process's shared parameter list only and always names
// the company it was set for.
namespace admincore {

inline constexpr const char* LoginMarkerName = "System_Logined";

// Sets the marker to `nsrsbh`: one entry, never a second one; a marker left for another company is
// replaced. False when it could not be set (no factory, or an empty tax number).
bool SetLoginMarker(std::string_view nsrsbh);
// The tax number the marker names; empty when there is none.
std::string LoginMarker();
// Deletes the marker; true when it named `nsrsbh` (exactly). A marker naming another company is
// deleted too and does not count.
bool TakeLoginMarker(std::string_view nsrsbh);

}  // namespace admincore
