#include "ui/main/historypanerules.h"

#include "app/quorlexhelper.h"
#include "platform/text.h"
#include "ui/records/recordedits.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr std::int32_t kHighestGrade = 3;

} // namespace

std::int32_t HistoryPaneRules::ShownPage(const Paging& paging)
{
    return paging.recordCount == 0 ? 0 : paging.currentPage + 1;
}

std::optional<std::int32_t> HistoryPaneRules::PreviousPage(const Paging& paging)
{
    if (paging.currentPage > 0 && paging.recordCount > 0)
        return paging.currentPage - 1;
    return std::nullopt;
}

std::optional<std::int32_t> HistoryPaneRules::NextPage(const Paging& paging)
{
    if (paging.currentPage + 1 < paging.pageCount)
        return paging.currentPage + 1;
    return std::nullopt;
}

std::int32_t HistoryPaneRules::GradeIndex(std::int32_t grade)
{
    return grade >= 0 && grade <= kHighestGrade ? grade : kNoGradeItem;
}

bool HistoryPaneRules::HasEdits(const ChatEdit& edit, const ChatDetail* stored)
{
    if (!stored || !QuorlexHelper::IsValidId(Platform::Utf16ToUtf8(edit.chatId)))
        return false;
    return edit.subject != stored->sbj || edit.gradeIndex != GradeIndex(stored->gra) ||
           MemoWithCrLf(edit.comment) != MemoWithCrLf(stored->memo);
}

ChatDetail HistoryPaneRules::ToSave(const ChatEdit& edit, const ChatDetail& stored)
{
    ChatDetail chat;
    chat.mid = edit.chatId;
    chat.sbj = edit.subject;
    chat.gra = edit.gradeIndex == kNoGradeItem ? stored.gra : edit.gradeIndex;
    chat.memo = MemoWithCrLf(edit.comment);
    return chat;
}

} // namespace Kelmaride::Quorlex
