#pragma once

#include <cstdint>
#include <string>

#include "platform/exception.h"
#include "platform/messages.h"
#include "platform/xmldocument.h"

namespace Kelmaride::Quorlex {

// A value that breaks a reading rule: an integer that is absent or not a signed decimal number,
// or an element whose text is more than one text node.
class EDownMessageError : public Platform::Exception
{
public:
    using Platform::Exception::Exception;
};

// The base of every down-message. A MessageObject so that it travels with a window message.
class LMDownMessage : public Platform::MessageObject
{
public:
    std::int32_t type = 0;
    std::int64_t time = 0; // Unix milliseconds
    // Set by the receiving thread on every message of a poll but the last one it hands over: what is
    // judged on the state a whole poll leaves waits for that last one.
    bool pollGoesOn = false;

    ~LMDownMessage() override;

    // Reads "tp" and "tm", then Parse; throws EDownMessageError for either header value.
    void ParseHeader(const Platform::XmlNode& element);
    virtual void Parse(const Platform::XmlNode& element) = 0;
    // Empty but for the classes that write their own XML.
    virtual std::string ToXml() const;

    // Parse the first message element of the document; a root without child reads nothing.
    // Throw Platform::EXmlParseError for a document that is not well-formed or a file that cannot be read.
    void LoadFromXml(const std::u16string& xml);
    void LoadFromFile(const std::u16string& fileName);
    // Writes ToXml as a UTF-8 document; throws Platform::EXmlParseError when ToXml is empty.
    void SaveToFile(const std::u16string& fileName) const;

protected:
    explicit LMDownMessage(std::int32_t presetType) : type(presetType) {}
    LMDownMessage(const LMDownMessage&) = default;
    LMDownMessage& operator=(const LMDownMessage&) = default;
};

// The reading rules every Parse follows. Values are as the parser delivers them (references resolved),
// never trimmed or decoded. An absent attribute is the empty text.
std::string ReadText(const Platform::XmlNode& element, const char* name);
std::u16string ReadWideText(const Platform::XmlNode& element, const char* name);

// A signed decimal number ("-12", "+7"); anything else, empty text and overflow included,
// throws EDownMessageError, or gives the default in the overloads that take one.
std::int32_t ReadInt32(const Platform::XmlNode& element, const char* name);
std::int32_t ReadInt32(const Platform::XmlNode& element, const char* name, std::int32_t defaultValue);
std::int64_t ReadInt64(const Platform::XmlNode& element, const char* name);
std::int64_t ReadInt64(const Platform::XmlNode& element, const char* name, std::int64_t defaultValue);

// The element's text: empty without children, the text of a single text node, and
// EDownMessageError for any other content.
std::string ReadElementText(const Platform::XmlNode& element);
std::u16string ReadElementWideText(const Platform::XmlNode& element);

// The serialised XML of every child node in document order; empty without children.
std::string ReadInnerXml(const Platform::XmlNode& element);
std::u16string ReadInnerWideXml(const Platform::XmlNode& element);

} // namespace Kelmaride::Quorlex
