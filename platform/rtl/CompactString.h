/*
 * Holds a byte string in a fixed buffer that is either the text itself or the address and size of
 * a heap block. The last byte of the buffer selects the layout, and data() and size() test it on
 * each call. Reading, searching and comparing go through View(), so they need no case for the
 * layout. Changes replace the whole value, as there is no way to write single characters.
 */
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rtl {

// A text field for records kept by the hundred thousand: 16 bytes instead of the 32 of a
// std::string. Up to 14 bytes live inline; longer texts take one heap block of their exact size.
// The bytes are always followed by a NUL, so c_str() is free. Values compare as their bytes.
class TCompactString {
public:
    // What is left of 16 bytes after the terminating NUL and the layout byte: 14 characters stay
    // inline, 15 go to the heap.
    static constexpr size_t InlineCapacity = 14;

    TCompactString() noexcept { Reset(); }
    TCompactString(std::string_view text) { Init(text); }  // NOLINT: a text converts freely
    TCompactString(const std::string& text) : TCompactString(std::string_view(text)) {}
    // The pointer must not be null, because string_view looks for the terminating NUL.
    TCompactString(const char* text) : TCompactString(std::string_view(text)) {}
    TCompactString(const TCompactString& other) { Init(other.View()); }
    TCompactString(TCompactString&& other) noexcept;
    ~TCompactString() { Release(); }

    TCompactString& operator=(const TCompactString& other);
    TCompactString& operator=(TCompactString&& other) noexcept;
    TCompactString& operator=(std::string_view text);
    // The exact overloads for std::string and const char* are needed: either could convert to a
    // string_view or to a TCompactString, and the assignment would be ambiguous.
    TCompactString& operator=(const std::string& text) { return *this = std::string_view(text); }
    TCompactString& operator=(const char* text) { return *this = std::string_view(text); }

    // The view points into this object or its heap block, so it is valid only until the value is
    // assigned, cleared, moved from or destroyed.
    std::string_view View() const noexcept { return {data(), size()}; }
    operator std::string_view() const noexcept { return View(); }  // NOLINT
    operator std::string() const { return std::string(View()); }   // NOLINT
    std::string str() const { return std::string(View()); }

    const char* data() const noexcept { return OnHeap() ? HeapData() : FRaw; }
    // A text may contain NUL bytes; size() counts them, but a reader of c_str() stops at the
    // first.
    const char* c_str() const noexcept { return data(); }
    size_t size() const noexcept {
        return OnHeap() ? HeapSize() : static_cast<unsigned char>(FRaw[LayoutByte]);
    }
    size_t length() const noexcept { return size(); }
    bool empty() const noexcept { return size() == 0; }
    void clear() noexcept;

    // No range check: i may be at most size(), where the terminating NUL is read.
    char operator[](size_t i) const noexcept { return data()[i]; }
    const char* begin() const noexcept { return data(); }
    const char* end() const noexcept { return data() + size(); }

    size_t find(std::string_view what, size_t from = 0) const noexcept {
        return View().find(what, from);
    }
    size_t find(char c, size_t from = 0) const noexcept { return View().find(c, from); }
    size_t find_first_of(std::string_view set, size_t from = 0) const noexcept {
        return View().find_first_of(set, from);
    }
    // Throws std::out_of_range when pos is greater than size(); a count past the end is cut to
    // what is there.
    std::string substr(size_t pos, size_t count = std::string::npos) const {
        return std::string(View().substr(pos, count));
    }

    friend bool operator==(const TCompactString& a, const TCompactString& b) noexcept {
        return a.View() == b.View();
    }
    friend bool operator==(const TCompactString& a, std::string_view b) noexcept {
        return a.View() == b;
    }
    friend bool operator==(const TCompactString& a, const std::string& b) noexcept {
        return a.View() == b;
    }
    friend bool operator==(const TCompactString& a, const char* b) noexcept {
        return a.View() == b;
    }
    // Bytes compare as unsigned, so UTF-8 lead bytes sort after ASCII, and a prefix sorts first:
    // "ab" before "abc". The compiler derives the four relational operators from this, but not ==,
    // which is why that is defined separately.
    friend std::strong_ordering operator<=>(const TCompactString& a,
                                            const TCompactString& b) noexcept {
        return a.View() <=> b.View();
    }
    friend std::strong_ordering operator<=>(const TCompactString& a, std::string_view b) noexcept {
        return a.View() <=> b;
    }
    friend std::strong_ordering operator<=>(const TCompactString& a,
                                            const std::string& b) noexcept {
        return a.View() <=> std::string_view(b);
    }
    friend std::strong_ordering operator<=>(const TCompactString& a, const char* b) noexcept {
        return a.View() <=> std::string_view(b);
    }

    // Concatenation yields a std::string, so further + in a chain work on that and build no
    // compact values in between.
    friend std::string operator+(const TCompactString& a, std::string_view b) {
        std::string r(a.View());
        r += b;
        return r;
    }
    friend std::string operator+(std::string_view a, const TCompactString& b) {
        std::string r(a);
        r += b.View();
        return r;
    }
    friend std::string operator+(const std::string& a, const TCompactString& b) {
        return a + std::string(b.View());
    }
    friend std::string operator+(const TCompactString& a, const std::string& b) {
        return std::string(a.View()) + b;
    }
    friend std::string operator+(const char* a, const TCompactString& b) {
        return std::string(a) + std::string(b.View());
    }
    friend std::string operator+(const TCompactString& a, const char* b) {
        return std::string(a.View()) + b;
    }

private:
    // The last byte tells the layout: 0..14 the inline length, HeapMark a heap block whose
    // address and size sit at the start of the buffer.
    static constexpr size_t LayoutByte = InlineCapacity + 1;
    // Lies above every inline length, so no short text can be taken for a heap block.
    static constexpr unsigned char HeapMark = 0xFF;
    bool OnHeap() const noexcept {
        // The cast matters where char is signed: the stored 0xFF would read as -1 and never equal
        // the mark.
        return static_cast<unsigned char>(FRaw[LayoutByte]) == HeapMark;
    }
    // HeapData and HeapSize are meaningful only while OnHeap() is true; otherwise they would read
    // text bytes as an address and a size.
    char* HeapData() const noexcept;
    uint32_t HeapSize() const noexcept;
    // Makes an empty inline text without freeing anything, so a heap block must have been released
    // or handed over before.
    void Reset() noexcept {
        FRaw[0] = '\0';
        FRaw[LayoutByte] = 0;
    }
    void Init(std::string_view text);
    void Release() noexcept;

    // With 8-byte pointers a heap text uses bytes 0..7 for the address and 8..11 for the size,
    // clear of byte 15. A full inline text has its NUL in byte 14.
    alignas(8) char FRaw[InlineCapacity + 2];
};

static_assert(sizeof(TCompactString) == 16);

}  // namespace rtl
