#pragma once

#include <string>

#include "comm/down/lmdownmessage.h"
#include "platform/xmldocument.h"

// Parses <msg tp='the preset type' tm='1' attributes>body</msg> from a document of its own into the
// message; false when a reading rule failed the parse.
template <class Message> bool ParsesInto(Message& message, const std::string& attributes, const std::string& body = "")
{
    const Kelmaride::Platform::XmlDocument document =
        Kelmaride::Platform::XmlDocument::Parse("<content><msg tp='" + std::to_string(message.type) + "' tm='1' " +
                                                attributes + ">" + body + "</msg></content>");
    try {
        message.ParseHeader(document.DocumentElement().FirstChild());
        return true;
    } catch (const Kelmaride::Quorlex::EDownMessageError&) {
        return false;
    }
}
