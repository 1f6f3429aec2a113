#pragma once

#include <cstdint>
#include <functional>

#include <QString>

#include "rtl/Interface.h"
#include "viewlib/draw/Colors.h"

class QObject;
class QPainter;

// The data of one function cell of the home page and of the earlier layout's main window: the
// cell, its ordered sub-item list and the sub-items. Each property is listed once below; the
// interfaces and the classes are generated from these tables.
namespace shellview::home {

// A 32-bit colour value $00BBGGRR.
using TColor = uint32_t;
using viewlib::TRectI;

using TNotifyEvent = std::function<void(QObject* sender)>;
// Builds a caption from its template.
using TGetTextEvent = std::function<void(int index, const QString& tmpl, QString& text)>;
// Draws a sub-item's icon into rect (16 pixels wide); may change rect.
using TDrawIndexIconEvent = std::function<void(QPainter& canvas, uint8_t iconIndex, TRectI& rect)>;
// Draws the cell's picture into rect (48 pixels wide); the width rect has afterwards is taken.
using TDrawKeyIconEvent =
    std::function<void(QPainter& canvas, const QString& iconKey, TRectI& rect)>;

// X(name, type, default, store): in the order of the interface's operations; store filters
// what a setter keeps.
#define ULV_SUB_ELEMENT_FIELDS(X)                \
    X(Visible, bool, true, Same)                 \
    X(IconIndex, uint8_t, 0, Same)               \
    X(Template, QString, {}, Same)               \
    X(Caption, QString, {}, Same)                \
    X(BoundsRect, TRectI, {}, Same)              \
    X(HitRect, TRectI, {}, Same)                 \
    X(IconAfterText, bool, false, Same)          \
    X(Tag, int32_t, 0, Same)                     \
    X(OnGetText, TGetTextEvent, {}, Same)        \
    X(Color, TColor, 0xC2C2C2, Same)             \
    X(FontSize, uint8_t, 9, AtLeastNine)         \
    X(FontStyleKind, uint8_t, 0, Same)           \
    X(OnDrawIcon, TDrawIndexIconEvent, {}, Same) \
    X(Hot, bool, false, Same)                    \
    X(HoverFrame, bool, true, Same)              \
    X(OnClick, TNotifyEvent, {}, Same)

struct ISubList;

// The title colour a new cell gets: the earlier layout's build paints titles in it.
#ifdef SHELLVIEW_HOME_ADMINVIEW
inline constexpr bool AdminViewBuild = true;
inline constexpr TColor DefaultTitleColor = 0x333333;
#else
inline constexpr bool AdminViewBuild = false;
inline constexpr TColor DefaultTitleColor = 0;
#endif

#define ULV_FLOW_CELL_FIELDS(X)                    \
    X(IconKey, QString, {}, Same)                  \
    X(Title, QString, {}, Same)                    \
    X(SubList, rtl::Ref<ISubList>, {}, Same)       \
    X(TitleColor, TColor, DefaultTitleColor, Same) \
    X(Tag, int32_t, 0, Same)                       \
    X(OnDrawIcon, TDrawKeyIconEvent, {}, Same)     \
    X(AutoRefresh, bool, true, Same)               \
    X(OnClick, TNotifyEvent, {}, Same)             \
    X(HandCursor, bool, true, Same)                \
    X(Bordered, bool, true, Same)

#define ULV_INTF_GETTER(N, T, D, S) virtual T Get##N() const = 0;
#define ULV_INTF_SETTER(N, T, D, S) virtual void Set##N(const T& value) = 0;

// One line of a cell: caption, colour, font, icon, hover frame and click. SetFontSize keeps
// at least 9.
struct ISubElement : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{342B9D27-B829-45A5-B265-8EDB606DC3DC}")
    ULV_SUB_ELEMENT_FIELDS(ULV_INTF_GETTER)
    ULV_SUB_ELEMENT_FIELDS(ULV_INTF_SETTER)

protected:
    ~ISubElement() = default;
};

// The sub-items of a cell in display order. The list has no identifier of its own: it is
// reached through the cell, never by Query.
struct ISubList : rtl::IInterface {
    using BaseInterface = rtl::IInterface;
    static constexpr rtl::Guid IID{};

    virtual int GetCount() const = 0;
    virtual bool GetRightAligned() const = 0;
    virtual bool GetHorizontal() const = 0;
    // Appends item; the list keeps a reference.
    virtual void Add(const rtl::Ref<rtl::IInterface>& item) = 0;
    // Nil when index is outside the list (negative included) or the entry is no ISubElement.
    virtual rtl::Ref<ISubElement> GetItem(int index) const = 0;
    virtual void SetRightAligned(bool value) = 0;
    virtual void SetHorizontal(bool value) = 0;
    // Replaces the entry at index; throws std::out_of_range outside the list.
    virtual void SetItem(int index, const rtl::Ref<rtl::IInterface>& item) = 0;

protected:
    ~ISubList() = default;
};

// One function cell: picture, title, sub-items, flags and the cell's own click.
struct IFlowCell : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{1E81E44A-F6E0-447D-BA26-6D001934E62F}")
    ULV_FLOW_CELL_FIELDS(ULV_INTF_GETTER)
    ULV_FLOW_CELL_FIELDS(ULV_INTF_SETTER)

protected:
    ~IFlowCell() = default;
};

#undef ULV_INTF_GETTER
#undef ULV_INTF_SETTER

}  // namespace shellview::home
