#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "business/records/chatinfo.h"

namespace Kelmaride::Quorlex {

// Paging of the related chats and the enabling of the history pane's actions, without the window.
class HistoryPaneRules
{
public:
    // The server's paging of a chat list; the current page counts from 0.
    struct Paging
    {
        std::int32_t recordCount = 0;
        std::int32_t pageCount = 0;
        std::int32_t currentPage = 0;
    };

    // The page number shown to the operator: from 1, and 0 when there are no records.
    static std::int32_t ShownPage(const Paging& paging);
    // The page "上一页" and "下一页" ask for; none when the button is disabled.
    static std::optional<std::int32_t> PreviousPage(const Paging& paging);
    static std::optional<std::int32_t> NextPage(const Paging& paging);

    // The grade index of the edit box: the grades 0 to 3; no item for any other grade.
    static constexpr std::int32_t kNoGradeItem = -1;
    static std::int32_t GradeIndex(std::int32_t grade);

    // The edit fields of the shown chat.
    struct ChatEdit
    {
        std::u16string chatId;
        std::u16string subject;
        std::int32_t gradeIndex = kNoGradeItem;
        std::u16string comment;
    };

    // Save and cancel: the shown chat is a stored detail and an edit differs from it. A chat never
    // graded shows no grade item, which is no edit; comments compare with their line breaks as CR LF.
    static bool HasEdits(const ChatEdit& edit, const ChatDetail* stored);
    // The chat to save: a new record with the edited fields; no grade item keeps the stored grade, so
    // saving a subject never turns "never graded" into a grade the server does not know.
    static ChatDetail ToSave(const ChatEdit& edit, const ChatDetail& stored);
};

} // namespace Kelmaride::Quorlex
