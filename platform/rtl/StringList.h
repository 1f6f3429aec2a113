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
    // Throws rtl::EListError for an index outside the list.
    const std::string& operator[](int i) const;
    std::string& operator[](int i);
    // With Sorted set, Add puts the item in its place and ignores a duplicate (returning the
    // index of the one present); set Sorted on an empty list or call Sort first.
    int Add(std::string_view s);
    // Throws rtl::EListError on a sorted list and for an index outside 0..Count().
    void Insert(int index, std::string_view s);
    void Delete(int index);
    void Clear() { FItems.clear(); }
    // Exact or case-insensitive (CaseSensitive false, the default) lookup; -1 when absent.
    int IndexOf(std::string_view s) const;

    // name=value access: the name is the text before the first "="; names compare as IndexOf does
    // (without case by default). An item without "=" has an empty name and value.
    int IndexOfName(std::string_view name) const;
    std::string Names(int index) const;
    std::string ValueFromIndex(int index) const;
    std::string Values(std::string_view name) const;
    // Setting an empty value deletes the entry, as the class library did.
    void SetValue(std::string_view name, std::string_view value);

    // Every line followed by "\n" (read: split at "\r\n", "\n" or "\r"; a last empty line dropped).
    std::string Text() const;
    void SetText(std::string_view text);
    // Delimited text: items joined by the delimiter; with StrictDelimiter false (the default)
    // blanks also separate, and items holding blanks, the delimiter or QuoteChar are written in
    // QuoteChar (a quote inside doubled) so that they read back whole. With StrictDelimiter only
    // items holding the delimiter or QuoteChar are quoted. A single empty item is written as two
    // quotes.
    std::string DelimitedText() const;
    void SetDelimitedText(std::string_view text);
    // DelimitedText with "," and '"' whatever Delimiter and QuoteChar are: "a,\"b c\",d".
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
    // <0, 0, >0 under the list's CaseSensitive setting.
    int Compare(std::string_view a, std::string_view b) const;
    TStringList WithCommaSettings() const;

    std::vector<std::string> FItems;
};

}  // namespace rtl
