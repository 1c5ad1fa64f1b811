/*
 * Defines the numbers that identify an up-command both on the wire and inside the client. They are
 * written into the URL as "cmd", select the form in FormFieldsOf and tell an executing thread
 * which class it holds, so changing one alters the request as well as the dispatch. Numbers below
 * 400 belong to the operator path and those above to the manager path; PageUrl relies on that
 * split when it chooses the server address of a page.
 */
#pragma once

#include <cstdint>

// The command numbers ("cmd") of the up-commands. 313, 317, 321 and 322 have no constant: the sending
// thread accepts and ignores them.
namespace Kelmaride::Quorlex {

// "/OperatorServer"
inline constexpr std::int32_t LM_U_CMD_LOGIN = 301;
inline constexpr std::int32_t LM_U_CMD_LOGOUT = 302;
inline constexpr std::int32_t LM_U_CMD_GETMSG = 303;
// 304, 305 and 306 carry a rid in their query, but only 306 has its content HTML-encoded before
// URL-encoding.
inline constexpr std::int32_t LM_U_CMD_SENDMSG = 304;
inline constexpr std::int32_t LM_U_CMD_SENDMSGTOOPERATOR = 305;
inline constexpr std::int32_t LM_U_CMD_PUSH = 306;
inline constexpr std::int32_t LM_U_CMD_TYPING = 307;
inline constexpr std::int32_t LM_U_CMD_PICKVISITOR = 308;
inline constexpr std::int32_t LM_U_CMD_CLOSEVISITORCHAT = 309;
inline constexpr std::int32_t LM_U_CMD_SETVIEWINSTANTTYPING = 310;
inline constexpr std::int32_t LM_U_CMD_TRANSFERCHAT = 311;
inline constexpr std::int32_t LM_U_CMD_ACCEPTTRANSFER = 312;
inline constexpr std::int32_t LM_U_CMD_INVITEDCHAT = 314;
inline constexpr std::int32_t LM_U_CMD_INITIATEDCHAT = 315;
inline constexpr std::int32_t LM_U_CMD_SETSTATUS = 316;
inline constexpr std::int32_t LM_U_CMD_GETFAQ = 320;
inline constexpr std::int32_t LM_U_CMD_CHANGEPASSWORD = 323;
inline constexpr std::int32_t LM_U_CMD_GETVISITORINFO = 324;
inline constexpr std::int32_t LM_U_CMD_GETRANDOMID = 325;
inline constexpr std::int32_t LM_U_CMD_CONNECTIVITYTEST = 327;
// Shown as a page in the embedded browser through LMUWebsite, as are 341, 343, 351 and 354 in this
// range; no reply text comes back to the client's own code for these.
inline constexpr std::int32_t LM_U_CMD_MYINFOMANAGEMENT = 329;
inline constexpr std::int32_t LM_U_CMD_PUSHFILE = 331;
inline constexpr std::int32_t LM_U_CMD_UPDATECONTACT = 333;
inline constexpr std::int32_t LM_U_CMD_LISTCONTACT = 334;
inline constexpr std::int32_t LM_U_CMD_UPDATECHAT = 335;
inline constexpr std::int32_t LM_U_CMD_LISTCHAT = 336;
inline constexpr std::int32_t LM_U_CMD_LISTCHATSUBJECT = 337;
inline constexpr std::int32_t LM_U_CMD_LISTCARDCATEGORY = 338;
inline constexpr std::int32_t LM_U_CMD_DATAANALYZE = 341;
inline constexpr std::int32_t LM_U_CMD_GETAVAILABLESERVERURLS = 342;
// The page class that uses this number is LMUW340Account, despite the 340 in its name.
inline constexpr std::int32_t LM_U_CMD_CONTACTMANAGE = 343;
inline constexpr std::int32_t LM_U_CMD_VISITORINFOURL = 345;
// Its content must arrive encoded, unlike that of the other commands with a form.
inline constexpr std::int32_t LM_U_CMD_DELFREUFILE = 346;
inline constexpr std::int32_t LM_U_CMD_SENDFREUFILE = 347;
inline constexpr std::int32_t LM_U_CMD_GETCANNEDURL = 349;
// The one page whose query depends on a value given at run time, the IP.
inline constexpr std::int32_t LM_U_CMD_SERVERPREVENTIP = 351;
inline constexpr std::int32_t LM_U_CMD_SENDQUESTIONARY = 352;
inline constexpr std::int32_t LM_U_CMD_SENDCOLLECTINFOTABLE = 353;
inline constexpr std::int32_t LM_U_CMD_NOTIFYOPERATOR = 354;

// "/OperatorManagerServer"
inline constexpr std::int32_t LM_U_CMD_MONITOROPERATOR = 401;
inline constexpr std::int32_t LM_U_CMD_CLOSEOPERATOR = 402;
// 403, 404, 405, 408, 409 and 413 are pages, too, and take the manager address because they are
// not below 400.
inline constexpr std::int32_t LM_U_CMD_COMPANYCONFIGURATION = 403;
inline constexpr std::int32_t LM_U_CMD_LEAVEWORD = 404;
inline constexpr std::int32_t LM_U_CMD_CHATHISTORY = 405;
// 406, 407 and 410 post their XML in the form, so their URL holds nothing but the number.
inline constexpr std::int32_t LM_U_CMD_UPLOADFAQ = 406;
inline constexpr std::int32_t LM_U_CMD_UPLOADCANNEDURL = 407;
inline constexpr std::int32_t LM_U_CMD_WEBSCRIPTCONFIGURATION = 408;
inline constexpr std::int32_t LM_U_CMD_OPERATORMANAGEMENT = 409;
inline constexpr std::int32_t LM_U_CMD_UPLOADFAVOR = 410;
inline constexpr std::int32_t LM_U_CMD_UPDATECHATSUBJECT = 411;
inline constexpr std::int32_t LM_U_CMD_UPDATECONTACTCATEGORY = 412;
inline constexpr std::int32_t LM_U_CMD_STYLECONFIGURATION = 413;

} // namespace Kelmaride::Quorlex
