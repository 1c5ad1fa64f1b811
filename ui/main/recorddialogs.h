#pragma once

#include <memory>
#include <optional>

#include "business/records/chatinfo.h"
#include "business/records/contactinfo.h"
#include "ui/records/managereventsguard.h"
#include "ui/records/searchtarget.h"
#include "ui/records/unitsearchcardform.h"

class QWidget;

namespace Kelmaride::Quorlex {

class BusinessAgent;
class TCRMManager;

// The modal dialogs of the customer records, behind a port so that tests answer them. Each search
// dialog takes the manager's events over while it runs and calls rebind as it closes.
class RecordDialogs
{
public:
    virtual ~RecordDialogs() = default;
    // The chosen card; none when the dialog was closed without one.
    virtual std::optional<ContactDetail> ChooseCard(TSearchCardForm::Mode mode, const SearchTarget& target,
                                                    ManagerEventsGuard::Rebind rebind) = 0;
    // The chosen chats in row order; empty when the dialog was closed without any.
    virtual ChatDetailList ChooseChats(const SearchTarget& target, ManagerEventsGuard::Rebind rebind) = 0;
    // True when the list was confirmed.
    virtual bool ManageSubjects() = 0;
    virtual bool ManageCategories() = 0;
};

// The real dialogs, centred on the owner.
std::unique_ptr<RecordDialogs> MakeRecordDialogs(TCRMManager& manager, BusinessAgent& agent, QWidget* owner);

} // namespace Kelmaride::Quorlex
