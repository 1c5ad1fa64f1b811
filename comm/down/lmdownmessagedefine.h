/*
 * Names the type numbers that tie a message element to its class. A message class such as Version
 * hands its constant to the base constructor, and the registration functions use the same constant
 * as the factory's key, so the two must agree. The numbers must stay distinct: the factory keeps
 * one creator per number, and a later registration replaces an earlier one.
 */
#pragma once

#include <cstdint>

// The type numbers of the down-messages ("tp"); a number without a constant has no class.
namespace Kelmaride::Quorlex {

// Lies far below the run from 801 to 860, yet is registered together with the session messages.
inline constexpr std::int32_t LM_D_TYPE_ADVERTISEMENT = 722;
inline constexpr std::int32_t LM_D_TYPE_WAITFORACCEPTINFO = 801;
inline constexpr std::int32_t LM_D_TYPE_CHATERINFO = 802;
inline constexpr std::int32_t LM_D_TYPE_SURFERINFO = 803;
inline constexpr std::int32_t LM_D_TYPE_OPERATORSTATUSINFO = 804;
inline constexpr std::int32_t LM_D_TYPE_REFUSETRANSFERINFO = 805;
inline constexpr std::int32_t LM_D_TYPE_PERSONLOGOUTORNOTEXISTINFO = 806;
inline constexpr std::int32_t LM_D_TYPE_PERSONINFORMATION = 807;
inline constexpr std::int32_t LM_D_TYPE_LOGINRECEIPT = 808;
inline constexpr std::int32_t LM_D_TYPE_VERSION = 809;
inline constexpr std::int32_t LM_D_TYPE_CHATERTOOPERATORMSG = 813;
inline constexpr std::int32_t LM_D_TYPE_MONITORMSG = 814;
// The highest number in RegisterVisitorDownMessages; the session messages go on from 817.
inline constexpr std::int32_t LM_D_TYPE_INSTANTTYPING = 815;
// Falls between the visitor and the session registrations; neither of them lists it.
inline constexpr std::int32_t LM_D_TYPE_FAQ = 816;
inline constexpr std::int32_t LM_D_TYPE_TRACINGINFO = 817;
inline constexpr std::int32_t LM_D_TYPE_CHATERISTYPING = 818;
inline constexpr std::int32_t LM_D_TYPE_INFO = 820;
inline constexpr std::int32_t LM_D_TYPE_TRANSFERCHATINFO = 823;
inline constexpr std::int32_t LM_D_TYPE_GROUPINFO = 824;
inline constexpr std::int32_t LM_D_TYPE_OPERATORTOOPERATORMSG = 825;
inline constexpr std::int32_t LM_D_TYPE_SURFERREFUSEINVITE = 826;
inline constexpr std::int32_t LM_D_TYPE_CANNEDURL = 827;
inline constexpr std::int32_t LM_D_TYPE_TRANSFERHISTORYMSG = 828;
inline constexpr std::int32_t LM_D_TYPE_CONFIGMSG = 829;
inline constexpr std::int32_t LM_D_TYPE_FLOWCAPACITYINFO = 831;
inline constexpr std::int32_t LM_D_TYPE_ACCOUNTTYPEINFO = 833;
inline constexpr std::int32_t LM_D_TYPE_FAVOR = 834;
inline constexpr std::int32_t LM_D_TYPE_HAVERECEIVEDAFILE = 835;
// The numbers 836 to 841 lie inside the range of the session messages, but
// RegisterSessionDownMessages skips them. A number that no registration function lists makes
// Create return null.
inline constexpr std::int32_t LM_D_TYPE_LISTCHATSUBJECTRESULT = 836;
inline constexpr std::int32_t LM_D_TYPE_LISTCONTACTCATEGORYRESULT = 837;
inline constexpr std::int32_t LM_D_TYPE_GETCONTACTDETAILRESULT = 838;
inline constexpr std::int32_t LM_D_TYPE_LISTCONTACTDESCRESULT = 839;
inline constexpr std::int32_t LM_D_TYPE_GETCHATDETAILRESULT = 840;
inline constexpr std::int32_t LM_D_TYPE_LISTCHATDESCRESULT = 841;
inline constexpr std::int32_t LM_D_TYPE_CHATERLANGUAGE = 842;
inline constexpr std::int32_t LM_D_TYPE_TRUSTFULVISITORMSG = 844;
inline constexpr std::int32_t LM_D_TYPE_TRUSTFULVISITORINFOURLMSG = 846;
inline constexpr std::int32_t LM_D_TYPE_FUF = 847;
inline constexpr std::int32_t LM_D_TYPE_UPDATEHINTMSG = 848;
inline constexpr std::int32_t LM_D_TYPE_NOTIFICATIONMSG = 849;
inline constexpr std::int32_t LM_D_TYPE_UNREPLYLEAVEWORDSHINTMSG = 850;
inline constexpr std::int32_t LM_D_TYPE_GETMSGPERIODMSG = 851;
inline constexpr std::int32_t LM_D_TYPE_INFOCHATERACTION = 860;

} // namespace Kelmaride::Quorlex
