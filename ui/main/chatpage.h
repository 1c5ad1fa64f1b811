#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/cppwebbrowserhelper.h"

namespace Kelmaride::Quorlex {

class ChattingActivity;
class OperatorChattingActivity;
class Visitor;

// A chat view's page of transcripts. What the transcripts gained at their end since the page was last
// made is all that is made into HTML again and handed on; any other change makes the page whole.
class ChatPage
{
public:
    ChatPage(Platform::BrowserPort& browser, std::string fileName) : page_(browser), fileName_(std::move(fileName)) {}

    // The visitor's finished chats, their cancel links renamed, then the current chat.
    void ShowVisitor(const Visitor& visitor);
    // The operators' transcript; none: an empty page.
    void ShowOperators(const OperatorChattingActivity* transcript);
    // A page of the body given, in the file given.
    void Show(const std::string& fileName, const std::u16string& body);

private:
    // One transcript on the page, as it was when made into HTML.
    struct Part
    {
        const void* transcript;
        std::uint64_t generation;
        std::u16string headerKey;
        std::size_t lines;
        bool ended;

        bool operator==(const Part&) const = default;
    };
    template <typename Transcript> static Part PartOf(const Transcript& transcript, bool ended);
    template <typename Transcript>
    void ShowParts(std::vector<Part> parts, const std::vector<const Transcript*>& transcripts);

    CppWebBrowserHelper::GrowingPage page_;
    std::string fileName_;
    // What the page was last made of; empty: unknown, the page is made whole.
    std::vector<Part> shown_;
};

} // namespace Kelmaride::Quorlex
