/*
 * Answers the history pane's paging and editing questions from plain values, without widgets. Page
 * questions are handed to the search dialogs' paging rules. HasEdits compares the edit fields with
 * the stored chat, and ToSave builds the record to send; both convert the memo's line breaks the
 * same way.
 */
#include "ui/main/historypanerules.h"

#include "app/quorlexhelper.h"
#include "platform/text.h"
#include "ui/records/recordedits.h"
#include "ui/records/searchresults.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr std::int32_t kHighestGrade = 3;

// The history pane pages as the search dialogs do.
SearchPaging AsSearchPaging(const HistoryPaneRules::Paging& paging)
{
    return {paging.recordCount, paging.pageCount, paging.currentPage};
}

} // namespace

std::int32_t HistoryPaneRules::ShownPage(const Paging& paging)
{
    return AsSearchPaging(paging).Shown();
}

std::optional<std::int32_t> HistoryPaneRules::PreviousPage(const Paging& paging)
{
    if (AsSearchPaging(paging).CanGoBack(false))
        return paging.currentPage - 1;
    return std::nullopt;
}

std::optional<std::int32_t> HistoryPaneRules::NextPage(const Paging& paging)
{
    if (AsSearchPaging(paging).CanGoForward(false))
        return paging.currentPage + 1;
    return std::nullopt;
}

std::int32_t HistoryPaneRules::GradeIndex(std::int32_t grade)
{
    // Grade 3 gives index 3; 4 and -1 both give kNoGradeItem.
    return grade >= 0 && grade <= kHighestGrade ? grade : kNoGradeItem;
}

bool HistoryPaneRules::HasEdits(const ChatEdit& edit, const ChatDetail* stored)
{
    if (!stored || !QuorlexHelper::IsValidId(Platform::Utf16ToUtf8(edit.chatId)))
        return false;
    // A stored grade of -1 maps to kNoGradeItem, so an untouched grade box equals it and counts as
    // no edit.
    return edit.subject != stored->sbj || edit.gradeIndex != GradeIndex(stored->gra) ||
           MemoWithCrLf(edit.comment) != MemoWithCrLf(stored->memo);
}

ChatDetail HistoryPaneRules::ToSave(const ChatEdit& edit, const ChatDetail& stored)
{
    // Fields not set below keep the defaults of a new ChatDetail.
    ChatDetail chat;
    chat.mid = edit.chatId;
    chat.sbj = edit.subject;
    chat.gra = edit.gradeIndex == kNoGradeItem ? stored.gra : edit.gradeIndex;
    chat.memo = MemoWithCrLf(edit.comment);
    return chat;
}

} // namespace Kelmaride::Quorlex
