/*
 * Turns a type number into a new, still unparsed message object. The registration functions fill a
 * map from number to creator, and Create looks the number up and runs the creator.
 * CreateDownMessage does this on one shared factory, which is built on first use.
 */
#include "comm/down/lmdownmessagefactory.h"

#include <utility>

#include "comm/down/chatertooperatormsg.h"
#include "comm/down/crmresultcreators.h"
#include "comm/down/faq.h"
#include "comm/down/instanttyping.h"
#include "comm/down/lmdownmessagedefine.h"
#include "comm/down/loginreceipt.h"
#include "comm/down/personinformation.h"
#include "comm/down/sessiondownmessages.h"
#include "comm/down/version.h"
#include "comm/down/waitforacceptinfo.h"

namespace Kelmaride::Quorlex {

void DownMessageFactory::Register(std::int32_t type, Creator creator)
{
    // Indexing overwrites an existing entry, where emplace would keep the old creator.
    creators_[type] = std::move(creator);
}

std::unique_ptr<LMDownMessage> DownMessageFactory::Create(std::int32_t type) const
{
    auto found = creators_.find(type);
    // The creator runs on each call, so the caller owns a fresh object. An empty creator would
    // throw std::bad_function_call here.
    return found == creators_.end() ? nullptr : found->second();
}

void RegisterAllDownMessages(DownMessageFactory& factory)
{
    // The order matters only if two units use the same number: the later unit then wins.
    RegisterVisitorDownMessages(factory);
    RegisterSessionDownMessages(factory);
    RegisterCannedListDownMessages(factory);
    RegisterCRMResultMessages(factory);
}

void RegisterVisitorDownMessages(DownMessageFactory& factory)
{
    factory.Register<WaitForAcceptInfo>(LM_D_TYPE_WAITFORACCEPTINFO);
    factory.Register<ChaterInfo>(LM_D_TYPE_CHATERINFO);
    factory.Register<SurferInfo>(LM_D_TYPE_SURFERINFO);
    factory.Register<OperatorStatusInfo>(LM_D_TYPE_OPERATORSTATUSINFO);
    factory.Register<RefuseTransferInfo>(LM_D_TYPE_REFUSETRANSFERINFO);
    factory.Register<PersonLogoutOrNotExistInfo>(LM_D_TYPE_PERSONLOGOUTORNOTEXISTINFO);
    factory.Register<PersonInformation>(LM_D_TYPE_PERSONINFORMATION);
    factory.Register<LoginReceipt>(LM_D_TYPE_LOGINRECEIPT);
    factory.Register<Version>(LM_D_TYPE_VERSION);
    factory.Register<ChaterToOperatorMsg>(LM_D_TYPE_CHATERTOOPERATORMSG);
    factory.Register<MonitorMsg>(LM_D_TYPE_MONITORMSG);
    factory.Register<InstantTyping>(LM_D_TYPE_INSTANTTYPING);
}

const DownMessageFactory& DefaultDownMessageFactory()
{
    // The lambda fills a local factory so that the static itself can be const. No registration
    // function may call DefaultDownMessageFactory, since re-entering the initialisation of a
    // static is undefined behaviour.
    static const DownMessageFactory factory = [] {
        DownMessageFactory all;
        RegisterAllDownMessages(all);
        return all;
    }();
    return factory;
}

std::unique_ptr<LMDownMessage> CreateDownMessage(int type)
{
    return DefaultDownMessageFactory().Create(type);
}

} // namespace Kelmaride::Quorlex
