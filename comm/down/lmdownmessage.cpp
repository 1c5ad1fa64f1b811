/*
 * Provides the base of the down-messages and the reading rules their Parse methods share. The load
 * methods build a document and hand the root's first child to ParseHeader, which reads type and
 * time and then calls the derived Parse. Two forms of integer reader share one strict decimal
 * parser: one throws on a bad value, the other falls back to a default. SaveToFile goes the
 * opposite way, from ToXml through a parsed document to the file.
 */
#include "comm/down/lmdownmessage.h"

#include <charconv>
#include <string_view>

#include "platform/text.h"

namespace Kelmaride::Quorlex {

namespace {

// Strict: an optional sign and decimal digits only; blanks, hexadecimal and trailing characters fail.
template <class Int> bool TryParseDecimal(std::string_view text, Int& value)
{
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        digits.remove_prefix(1);
    }
    if (digits.empty()) {
        return false;
    }
    // Also rejects a second sign: without this loop "+-5" would lose its plus and from_chars would
    // accept the remaining -5.
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    // from_chars takes no '+', so it reads the digits of a plus-signed number alone.
    std::string_view number = text.front() == '+' ? digits : text;
    // A minus is passed on, so "-12" gives -12. For a 32-bit target "2147483648" has valid digits
    // but comes back as out of range, so it fails as well.
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    return error == std::errc() && end == number.data() + number.size();
}

template <class Int> Int ReadRequired(const Platform::XmlNode& element, const char* name)
{
    std::string text = element.Attribute(name);
    Int value{};
    if (!TryParseDecimal(text, value)) {
        throw EDownMessageError("'" + text + "' is not a valid integer value for \"" + name + "\"");
    }
    return value;
}

template <class Int> Int ReadWithDefault(const Platform::XmlNode& element, const char* name, Int defaultValue)
{
    Int value{};
    // Absent, malformed and overflowing values all end in the default, so the caller cannot tell
    // them apart.
    return TryParseDecimal(element.Attribute(name), value) ? value : defaultValue;
}

// A root without child leaves the message as constructed.
void ParseFirstMessage(LMDownMessage& message, const Platform::XmlDocument& document)
{
    Platform::XmlNode root = document.DocumentElement();
    // Just the first child is taken; further messages in the same document are ignored.
    Platform::XmlNode first = root ? root.FirstChild() : Platform::XmlNode();
    if (first) {
        message.ParseHeader(first);
    }
}

} // namespace

LMDownMessage::~LMDownMessage() = default;

void LMDownMessage::ParseHeader(const Platform::XmlNode& element)
{
    // The document's type replaces the one preset by the constructor. Both header values are in
    // place before the derived Parse runs, and it does not run when either is bad.
    type = ReadInt32(element, "tp");
    time = ReadInt64(element, "tm");
    Parse(element);
}

std::string LMDownMessage::ToXml() const
{
    return {};
}

void LMDownMessage::LoadFromXml(const std::u16string& xml)
{
    ParseFirstMessage(*this, Platform::XmlDocument::Parse(xml));
}

void LMDownMessage::LoadFromFile(const std::u16string& fileName)
{
    ParseFirstMessage(*this, Platform::XmlDocument::LoadFromFile(Platform::Utf16ToUtf8(fileName)));
}

void LMDownMessage::SaveToFile(const std::u16string& fileName) const
{
    // Parsed first so that only well-formed XML reaches the file.
    Platform::XmlDocument document = Platform::XmlDocument::Parse(Platform::Utf8ToUtf16(ToXml()));
    document.SaveToFile(Platform::Utf16ToUtf8(fileName));
}

std::string ReadText(const Platform::XmlNode& element, const char* name)
{
    return element.Attribute(name);
}

std::u16string ReadWideText(const Platform::XmlNode& element, const char* name)
{
    return Platform::Utf8ToUtf16(element.Attribute(name));
}

std::int32_t ReadInt32(const Platform::XmlNode& element, const char* name)
{
    return ReadRequired<std::int32_t>(element, name);
}

std::int32_t ReadInt32(const Platform::XmlNode& element, const char* name, std::int32_t defaultValue)
{
    return ReadWithDefault<std::int32_t>(element, name, defaultValue);
}

std::int64_t ReadInt64(const Platform::XmlNode& element, const char* name)
{
    return ReadRequired<std::int64_t>(element, name);
}

std::int64_t ReadInt64(const Platform::XmlNode& element, const char* name, std::int64_t defaultValue)
{
    return ReadWithDefault<std::int64_t>(element, name, defaultValue);
}

std::string ReadElementText(const Platform::XmlNode& element)
{
    Platform::XmlNode child = element.FirstChild();
    if (!child) {
        return {};
    }
    // Text followed by an element or a comment throws here instead of silently losing the part
    // after the first node.
    if (!child.IsText() || child.IsCData() || child.NextSibling()) {
        throw EDownMessageError("the element's text is not a single text node");
    }
    return child.Text();
}

std::u16string ReadElementWideText(const Platform::XmlNode& element)
{
    return Platform::Utf8ToUtf16(ReadElementText(element));
}

std::string ReadInnerXml(const Platform::XmlNode& element)
{
    // Accepts the mixed content that ReadElementText refuses, and returns it as markup, so an
    // ampersand in the text stays escaped.
    return element.InnerXml();
}

std::u16string ReadInnerWideXml(const Platform::XmlNode& element)
{
    return Platform::Utf8ToUtf16(element.InnerXml());
}

} // namespace Kelmaride::Quorlex
