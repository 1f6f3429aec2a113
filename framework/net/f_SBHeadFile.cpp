#include "framework/net/f_SBHeadFile.h"

#include <pugixml.hpp>

#include <exception>

#include "rtl/Text.h"

namespace framework {

TSBHead ReadSBHead(std::string text) {
    TSBHead head;
    if (!rtl::IsValidUtf8(text)) {
        try {
            text = rtl::FromGbk(text);
        } catch (const std::exception&) {
            return head;
        }
    }
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8))
        return head;
    const pugi::xml_node error = doc.document_element().child("GGCW");
    if (!error) {
        head.State = TSBHead::TState::NoError;
        return head;
    }
    const pugi::xml_node codeNode = error.child("GGCWDM");
    const pugi::xml_node textNode = error.child("GGCWXX");
    if (!codeNode || !textNode) {
        head.State = TSBHead::TState::IncompleteError;
        return head;
    }
    head.State = TSBHead::TState::Error;
    head.Code = codeNode.child_value();
    head.Text = textNode.child_value();
    for (char c : head.Code) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') head.BareCode += c;
    }
    return head;
}

}  // namespace framework
