#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace payeecore {

// The texts of one record in one heap block. A person has some 70 texts, of which a dozen are
// filled and most of those are short codes; a company keeps its persons in memory by the
// hundred thousand. Only filled texts are kept, each as its slot number, its length and its
// bytes, in slot order: a loaded person's texts take little more than their bytes. An empty
// text and a missing one are the same.
class TNsrTextPack {
public:
    TNsrTextPack() noexcept = default;
    TNsrTextPack(const TNsrTextPack&) = delete;
    TNsrTextPack& operator=(const TNsrTextPack&) = delete;
    ~TNsrTextPack();

    // The text of a slot, empty when it holds none. Valid until the next Set.
    std::string_view Get(uint8_t slot) const noexcept;
    // Stores a text (it may be a view of this pack's own texts); an empty one removes the slot.
    // Throws std::bad_alloc.
    void Set(uint8_t slot, std::string_view text);
    // Gives back the room kept for further texts, once a record is filled: a block doubles while
    // its record is filled and grows by a few bytes a text after this.
    void Shrink() noexcept;
    // The bytes the block takes, its header included; 0 without texts.
    size_t BlockBytes() const noexcept;

private:
    struct THeader {
        uint32_t Used;           // bytes of the entries
        uint32_t Capacity : 31;  // room for entries
        // Given back once: a filled record grows by little from then on, not by doubling.
        uint32_t Shrunk : 1;
    };
    const char* Begin() const noexcept;
    const char* End() const noexcept;
    // Makes room for `used` bytes of entries, keeping the present ones.
    void Reserve(size_t used);

    char* FBlock = nullptr;
};

// One slot of a pack, handled like a text member: read, compare, assign, clear.
class TNsrTextRef {
public:
    TNsrTextRef(TNsrTextPack& pack, uint8_t slot) noexcept : FPack(pack), FSlot(slot) {}
    TNsrTextRef(const TNsrTextRef&) = default;

    std::string_view View() const noexcept { return FPack.Get(FSlot); }
    operator std::string_view() const noexcept { return View(); }  // NOLINT: reads as a text
    operator std::string() const { return std::string(View()); }   // NOLINT
    std::string str() const { return std::string(View()); }
    size_t size() const noexcept { return View().size(); }
    bool empty() const noexcept { return View().empty(); }
    void clear() { FPack.Set(FSlot, {}); }

    TNsrTextRef& operator=(const TNsrTextRef& other) { return *this = other.View(); }
    TNsrTextRef& operator=(std::string_view text) {
        FPack.Set(FSlot, text);
        return *this;
    }
    TNsrTextRef& operator=(const std::string& text) { return *this = std::string_view(text); }
    TNsrTextRef& operator=(const char* text) { return *this = std::string_view(text); }

    friend bool operator==(const TNsrTextRef& a, std::string_view b) noexcept {
        return a.View() == b;
    }
    friend bool operator==(const TNsrTextRef& a, const std::string& b) noexcept {
        return a.View() == b;
    }
    friend bool operator==(const TNsrTextRef& a, const char* b) noexcept { return a.View() == b; }
    friend std::strong_ordering operator<=>(const TNsrTextRef& a, std::string_view b) noexcept {
        return a.View() <=> b;
    }
    friend std::strong_ordering operator<=>(const TNsrTextRef& a, const std::string& b) noexcept {
        return a.View() <=> std::string_view(b);
    }

    friend std::string operator+(const TNsrTextRef& a, std::string_view b) {
        std::string r(a.View());
        r += b;
        return r;
    }
    friend std::string operator+(std::string_view a, const TNsrTextRef& b) {
        std::string r(a);
        r += b.View();
        return r;
    }
    friend std::string operator+(const std::string& a, const TNsrTextRef& b) {
        return a + std::string(b.View());
    }
    friend std::string operator+(const TNsrTextRef& a, const std::string& b) {
        return std::string(a.View()) + b;
    }
    friend std::string operator+(const char* a, const TNsrTextRef& b) {
        return std::string(a) + std::string(b.View());
    }
    friend std::string operator+(const TNsrTextRef& a, const char* b) {
        return std::string(a.View()) + b;
    }

private:
    TNsrTextPack& FPack;
    uint8_t FSlot;
};

}  // namespace payeecore
