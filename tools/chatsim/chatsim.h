#pragma once

// The loopback chat server for tests and manual runs. It answers under BaseUrl() (for example
// "http://127.0.0.1:PORT/quorlex") on "/OperatorServer" and "/OperatorManagerServer" with the
// query "cmd=NNN", by GET or POST:
//   301 login   - checks companyID, operatorID and password against the accounts, starts a new
//                 session ("Set-Cookie: JSESSIONID=<id>; Path=/quorlex") and answers a login
//                 receipt (see LoginPolicy and downxml.h for the XML);
//   303 poll    - the queued messages whose tm is above "lastMsgTime" (all for -1 or an
//                 unreadable value), in the order they were queued;
//   342         - the server list;
//   345         - "1", and an 846 in the next poll: the address of the trusted-user page (trustedpage.h)
//                 under BaseUrl() and its key;
//   333 to 338, 411, 412 - from the customer records (Crm()) unless SetCommandResult says otherwise;
//   any other   - a decimal number, "1" unless SetCommandResult says otherwise (327 included).
// One-time IDs are checked only after EnableOneTimeIds (see there).
// "/FileServer" (FileServerUrl) answers like "/OperatorServer": the address for frequently used files.
// Canned data (Canned()): 320 and 349 queue the replies (816) and URLs (827); 406 and 407 answered
// "1" make the posted "msgContent" the list; 410 answered "1" makes it the favourites and queues an
// 834 of them. A 331 on "/FileServer" with "isFreUFile=1" that is accepted stores the posted bytes
// under the "fna" as a new frequently used file; it and a 346 answered "1" (which keeps the files
// whose "fid" its "msgContent" lists) queue an 847 of the files. "/FileServer" without "cmd" but with "act=0" and a
// known "fid" answers that file's bytes: the download address (dfurl) of the frequently used files.
// UpdateUrl() serves the update description of Updates() (updatefeed.h).
// A request without a "cmd" number gets status 400, another path 404. Every reply closes its
// connection. All methods are thread-safe.

#include "tools/chatsim/cannedstore.h"
#include "tools/chatsim/crmstore.h"
#include "tools/chatsim/downxml.h"
#include "tools/chatsim/updatefeed.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace Kelmaride::ChatSim {

inline constexpr std::string_view kBasePath = "/quorlex";
inline constexpr std::string_view kBadCredentialsText = "公司ID、客服ID或密码错误。";

// Every member of these structures has an initializer, so that designated initializers may
// leave any of them out without a -Wextra warning.
struct Account
{
    std::string company{};
    std::string operatorId{};
    std::string password{};
    std::string serverId{};            // the receipt's "oid"
    int type = 4;                      // "ptp": 4 operator, 5 administrator
    int status = 1;                    // "sta" after the login: 1 online, 4 hidden
    std::vector<std::string> rights{}; // "plg" codes such as "1_1", "2_2", joined with ","
};

// How 301 answers. Check: "rtp" 1 for a matching account, else "rtp" 0 with kBadCredentialsText.
// Refuse: "rtp" 0 with `text` whatever the credentials. Redirect: "rtp" 2 with "server" = redirectUrl.
enum class LoginAnswer
{
    Check,
    Refuse,
    Redirect
};

struct LoginPolicy
{
    LoginAnswer answer = LoginAnswer::Check;
    std::string text{};          // the receipt's element text: the refusal reason, or a note on acceptance
    std::string redirectUrl{};   // for Redirect, e.g. another ChatSim's BaseUrl()
    bool newerVersion = false;   // "old" 1
    std::string oneTimeId = "1"; // "rm" of an accepted receipt
};

struct Reply
{
    int status = 200;
    std::string body{};
    std::string contentType = "text/plain; charset=UTF-8";
    std::string location{}; // a redirect's target
};

// A fault replaces or delays the normal answer.
struct Fault
{
    std::chrono::milliseconds delay{0}; // sleep this long before answering (Stop cuts it short)
    std::optional<Reply> reply{};       // answer this (any status, garbage body); none: the normal answer
    // For InjectNext: only requests of this session take the fault; none: every request. A client that
    // stopped with a request on the wire cannot take a fault meant for the next one.
    std::optional<std::string> session{};
};

struct RecordedRequest
{
    std::string method{};             // "GET", "POST"
    std::string path{};               // "/quorlex/OperatorServer"
    std::string query{};              // raw, as sent, without "?"
    std::vector<Field> queryFields{}; // decoded, in order
    std::vector<Field> headers{};     // names as sent
    std::string body{};               // raw, byte for byte (an uploaded file's bytes)
    std::string sessionId{};          // the JSESSIONID cookie, empty when none was sent
    int command = 0;                  // "cmd", 0 when absent or not a number
    std::string reply{};              // the body answered, a fault's included

    // The first decoded query value of `name`, empty when absent.
    std::string QueryValue(std::string_view name) const;
    // The first header value of `name` (case-insensitive), empty when absent.
    std::string Header(std::string_view name) const;
};

// A one-time ID as the server handed it out: by the answer to `command` (301 for a login receipt's "rm").
struct IssuedOneTimeId
{
    std::string sessionId{};
    int command = 0;
    std::string id{};
};

// Decodes "a=b&c=d&" (percent escapes and "+" as blank), in order; empty pieces are skipped.
std::vector<Field> ParseForm(std::string_view text);

