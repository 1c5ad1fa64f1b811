/*
 * Reads one chat record, files it with the visitor that has the chat and reports it to the
 * manager, even when no such visitor is found.
 */
#include "crm/results/lmd840getchatdetailresult.h"

#include "app/quorlexhelper.h"
#include "business/visitor.h"
#include "comm/down/lmdownmessagedefine.h"
#include "crm/crmmanager.h"
#include "crm/crmmodel.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex {

GetChatDetailResult::GetChatDetailResult() : LMDownMessage2(LM_D_TYPE_GETCHATDETAILRESULT) {}

void GetChatDetailResult::Parse(const Platform::XmlNode& element)
{
    ReadRecord(element, chat);
}

void GetChatDetailResult::Process()
{
    const std::string chatId = Platform::Utf16ToUtf8(chat.mid);
    if (!QuorlexHelper::IsValidId(chatId))
        return;
    if (Visitor* visitor = CRMModel::FindVisitorByChatId(chatId)) {
        // The chat named by chatID keeps its details in the visitor's own fields. Another chat
        // goes into chatDetails under its id, where a later reply for that id overwrites the
        // earlier one.
        if (visitor->chatID == chat.mid) {
            visitor->chatSubject = chat.sbj;
            visitor->chatMemo = chat.memo;
            visitor->chatGrade = chat.gra;
        } else {
            visitor->chatDetails[chatId] = chat;
        }
    }
    TCRMManager::GetInstance().OnGetChatDetail(chat, true);
}

} // namespace Kelmaride::Quorlex
