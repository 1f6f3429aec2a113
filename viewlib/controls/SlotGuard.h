#pragma once

#include <functional>
#include <type_traits>
#include <utility>

// The boundary between Qt and a view's handler of a user action. An exception that escapes a
// Qt slot ends the program; through RunSlot it is logged under the handler's name and its text
// shown in a message box, as the application's default handler does, and the view stays usable.
namespace viewlib {

// Runs `body`; never throws.
void RunSlot(const char* name, const std::function<void()>& body);

template <class F, class... A>
void CallSlot(const char* name, const F& f, A&&... args) {
    if constexpr (std::is_invocable_v<const F&, A...>)
        RunSlot(name, [&] { f(std::forward<A>(args)...); });
    else
        RunSlot(name, [&] { f(); });
}

// A handler for connect() or a control's event: `f` run through RunSlot with the arguments it
// is given (none when it takes none). `name` must outlive the handler (a literal).
template <class F>
auto Slot(const char* name, F f) {
    return [name, f = std::move(f)](auto&&... args) {
        CallSlot(name, f, std::forward<decltype(args)>(args)...);
    };
}

}  // namespace viewlib