class ChatSim
{
public:
    ChatSim();
    ~ChatSim(); // stops and joins
    ChatSim(const ChatSim&) = delete;
    ChatSim& operator=(const ChatSim&) = delete;

    // Listens on 127.0.0.1; port 0 picks a free one. False when the port cannot be bound.
    // A stopped server can start again (same port for a "server back" test); its data stays.
    bool Start(int port = 0);
    void Stop();
    int Port() const;
    std::string BaseUrl() const; // "http://127.0.0.1:PORT/quorlex"
    std::string FileServerUrl() const; // BaseUrl() + "/FileServer"

    void AddAccount(Account account);
    void SetLoginPolicy(LoginPolicy policy);

    void QueueMessage(DownMessage message);
    // Called with every request after it has been answered, on the server's thread, with no lock held;
    // it may queue messages. Empty: none.
    void SetRequestObserver(std::function<void(const RecordedRequest&)> observer);
    void ClearMessages();

    // The URLs of 342; until set, the list holds BaseUrl() alone.
    void SetServerList(std::vector<std::string> urls);
    // The number that a command other than 301, 303 and 342 answers.
    void SetCommandResult(int command, std::string result);

    // The next `count` requests, whatever their command, get the fault.
    void InjectNext(int count, Fault fault);
    // Every request of the command gets the fault until cleared with std::nullopt.
    void InjectForCommand(int command, std::optional<Fault> fault);

    // Session checks, off by default. With a reply set, a request whose JSESSIONID is not a live
    // session gets that reply; 301, 327 and 342 are exempt since a client sends them without one.
    void SetUnknownSessionReply(std::optional<Reply> reply);
    // Forgets every session handed out so far, as a restarted server would.
    void ForgetSessions();

    // From now on one-time IDs are checked as the chat server does, per session: 325 and every
    // accepted 304, 305, 306 and 331 answer with a new ID (their reply is the next ID), and so does an
    // accepted login (its receipt's "rm" is LoginPolicy::oneTimeId). 304, 305, 306, 331 and 347 must
    // carry the session's newest ID as "rid": it is then used up; any other rid gets "0" and leaves the
    // newest ID valid. A newer ID replaces an older one. IDs count up from firstId, which may exceed
    // 32 bits. An injected fault's reply takes nothing and hands out nothing.
    void EnableOneTimeIds(std::int64_t firstId);
    // Every ID handed out since EnableOneTimeIds, in order.
    std::vector<IssuedOneTimeId> IssuedOneTimeIds() const;

    // The customer records that 333 to 338, 411 and 412 answer from (crmstore.h); a result set with
    // SetCommandResult or a fault takes precedence.
    CrmStore& Crm() { return crm_; }
    UpdateFeed& Updates() { return updates_; }
    CannedStore& Canned() { return canned_; }
    std::string UpdateUrl() const; // BaseUrl() + UpdateFeed::kPath

    // The origin the management pages link and redirect to ("http://host:port"); until set, one
    // that answers nothing.
    void SetOtherOrigin(std::string origin);

    // A copy: keep it in a variable before iterating one of its members.
    std::vector<RecordedRequest> Requests() const;
    void ClearRequests();

private:
    void Handle(const httplib::Request& request, httplib::Response& response);
    Fault Decide(const RecordedRequest& record, std::string& newSession);
    Reply NormalReply(const RecordedRequest& record, std::string& newSession);
    Reply Login(const RecordedRequest& record, std::string& newSession);
    Reply Poll(const RecordedRequest& record) const;
    // The canned-data commands and downloads; none for any other request.
    std::optional<Reply> CannedReply(const RecordedRequest& record);
    // Strictly after every queued message, so no poll misses it.
    std::int64_t NextMessageTimeLocked() const;
    void QueueVisitorInfoUrlLocked();
    // Null when the command's answer is not decided by the one-time IDs.
    std::optional<Reply> OneTimeIdReply(const RecordedRequest& record);
    std::string IssueOneTimeId(const std::string& session, int command);
    std::string BaseUrlLocked() const;

    std::mutex lifecycleMutex_; // Start and Stop; never held by a handler
    mutable std::mutex mutex_;  // everything else
    std::function<void(const RecordedRequest&)> observer_;
    std::condition_variable stopWake_;
    bool stopping_ = false;
    int port_ = 0;
    std::unique_ptr<httplib::Server> server_;
    std::thread listener_;

    std::vector<Account> accounts_;
    LoginPolicy loginPolicy_;
    std::vector<DownMessage> messages_;
    std::optional<std::vector<std::string>> serverList_;
    std::string otherOrigin_ = "http://other.invalid";
    std::map<int, std::string> commandResults_;
    int nextFaultCount_ = 0;
    Fault nextFault_;
    std::map<int, Fault> commandFaults_;
    std::optional<Reply> unknownSessionReply_;
    std::set<std::string> sessions_;
    std::uint64_t sessionCounter_ = 0;
    std::vector<RecordedRequest> requests_;
    bool oneTimeIdsChecked_ = false;
    std::int64_t nextOneTimeId_ = 0;
    std::map<std::string, std::string> heldOneTimeIds_; // by session ID
    std::vector<IssuedOneTimeId> issuedOneTimeIds_;
    CrmStore crm_;
    UpdateFeed updates_;
    CannedStore canned_;
};

} // namespace Kelmaride::ChatSim
