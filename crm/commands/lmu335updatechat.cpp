/*
 * Sends a change to one chat record and repeats it in the visitor's cached chats once the server
 * confirms it. FormFields picks the fields by action, and OnSendDone branches on the same action,
 * so it must not change in between. The cache consists of the history rows and the details keyed
 * by chat id. It is touched on success alone, while the manager is told the outcome either way,
 * after the cache is up to date.
 */
#include "crm/commands/lmu335updatechat.h"

#include <algorithm>

#include "business/visitor.h"
#include "comm/up/lmupcommanddefine.h"
#include "crm/crmmanager.h"
#include "crm/crmmodel.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex {

namespace {

// An evaluated chat without a subject keeps one blank, which tells it from a chat never evaluated.
constexpr char16_t kNoSubject[] = u" ";

} // namespace

UpdateChat::UpdateChat() : CRMCommand(LM_U_CMD_UPDATECHAT, Server::Operator, Method::Post) {}

RecordFormFields UpdateChat::FormFields() const
{
    RecordFormFields fields;
    switch (action) {
    case ACTION_SAVE_CHAT:
        fields = BuildFormFields(chat, RecordForm::Save);
        break;
    case ACTION_RELATE_TO_CONTACT:
        fields = BuildFormFields(chat, RecordForm::Relate);
        // The chat's own fields describe the present relation; this adds the card it is to move
        // to.
        fields["newcontactid"] = newContactId;
        break;
    case ACTION_DELETE_RELATION:
        fields = BuildFormFields(chat, RecordForm::Relate);
        break;
    case ACTION_RELATE_CHAT:
        fields = BuildFormFields(chat, RecordForm::Relate);
        fields["cookieid"] = cookieId;
        break;
    case ACTION_EVALUATE_CHAT:
        fields = BuildFormFields(chat, RecordForm::Save);
        // An evaluation uses the save form but leaves the chat's card out of the request.
        fields.erase("contactid");
        fields["cookieid"] = cookieId;
        break;
    default:
        break;
    }
    return ActionFields(action, std::move(fields));
}

void UpdateChat::OnSendDone()
{
    const bool success = Succeeded();
    switch (action) {
    case ACTION_SAVE_CHAT: {
        // Records hold the id as UTF-16, while chatDetails and the manager's calls take it as
        // UTF-8.
        const std::string chatId = Platform::Utf16ToUtf8(chat.mid);
        Visitor* visitor = CRMModel::FindVisitorByChatId(chatId);
        if (success && visitor) {
            // Updates a detail already cached and adds none. Just the subject, memo and grade are
            // copied; the other stored fields stay.
            if (auto stored = visitor->chatDetails.find(chatId); stored != visitor->chatDetails.end()) {
                stored->second.sbj = chat.sbj;
                stored->second.memo = chat.memo;
                stored->second.gra = chat.gra;
            }
        }
        TCRMManager::GetInstance().OnSaveChatDone(chatId, success);
        break;
    }
    case ACTION_RELATE_TO_CONTACT:
    case ACTION_DELETE_RELATION:
        OnRelationDone(success);
        break;
    case ACTION_RELATE_CHAT:
        OnRelateChatDone(success);
        break;
    case ACTION_EVALUATE_CHAT:
        OnEvaluateDone(success);
        break;
    default:
        break;
    }
}

// The chat no longer belongs to the card the visitor's list was fetched for.
void UpdateChat::OnRelationDone(bool success)
{
    const std::string chatId = Platform::Utf16ToUtf8(chat.mid);
    Visitor* visitor = CRMModel::FindVisitorByChatId(chatId);
    // Stays empty when no visitor holds the chat; the manager is still called.
    const std::string owner = visitor ? visitor->visitorID : std::string();
    if (success && visitor) {
        auto& related = visitor->chatHistory;
        // The row may be missing from the list, and erasing the end iterator is undefined, hence
        // the test. Erasing the detail by key needs none.
        if (auto row = std::ranges::find(related, chat.mid, &ChatDesc::mid); row != related.end())
            related.erase(row);
        visitor->chatDetails.erase(chatId);
    }
    TCRMManager& manager = TCRMManager::GetInstance();
    if (action == ACTION_RELATE_TO_CONTACT)
        manager.OnRelateChatToContactDone(owner, chatId, success);
    else
        manager.OnDeleteChatRelationDone(owner, chatId, success);
}

void UpdateChat::OnRelateChatDone(bool success)
{
    Visitor* visitor = CRMModel::FindVisitor(visitorId);
    // Stays as constructed when the visitor is not found. With a visitor it is filled even if the
    // request failed, and goes to the manager along with the flag.
    ChatDesc row;
    if (visitor) {
        row.mid = chat.mid;
        row.cid = chat.cid;
        row.ctm = chat.adt;
        row.ip = chat.ip;
        row.address = chat.address;
    }
    if (success && visitor) {
        visitor->chatHistory.push_back(row);
        // emplace leaves a detail already stored under this id as it is.
        visitor->chatDetails.emplace(Platform::Utf16ToUtf8(chat.mid), chat);
    }
    TCRMManager::GetInstance().OnRelateChatDone(visitor ? visitor->visitorID : std::string(), success, row, chat);
}

void UpdateChat::OnEvaluateDone(bool success)
{
    const std::string chatId = Platform::Utf16ToUtf8(chat.mid);
    if (success) {
        Visitor* visitor = CRMModel::FindVisitorByChatId(chatId);
        // The lookup may return a visitor whose current chat is another one; the evaluation must
        // not overwrite that chat's subject, memo and grade.
        if (visitor && visitor->chatID == chat.mid) {
            visitor->chatSubject = chat.sbj.empty() ? std::u16string(kNoSubject) : chat.sbj;
            visitor->chatMemo = chat.memo;
            visitor->chatGrade = chat.gra;
        }
    }
    TCRMManager::GetInstance().OnEvaluateChatDone(chatId, success);
}

} // namespace Kelmaride::Quorlex
