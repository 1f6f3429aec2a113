#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rtl {

// The class library's string list: ordered texts with name=value access and delimited text.
class TStringList {
public:
    TStringList() = default;

    int Count() const { return static_cast<int>(FItems.size()); }
    const std::string& operator[](int i) const;  // throws EListError outside the list
    std::string& operator[](int i);
    int Add(std::string_view s);
    void Insert(int index, std::string_view s);
    void Delete(int index);
    void Clear() { FItems.clear(); }
    // Exact or case-insensitive (CaseSensitive false, the default) lookup; -1 when absent.
    int IndexOf(std::string_view s) const;

    // name=value access: the name is the text before the first "="; names compare without case.
    int IndexOfName(std::string_view name) const;
    std::string Names(int index) const;
    std::string ValueFromIndex(int index) const;
    std::string Values(std::string_view name) const;
    // Setting an empty value deletes the entry, as the class library did.
    void SetValue(std::string_view name, std::string_view value);

    // Lines joined by "\n" (read: split at "\r\n", "\n" or "\r"; a last empty line dropped).
    std::string Text() const;
    void SetText(std::string_view text);
    // Delimited text: items joined by the delimiter; with StrictDelimiter false (the default)
    // blanks also separate and quoted items keep their blanks.
    std::string DelimitedText() const;
    void SetDelimitedText(std::string_view text);
    // "a,b,c" without quoting.
    std::string CommaText() const;
    void SetCommaText(std::string_view text);

    void Sort();

    char Delimiter = ',';
    char QuoteChar = '"';
    bool StrictDelimiter = false;
    bool CaseSensitive = false;
    bool Sorted = false;

    const std::vector<std::string>& Items() const { return FItems; }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::vector<std::string> FItems;
};

}  // namespace rtl
