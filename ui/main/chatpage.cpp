#include "ui/main/chatpage.h"

#include <string_view>
#include <utility>

#include "business/activity.h"
#include "business/visitor.h"

namespace Kelmaride::Quorlex {

namespace {

// The cancel links of a finished chat carry the same ids ("div" and the line index) as those of the
// current chat; renamed in the page, a click on one of them can never match a current line.
constexpr char16_t kAnchorIdStart[] = u"<a id=\"";
constexpr char16_t kEndedAnchorIdStart[] = u"<a id=\"ended-";

std::u16string ReplaceAll(std::u16string text, std::u16string_view find, std::u16string_view replacement)
{
    for (std::size_t at = text.find(find); at != std::u16string::npos; at = text.find(find, at + replacement.size()))
        text.replace(at, find.size(), replacement);
    return text;
}

// A line ends with "<br>", which no start of the link's tag can straddle: renaming the lines one part at
// a time gives what renaming the whole transcript gives.
template <typename Transcript> std::u16string LinesHtml(const Transcript& transcript, std::size_t first, bool ended)
{
    std::u16string html = transcript.ToHtml(first);
    return ended ? ReplaceAll(std::move(html), kAnchorIdStart, kEndedAnchorIdStart) : html;
}

} // namespace

template <typename Transcript> ChatPage::Part ChatPage::PartOf(const Transcript& transcript, bool ended)
{
    return {&transcript, transcript.Generation(), transcript.HeaderKey(), transcript.GetItems().size(), ended};
}

void ChatPage::ShowVisitor(const Visitor& visitor)
{
    std::vector<const ChattingActivity*> chats;
    std::vector<Part> parts;
    for (const ChattingActivity* chat : visitor.finishedChats) {
        if (chat != nullptr) {
            chats.push_back(chat);
            parts.push_back(PartOf(*chat, true));
        }
    }
    if (visitor.currentChat != nullptr) {
        chats.push_back(visitor.currentChat);
        parts.push_back(PartOf(*visitor.currentChat, false));
    }
    ShowParts(std::move(parts), chats);
}

void ChatPage::ShowOperators(const OperatorChattingActivity* transcript)
{
    std::vector<const OperatorChattingActivity*> transcripts;
    std::vector<Part> parts;
    if (transcript != nullptr) {
        transcripts.push_back(transcript);
        parts.push_back(PartOf(*transcript, false));
    }
    ShowParts(std::move(parts), transcripts);
}

void ChatPage::Show(const std::string& fileName, const std::u16string& body)
{
    shown_.clear();
    page_.Show(fileName, body);
}

template <typename Transcript>
void ChatPage::ShowParts(std::vector<Part> parts, const std::vector<const Transcript*>& transcripts)
{
    // Lines added, and nothing else: the same transcripts, all as they were but the last, which may have
    // lines added.
    bool added = !shown_.empty() && shown_.size() == parts.size();
    for (std::size_t index = 0; added && index + 1 < parts.size(); ++index)
        added = parts[index] == shown_[index];
    if (added) {
        const Part& was = shown_.back();
        Part now = parts.back();
        added = now.lines >= was.lines;
        now.lines = was.lines;
        added = added && now == was;
    }
    bool taken = false;
    if (added) {
        taken = page_.Add(fileName_, LinesHtml(*transcripts.back(), shown_.back().lines, parts.back().ended));
    } else {
        std::u16string body;
        for (std::size_t index = 0; index < parts.size(); ++index)
            body += LinesHtml(*transcripts[index], 0, parts[index].ended);
        taken = page_.Show(fileName_, body);
    }
    if (taken)
        shown_ = std::move(parts);
    else
        shown_.clear();
}

} // namespace Kelmaride::Quorlex
