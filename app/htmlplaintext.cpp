#include "app/htmlplaintext.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include <libxml/HTMLparser.h>

#include "app/htmlblocks.h"

namespace Kelmaride::Quorlex::HtmlPlainText {

namespace {

// Their content is text up to their end tag, and a page does not show it.
constexpr std::array<std::string_view, 7> kHiddenText = {"script",  "style",    "title",   "iframe",
                                                         "noembed", "noframes", "noscript"};
// Their content is text up to their end tag, shown as it came; a text box's references are read.
constexpr std::string_view kTextBox = "textarea";
constexpr std::string_view kExample = "xmp";
// All that follows its start tag is text, shown as it came.
constexpr std::string_view kPlainText = "plaintext";
constexpr std::array<std::string_view, 2> kPreformatted = {"pre", "listing"};
// Its content is never shown, whatever it holds.
constexpr std::string_view kTemplate = "template";
constexpr std::string_view kLineBreak = "br";
// Longer than any name of an element or a character reference the reading knows.
constexpr std::size_t kMaxKnownName = 32;
constexpr char16_t kNoBreakSpace = u'\u00a0';
// What a picture leaves in a document's text; pasted, it would show as a box.
constexpr char16_t kObjectReplacement = u'\ufffc';
constexpr char32_t kReplacement = U'\ufffd';
constexpr char32_t kBeyondUnicode = 0x110000;

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool IsLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsAlphanumeric(char16_t c)
{
    return IsLetter(c) || (c >= u'0' && c <= u'9');
}

// The digit's value in the base, or -1.
int DigitValue(char16_t c, int base)
{
    int value = -1;
    if (c >= u'0' && c <= u'9')
        value = c - u'0';
    else if (c >= u'a' && c <= u'f')
        value = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        value = c - u'A' + 10;
    return value < base ? value : -1;
}

// The name in ASCII, in lower case when asked; empty when it is longer than any the reading knows or not ASCII.
std::string KnownName(std::u16string_view name, bool lowerCase)
{
    if (name.size() > kMaxKnownName)
        return {};
    std::string ascii;
    for (const char16_t c : name) {
        if (c >= 0x80)
            return {};
        ascii += static_cast<char>(lowerCase && c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c);
    }
    return ascii;
}

template <std::size_t N> bool OneOf(const std::array<std::string_view, N>& list, std::string_view name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

// A character reference where text[at] is "&": its character and how long it is.
struct Reference
{
    char32_t character = 0;
    std::size_t length = 0;
};

std::optional<Reference> NumericReferenceAt(std::u16string_view text, std::size_t at)
{
    std::size_t i = at + 2;
    const bool hex = i < text.size() && (text[i] == u'x' || text[i] == u'X');
    const int base = hex ? 16 : 10;
    i += hex ? 1 : 0;
    const std::size_t digits = i;
    char32_t value = 0;
    for (int digit = 0; i < text.size() && (digit = DigitValue(text[i], base)) >= 0; ++i)
        value = std::min<char32_t>(value * base + static_cast<char32_t>(digit), kBeyondUnicode);
    if (i == digits)
        return std::nullopt;
    if (i < text.size() && text[i] == u';')
        ++i;
    if (value == 0 || value >= kBeyondUnicode || (value >= 0xD800 && value <= 0xDFFF))
        value = kReplacement;
    return Reference{value, i - at};
}

std::optional<Reference> ReferenceAt(std::u16string_view text, std::size_t at)
{
    if (at + 1 < text.size() && text[at + 1] == u'#')
        return NumericReferenceAt(text, at);
    const std::size_t begin = at + 1;
    std::size_t end = begin;
    while (end < text.size() && end - begin <= kMaxKnownName && IsAlphanumeric(text[end]))
        ++end;
    if (end == begin || end >= text.size() || text[end] != u';')
        return std::nullopt;
    const std::string name = KnownName(text.substr(begin, end - begin), false);
    if (name == "apos")
        return Reference{U'\'', end + 1 - at};
    const htmlEntityDesc* entity =
        name.empty() ? nullptr : htmlEntityLookup(reinterpret_cast<const xmlChar*>(name.c_str()));
    if (entity == nullptr)
        return std::nullopt;
    return Reference{entity->value, end + 1 - at};
}

bool SameNameIgnoringCase(std::u16string_view text, std::string_view name)
{
    return text.size() == name.size() && std::equal(text.begin(), text.end(), name.begin(), [](char16_t a, char b) {
               return (a >= u'A' && a <= u'Z' ? a - u'A' + u'a' : a) == static_cast<unsigned char>(b);
           });
}

class Reader
{
public:
    Reader(std::u16string_view html, std::size_t maxLength) : html_(html), maxLength_(maxLength) {}

    std::u16string Read()
    {
        while (at_ < html_.size() && !Full()) {
            if (html_[at_] == u'<')
                Markup();
            else
                TextAt(html_, at_, true);
        }
        // Never half a character.
        text_.resize(std::min(text_.size(), maxLength_));
        if (!text_.empty() && text_.back() >= 0xD800 && text_.back() <= 0xDBFF)
            text_.pop_back();
        return std::move(text_);
    }

private:
    static constexpr std::size_t npos = std::u16string_view::npos;

    bool Full() const { return text_.size() >= maxLength_; }

    // The character or the reference at text[at], moving at past it.
    void TextAt(std::u16string_view text, std::size_t& at, bool references)
    {
        if (references && text[at] == u'&') {
            if (const std::optional<Reference> reference = ReferenceAt(text, at)) {
                Character(reference->character);
                at += reference->length;
                return;
            }
        }
        Character(text[at]);
        ++at;
    }

    void Character(char32_t c)
    {
        const bool afterCarriageReturn = std::exchange(carriageReturn_, c == u'\r');
        if (hidden_ > 0 || c == 0 || c == kObjectReplacement)
            return;
        if (preformatted_ > 0) {
            if (c == u'\n' && afterCarriageReturn)
                return;
            if (c == u'\r' || c == u'\n')
                LineBreak();
            else
                Show(c);
            return;
        }
        if (c < 0x10000 && IsBlank(static_cast<char16_t>(c)))
            blankDue_ = blankDue_ || lineOpen_;
        else
            Show(c);
    }

    // A character is shown: after the break or the blank due before it.
    void Show(char32_t c)
    {
        if (breakDue_)
            text_ += u'\n';
        else if (blankDue_)
            text_ += u' ';
        breakDue_ = blankDue_ = boxEnded_ = false;
        lineOpen_ = true;
        if (c == kNoBreakSpace) {
            text_ += u' ';
        } else if (c >= 0x10000) {
            text_ += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            text_ += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            text_ += static_cast<char16_t>(c);
        }
    }

    void LineBreak()
    {
        // Right after a text box, it ends the box's line instead of adding one.
        if (breakDue_ && !boxEnded_)
            text_ += u'\n';
        text_ += u'\n';
        breakDue_ = blankDue_ = boxEnded_ = lineOpen_ = false;
    }

    // A block begins or ends: what follows goes on a line of its own, once something is shown.
    void Boundary()
    {
        breakDue_ = breakDue_ || lineOpen_;
        blankDue_ = boxEnded_ = lineOpen_ = false;
    }

    // HTML drops a line end right after the start tag of some preformatted elements.
    std::size_t AfterLeadingLineEnd(std::size_t from) const
    {
        if (html_.substr(from).starts_with(u"\r\n"))
            return from + 2;
        return from < html_.size() && (html_[from] == u'\r' || html_[from] == u'\n') ? from + 1 : from;
    }

    // Past the ">" that ends a tag whose attributes begin at from; npos when the markup ends first. A
    // quoted value may hold ">".
    std::size_t TagEnd(std::size_t i) const
    {
        const std::size_t size = html_.size();
        while (true) {
            while (i < size && (IsBlank(html_[i]) || html_[i] == u'/'))
                ++i;
            if (i >= size)
                return npos;
            if (html_[i] == u'>')
                return i + 1;
            // An attribute's name: its first character may be anything else, "=" too.
            ++i;
            while (i < size && !IsBlank(html_[i]) && html_[i] != u'/' && html_[i] != u'>' && html_[i] != u'=')
                ++i;
            while (i < size && IsBlank(html_[i]))
                ++i;
            if (i >= size || html_[i] != u'=')
                continue;
            ++i;
            while (i < size && IsBlank(html_[i]))
                ++i;
            if (i < size && (html_[i] == u'"' || html_[i] == u'\'')) {
                const std::size_t close = html_.find(html_[i], i + 1);
                if (close == npos)
                    return npos;
                i = close + 1;
            } else {
                while (i < size && !IsBlank(html_[i]) && html_[i] != u'>')
                    ++i;
            }
        }
    }

    // Where the content of a text-only element ends, at its end tag, and past that tag.
    std::pair<std::size_t, std::size_t> RawTextEnd(std::string_view name) const
    {
        const std::size_t size = html_.size();
        for (std::size_t i = html_.find(u"</", at_); i != npos; i = html_.find(u"</", i + 2)) {
            const std::size_t nameEnd = i + 2 + name.size();
            if (nameEnd > size || !SameNameIgnoringCase(html_.substr(i + 2, name.size()), name))
                continue;
            if (nameEnd == size || IsBlank(html_[nameEnd]) || html_[nameEnd] == u'/' || html_[nameEnd] == u'>') {
                const std::size_t after = TagEnd(nameEnd);
                return {i, after == npos ? size : after};
            }
        }
        return {size, size};
    }

    // Past a comment, or what HTML reads as one ("<!...>", "<?...>", "</ ...>"), that starts at at_.
    std::size_t CommentEnd() const
    {
        const std::u16string_view rest = html_.substr(at_);
        std::size_t end = npos;
        if (rest.starts_with(u"<!--")) {
            // "<!-->" and "<!--->" end where they begin.
            if (rest.substr(4).starts_with(u">"))
                return at_ + 5;
            if (rest.substr(4).starts_with(u"->"))
                return at_ + 6;
            end = html_.find(u"-->", at_ + 4);
            return end == npos ? html_.size() : end + 3;
        }
        end = html_.find(u'>', at_ + 2);
        return end == npos ? html_.size() : end + 1;
    }

    std::size_t NameEnd(std::size_t i) const
    {
        while (i < html_.size() && !IsBlank(html_[i]) && html_[i] != u'/' && html_[i] != u'>')
            ++i;
        return i;
    }

    void Markup()
    {
        carriageReturn_ = false;
        const std::size_t next = at_ + 1;
        const char16_t c = next < html_.size() ? html_[next] : u'\0';
        const char16_t after = next + 1 < html_.size() ? html_[next + 1] : u'\0';
        if (IsLetter(c) || (c == u'/' && IsLetter(after))) {
            const bool end = c == u'/';
            const std::size_t nameBegin = end ? next + 1 : next;
            const std::size_t nameEnd = NameEnd(nameBegin);
            const std::size_t tagEnd = TagEnd(nameEnd);
            // A tag the markup ends in is no tag, and nothing of it is shown.
            if (tagEnd == npos) {
                at_ = html_.size();
                return;
            }
            const std::string name = KnownName(html_.substr(nameBegin, nameEnd - nameBegin), true);
            at_ = tagEnd;
            if (end)
                End(name);
            else
                Start(name);
        } else if (c == u'!' || c == u'?' || (c == u'/' && after != u'\0')) {
            // "</>" included: it is nothing.
            at_ = CommentEnd();
        } else {
            Character(u'<');
            ++at_;
        }
    }

    void Start(const std::string& name)
    {
        if (name == kTemplate) {
            ++hidden_;
        } else if (OneOf(kHiddenText, name)) {
            at_ = RawTextEnd(name).second;
        } else if (name == kTextBox || name == kExample) {
            RawText(name);
        } else if (hidden_ > 0) {
            return;
        } else if (name == kPlainText) {
            Boundary();
            ++preformatted_;
            while (at_ < html_.size() && !Full())
                TextAt(html_, at_, false);
        } else if (name == kLineBreak) {
            LineBreak();
        } else if (OneOf(kPreformatted, name)) {
            Boundary();
            ++preformatted_;
            at_ = AfterLeadingLineEnd(at_);
        } else if (OneOf(HtmlBlocks::kBlockElements, name)) {
            Boundary();
        }
    }

    void End(const std::string& name)
    {
        if (name == kTemplate) {
            hidden_ -= hidden_ > 0 ? 1 : 0;
        } else if (hidden_ > 0) {
            return;
        } else if (name == kLineBreak) {
            // "</br>" is read as a br.
            LineBreak();
        } else if (OneOf(kPreformatted, name)) {
            preformatted_ -= preformatted_ > 0 ? 1 : 0;
            Boundary();
        } else if (OneOf(HtmlBlocks::kBlockElements, name)) {
            Boundary();
        }
    }

    // The content of a text box or an example: preformatted text in a box of its own.
    void RawText(std::string_view name)
    {
        const auto [contentEnd, after] = RawTextEnd(name);
        if (hidden_ == 0) {
            Boundary();
            ++preformatted_;
            const bool box = name == kTextBox;
            const std::u16string_view content = html_.substr(0, contentEnd);
            for (std::size_t i = box ? AfterLeadingLineEnd(at_) : at_; i < content.size() && !Full();)
                TextAt(content, i, box);
            --preformatted_;
            Boundary();
            // A text box is an inline box: a br right after it ends its line.
            boxEnded_ = breakDue_ && box;
        }
        at_ = after;
    }

    std::u16string_view html_;
    std::size_t maxLength_;
    std::size_t at_ = 0;
    std::u16string text_;
    // Something shown since the line began.
    bool lineOpen_ = false;
    // A block began or ended after something shown: the next thing shown goes on a line of its own.
    bool breakDue_ = false;
    // Blanks came after something shown on the line: one goes before the next thing shown.
    bool blankDue_ = false;
    // The break due was left by the end of a text box.
    bool boxEnded_ = false;
    // The last character read was a carriage return, which a line feed right after it joins.
    bool carriageReturn_ = false;
    // Inside so many preformatted elements, and so many templates.
    int preformatted_ = 0;
    int hidden_ = 0;
};

} // namespace

std::u16string Read(std::u16string_view html, std::size_t maxLength)
{
    return Reader(html, maxLength).Read();
}

} // namespace Kelmaride::Quorlex::HtmlPlainText
