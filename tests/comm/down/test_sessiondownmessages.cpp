/*
 * Checks the factory that turns a type number into a message object. Each row pairs a number with
 * the class expected for it, and the loop compares the dynamic type of the created object and the
 * number preset in it. No XML is parsed here.
 */
#include "comm/down/lmdownmessagefactory.h"

#include <cstdint>
#include <memory>
#include <typeindex>
#include <typeinfo>

#include <gtest/gtest.h>

#include "comm/down/configmsg.h"
#include "comm/down/groupinfo.h"
#include "comm/down/havereceivedafile.h"
#include "comm/down/info.h"
#include "comm/down/tracinginfo.h"
#include "comm/down/transferchatinfo.h"
#include "comm/down/transferhistorymsg.h"
#include "comm/down/trustfulvisitormsg.h"

namespace {

using namespace Kelmaride::Quorlex;

TEST(SessionDownMessages, EachTypeNumberMakesItsClassWithTheTypePreset)
{
    struct Row
    {
        std::int32_t type;
        std::type_index messageClass;
    };
    // std::type_index wraps the type_info so that a row can hold it by value and compare it.
    const Row rows[] = {
        {722, typeid(Advertisement)},
        {817, typeid(TracingInfo)},
        {818, typeid(ChaterIsTyping)},
        {820, typeid(Info)},
        {823, typeid(TransferChatInfo)},
        {824, typeid(GroupInfo)},
        {825, typeid(OperatorToOperatorMsg)},
        {826, typeid(SurferRefuseInvite)},
        {828, typeid(TransferHistoryMsg)},
        {829, typeid(ConfigMsg)},
        {831, typeid(FlowCapacityInfo)},
        {833, typeid(AccountTypeInfo)},
        {835, typeid(HaveReceivedAFile)},
        {842, typeid(ChaterLanguage)},
        {844, typeid(TrustfulVisitorMsg)},
        {846, typeid(TrustfulVisitorInfoUrlMsg)},
        {848, typeid(UpdateHintMsg)},
        {849, typeid(NotificationMsg)},
        {850, typeid(UnReplyLeavewordsHintMsg)},
        {851, typeid(GetMsgPeriodMsg)},
        {860, typeid(InfoChaterAction)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        const std::unique_ptr<LMDownMessage> message = CreateDownMessage(row.type);
        // The next lines dereference the pointer, so a null result has to end the test here.
        ASSERT_NE(message, nullptr);
        // typeid on the dereferenced pointer gives the class actually created, not LMDownMessage,
        // because that class is polymorphic.
        EXPECT_EQ(std::type_index(typeid(*message)), row.messageClass);
        EXPECT_EQ(message->type, row.type);
    }
    // Numbers lying between the known ones yield a null pointer instead of an exception, so
    // callers have to test the result.
    for (std::int32_t type : {819, 821, 822}) {
        EXPECT_EQ(CreateDownMessage(type), nullptr) << type;
    }
}

} // namespace
