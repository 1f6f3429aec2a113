#pragma once

#include <string>

namespace framework {

// What the header file of a server's answer says. Its text comes from outside: any bytes.
struct TSBHead {
    enum class TState {
        NotXml,           // not an XML document
        NoError,          // no error block
        IncompleteError,  // an error block without its code or its text
        Error,            // an error block; the code may still be blank (no error)
    };
    TState State = TState::NotXml;
    std::string Code, Text;  // as sent
    std::string BareCode;    // the code without blanks
};

// Reads the header file's text, UTF-8 or (the peer's code page) GBK.
TSBHead ReadSBHead(std::string text);

}  // namespace framework
