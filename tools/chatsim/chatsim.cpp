/*
 * Runs an HTTP server on the loopback address that plays the chat server's part. A request is
 * turned into a record, kept in the request log, and answered by a chain that tries fixed pages
 * first, then injected faults, then the command's normal answer. Several commands answer a bare
 * number and queue a message, which the client receives with a later poll. One mutex guards the
 * state that handlers and the public methods share, and the methods ending in Locked expect the
 * caller to hold it. A second mutex serialises starting and stopping and must not be taken by a
 * handler, since stopping waits for the handlers.
 */
#include "tools/chatsim/chatsim.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <limits>
#include <utility>

#include <httplib.h>

#include "tools/chatsim/managementpage.h"
#include "tools/chatsim/transcriptstyles.h"
#include "tools/chatsim/trustedpage.h"

namespace Kelmaride::ChatSim {

namespace {

constexpr const char* kHost = "127.0.0.1";
constexpr int kLoginCommand = 301;
constexpr int kPollCommand = 303;
constexpr int kConnectivityTestCommand = 327;
constexpr int kServerListCommand = 342;
constexpr int kSendMsgCommand = 304;
constexpr int kSendMsgToOperatorCommand = 305;
constexpr int kPushCommand = 306;
constexpr int kGetRandomIdCommand = 325;
constexpr int kPushFileCommand = 331;
constexpr int kSendFreUFileCommand = 347;
constexpr int kVisitorInfoUrlCommand = 345;
constexpr int kVisitorInfoUrlType = 846;
// Doubles as the answer to a wrong "rid" and as the body that keeps CannedReply from storing a
// pushed file.
constexpr const char* kRefused = "0";
constexpr int kLoginReceiptType = 808;
constexpr std::int64_t kAllMessages = -1;
constexpr auto kStartPoll = std::chrono::milliseconds(1);
constexpr const char* kXmlContentType = "text/xml; charset=UTF-8";
constexpr const char* kSessionCookie = "JSESSIONID";
// Kept without the base path: IsServerPath compares it after cutting that prefix off, while
// CannedReply puts the prefix in front.
constexpr std::string_view kFileServerPath = "/FileServer";
constexpr int kGetRepliesCommand = 320;
constexpr int kGetUrlsCommand = 349;
constexpr int kUploadRepliesCommand = 406;
constexpr int kUploadUrlsCommand = 407;
constexpr int kUploadFavoritesCommand = 410;
constexpr int kDelFreUFileCommand = 346;
constexpr const char* kFreUFileFlag = "1";
constexpr const char* kDownloadAct = "0";

// The whole text must be one decimal number. "12x" stops from_chars before the end, empty text and
// a value beyond 64 bits set its error, and all three give none; "-1" is accepted.
std::optional<std::int64_t> ToInteger(std::string_view text)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Wall-clock milliseconds since the Unix epoch. This clock can be set back, so message times go
// through NextMessageTimeLocked instead of using it directly.
std::int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Walks the pairs of a Cookie header and returns the first JSESSIONID. For "a=1; JSESSIONID=S5N1"
// the first round cuts "a=1", and the blank left before the second name goes in Trim; otherwise
// the name would not match.
std::string SessionCookie(std::string_view cookies)
{
    while (!cookies.empty()) {
        const std::size_t end = std::min(cookies.find(';'), cookies.size());
        const std::string pair = Trim(cookies.substr(0, end));
        // The last pair has no ";", so end equals the size there. The minimum keeps the cut within
        // the text, as remove_prefix beyond the size is undefined.
        cookies.remove_prefix(std::min(end + 1, cookies.size()));
        const std::size_t equals = pair.find('=');
        if (equals != std::string::npos && pair.substr(0, equals) == kSessionCookie) {
            return pair.substr(equals + 1);
        }
    }
    return {};
}

bool AddedByLibrary(const std::string& name)
{
    // cpp-httplib files the peer's and its own address as headers; the client sent none of them.
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// Fills the record in dependency order: the cookie lookup needs the headers and the "cmd" lookup
// needs the query fields. The reply stays empty here; Handle adds it to the logged copy.
RecordedRequest Record(const httplib::Request& request)
{
    RecordedRequest record;
    record.method = request.method;
    record.path = request.path;
    if (const std::size_t mark = request.target.find('?'); mark != std::string::npos) {
        record.query = request.target.substr(mark + 1);
    }
    record.queryFields = ParseForm(record.query);
    for (const auto& [name, value] : request.headers) {
        if (!AddedByLibrary(name)) {
            record.headers.push_back({name, value});
        }
    }
    record.body = request.body;
    record.sessionId = SessionCookie(record.Header("Cookie"));
    const auto command = ToInteger(record.QueryValue("cmd"));
    // Command 0 stands for a missing, unreadable, zero or negative "cmd" and for one too large for
    // int. 2147483648 thus becomes 0 rather than a wrapped number that could hit another command.
    record.command =
        command && *command > 0 && *command <= std::numeric_limits<int>::max() ? static_cast<int>(*command) : 0;
    return record;
}

// The commands whose reply is the next one-time ID.
bool HandsOutOneTimeId(int command)
{
    return command == kGetRandomIdCommand || command == kSendMsgCommand || command == kSendMsgToOperatorCommand ||
           command == kPushCommand || command == kPushFileCommand;
}

// Differs from HandsOutOneTimeId in two commands: 325 needs no ID to get one, and 347 uses one up
// without getting a new one. After a 347 the session has to send 325 before its next send.
bool UsesOneTimeId(int command)
{
    return command == kSendMsgCommand || command == kSendMsgToOperatorCommand || command == kPushCommand ||
           command == kPushFileCommand || command == kSendFreUFileCommand;
}

// The last value of the form field; empty without one.
std::string FormValue(const std::string& body, std::string_view name)
{
    std::string value;
    for (const Field& field : ParseForm(body)) {
        if (field.name == name) {
            value = field.value;
        }
    }
    return value;
}

bool IsServerPath(std::string_view path)
{
    if (!path.starts_with(kBasePath)) {
        return false;
    }
    // The leading slash stays on the rest, so "/quorlexOperatorServer" leaves "OperatorServer" and
    // does not match.
    path.remove_prefix(kBasePath.size());
    // The management pages carry the session as a path parameter too.
    path = WithoutPathParameters(path);
    return path == "/OperatorServer" || path == "/OperatorManagerServer" || path == kFileServerPath;
}

std::string Join(const std::vector<std::string>& codes)
{
    std::string out;
    for (const std::string& code : codes) {
        out += out.empty() ? "" : ",";
        out += code;
    }
    return out;
}

// Every receipt carries all of the receipt's integer attributes: the client fails the whole
// receipt when "ptp", "sta" or "old" is missing, also on a refusal or a redirection.
DownMessage Receipt(int rtp, const Account* accepted, const LoginPolicy& policy, std::string_view text,
                    const std::string& server)
{
    // A null account marks a refusal or a redirection: "ptp" and "sta" become 0, and "rm", "oid"
    // and "plg" stay empty. "old" comes from the policy in all cases. The text is escaped here
    // because a message's content is taken as markup, as the "url" elements of 342 show.
    return DownMessage{kLoginReceiptType,
                       NowMs(),
                       {{"rtp", std::to_string(rtp)},
                        {"ptp", std::to_string(accepted ? accepted->type : 0)},
                        {"sta", std::to_string(accepted ? accepted->status : 0)},
                        {"rm", accepted ? policy.oneTimeId : ""},
                        {"oid", accepted ? accepted->serverId : ""},
                        {"old", policy.newerVersion ? "1" : "0"},
                        {"server", server},
                        {"plg", accepted ? Join(accepted->rights) : ""}},
                       EscapeXml(text)};
}

Reply XmlReply(const std::vector<DownMessage>& messages)
{
    return Reply{200, DocumentXml(messages), kXmlContentType};
}

} // namespace

ChatSim::ChatSim() = default;

ChatSim::~ChatSim()
{
    // Destroying a std::thread that is still joinable ends the process, so the listener must be
    // joined before the members go. After an explicit Stop this call does nothing.
    Stop();
}

// While a server is running this returns true at once and ignores the port argument. After a
// failed bind server_ is still null, so the caller can try again, perhaps with another port.
bool ChatSim::Start(int port)
{
    std::lock_guard lifecycle(lifecycleMutex_);
    if (server_) {
        return true;
    }
    auto server = std::make_unique<httplib::Server>();
    // One request per connection, so that Stop never waits out an idle keep-alive connection.
    server->set_keep_alive_max_count(1);
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        Handle(request, response);
    };
    // The pattern matches any path, so a GET or POST to an unknown address also reaches Handle, is
    // logged, and gets its 404 from Decide.
    server->Get(".*", handler);
    server->Post(".*", handler);
    // Binding happens on the caller's thread, before the listener exists, so that a taken port
    // shows up as the return value. bind_to_any_port gives the chosen port or a negative number,
    // bind_to_port a bool; both are brought to one form, with -1 for failure.
    const int bound = port == 0 ? server->bind_to_any_port(kHost) : (server->bind_to_port(kHost, port) ? port : -1);
    if (bound <= 0) {
        return false;
    }
    {
        // Set before the listener runs, since handlers build addresses from port_. stopping_ must
        // be cleared for a restart, or an injected delay would end as soon as it began.
        std::lock_guard lock(mutex_);
        port_ = bound;
        stopping_ = false;
    }
    server_ = std::move(server);
    auto listenEnded = std::make_shared<std::atomic<bool>>(false);
    // The thread gets a plain pointer, which holds because Stop joins it before releasing server_.
    // The flag is shared because the thread writes it after Start's own variables are gone.
    listener_ = std::thread([server = server_.get(), listenEnded] {
        server->listen_after_bind();
        *listenEnded = true;
    });
    // A stop() issued before the listen loop runs would be lost and the join would hang.
    while (!server_->is_running() && !*listenEnded) {
        std::this_thread::sleep_for(kStartPoll);
    }
    return true;
}

// Does nothing without a running server. It must not be called from the request observer: that
// runs on a handler thread, and this method would wait for that very thread to finish.
void ChatSim::Stop()
{
    std::lock_guard lifecycle(lifecycleMutex_);
    if (!server_) {
        return;
    }
    {
        // Changing the flag under the mutex keeps a handler from missing the wake-up between
        // testing the flag and falling asleep. The lock is released before the server stops,
        // because handlers need it to finish.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopWake_.notify_all();
    server_->stop(); // its listen loop joins the handler threads before it returns
    listener_.join();
    server_.reset();
}

int ChatSim::Port() const
{
    std::lock_guard lock(mutex_);
    return port_;
}

std::string ChatSim::BaseUrl() const
{
    std::lock_guard lock(mutex_);
    return BaseUrlLocked();
}

std::string ChatSim::FileServerUrl() const
{
    return BaseUrl() + std::string(kFileServerPath);
}

std::string ChatSim::UpdateUrl() const
{
    return BaseUrl() + std::string(UpdateFeed::kPath);
}

std::string ChatSim::BaseUrlLocked() const
{
    // Callers hold mutex_, which is not recursive, so handler code uses this and not BaseUrl. The
    // port is 0 until the first successful Start and keeps its last value after Stop.
    return "http://" + std::string(kHost) + ":" + std::to_string(port_) + std::string(kBasePath);
}

void ChatSim::AddAccount(Account account)
{
    std::lock_guard lock(mutex_);
    accounts_.push_back(std::move(account));
}

void ChatSim::SetLoginPolicy(LoginPolicy policy)
{
    std::lock_guard lock(mutex_);
    loginPolicy_ = std::move(policy);
}

void ChatSim::QueueMessage(DownMessage message)
{
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(message));
}

void ChatSim::SetRequestObserver(std::function<void(const RecordedRequest&)> observer)
{
    // Handle calls a copy, so a request that has already taken it may still run the previous
    // observer after this returns.
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

void ChatSim::ClearMessages()
{
    std::lock_guard lock(mutex_);
    messages_.clear();
}

void ChatSim::SetServerList(std::vector<std::string> urls)
{
    std::lock_guard lock(mutex_);
    serverList_ = std::move(urls);
}

void ChatSim::SetOtherOrigin(std::string origin)
{
    std::lock_guard lock(mutex_);
    otherOrigin_ = std::move(origin);
}

void ChatSim::SetCommandResult(int command, std::string result)
{
    std::lock_guard lock(mutex_);
    commandResults_[command] = std::move(result);
}

void ChatSim::InjectNext(int count, Fault fault)
{
    // Replaces an earlier fault even if some of its count is left; a count of 0 cancels it.
    std::lock_guard lock(mutex_);
    nextFaultCount_ = count;
    nextFault_ = std::move(fault);
}

void ChatSim::InjectForCommand(int command, std::optional<Fault> fault)
{
    // Command 0 addresses the requests without a usable "cmd", file downloads included.
    std::lock_guard lock(mutex_);
    if (fault) {
        commandFaults_[command] = std::move(*fault);
    } else {
        commandFaults_.erase(command);
    }
}

void ChatSim::SetUnknownSessionReply(std::optional<Reply> reply)
{
    std::lock_guard lock(mutex_);
    unknownSessionReply_ = std::move(reply);
}

void ChatSim::ForgetSessions()
{
    // This shows only while an unknown-session reply is set, as nothing else reads sessions_. The
    // session counter goes on, so a later login does not get a forgotten ID again.
    std::lock_guard lock(mutex_);
    sessions_.clear();
}

void ChatSim::EnableOneTimeIds(std::int64_t firstId)
{
    // A second call restarts the numbering, while IDs already held by sessions and the list of
    // issued ones stay.
    std::lock_guard lock(mutex_);
    oneTimeIdsChecked_ = true;
    nextOneTimeId_ = firstId;
}

std::vector<IssuedOneTimeId> ChatSim::IssuedOneTimeIds() const
{
    std::lock_guard lock(mutex_);
    return issuedOneTimeIds_;
}

std::vector<RecordedRequest> ChatSim::Requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

void ChatSim::ClearRequests()
{
    std::lock_guard lock(mutex_);
    requests_.clear();
}

// Logs the request and decides its answer under the lock, then waits out a delay, calls the
// observer and fills in the response. The decision comes before the delay: a poll held back for
// 500 ms does not contain messages queued during that time.
void ChatSim::Handle(const httplib::Request& request, httplib::Response& response)
{
    const RecordedRequest record = Record(request);
    std::string newSession;
    Fault fault;
    std::function<void(const RecordedRequest&)> observer;
    {
        std::unique_lock lock(mutex_);
        requests_.push_back(record);
        fault = Decide(record, newSession);
        // Must come before the wait, which releases the mutex: other requests may then be
        // appended, or ClearRequests may empty the log, and back() would no longer be this
        // request.
        requests_.back().reply = fault.reply->body;
        if (fault.delay.count() > 0) {
            stopWake_.wait_for(lock, fault.delay, [this] { return stopping_; });
        }
        // Copied so that the call below runs without the lock; an observer that queues a message
        // takes the same mutex and would otherwise block itself.
        observer = observer_;
    }
    if (observer) {
        observer(record);
    }
    response.status = fault.reply->status;
    if (!fault.reply->location.empty())
        response.set_header("Location", fault.reply->location);
    // Login alone sets this, also when it refuses the credentials. A fault with a reply of its own
    // skips Login, so no cookie is sent then.
    if (!newSession.empty()) {
        response.set_header("Set-Cookie",
                            std::string(kSessionCookie) + "=" + newSession + "; Path=" + std::string(kBasePath));
    }
    response.set_content(fault.reply->body, fault.reply->contentType.c_str());
}

// Needs mutex_ held. The returned Fault carries normal answers too, and its reply is set on each
// path, which Handle relies on when it dereferences it. Whatever is answered before the fault step
// neither suffers an injected fault nor uses one up.
Fault ChatSim::Decide(const RecordedRequest& record, std::string& newSession)
{
    if (auto update = updates_.AnswerFor(kBasePath, record.path))
        return Fault{update->delay, Reply{update->status, std::move(update->body), std::move(update->contentType)}};
    // The prefix test also protects the substr below, which throws when the start lies beyond the
    // end of a shorter path.
    if (record.path.starts_with(kBasePath)) {
        if (auto sheet = TranscriptStyleSheet(std::string_view(record.path).substr(kBasePath.size())))
            return Fault{{}, Reply{200, std::move(*sheet), "text/xsl; charset=UTF-8"}};
    }
    if (record.path == std::string(kBasePath) + std::string(kTrustedPagePath))
        return Fault{{}, Reply{200, TrustedPage(record, kTrustedPageKey), "text/html; charset=UTF-8"}};
    if (!IsServerPath(record.path)) {
        return Fault{{}, Reply{404}};
    }
    if (std::optional<Reply> page = ManagementPageReply(record, otherOrigin_))
        return Fault{{}, std::move(*page)};
    Fault fault;
    // A fault from InjectNext goes before one set for the command. With a count of 2 and a session
    // given, requests of other sessions leave the count alone and can still take their command's
    // fault.
    if (nextFaultCount_ > 0 && (!nextFault_.session || *nextFault_.session == record.sessionId)) {
        --nextFaultCount_;
        fault = nextFault_;
    } else if (const auto found = commandFaults_.find(record.command); found != commandFaults_.end()) {
        fault = found->second;
    }
    // A fault that has only a delay still carries out the command. One with a reply skips it
    // altogether, so nothing is stored, queued or handed out.
    if (!fault.reply) {
        fault.reply = NormalReply(record, newSession);
    }
    return fault;
}

Reply ChatSim::NormalReply(const RecordedRequest& record, std::string& newSession)
{
    const bool exempt = record.command == kLoginCommand || record.command == kConnectivityTestCommand ||
                        record.command == kServerListCommand;
    // Command 0 is not exempt, so with this check on, a file download needs a live session as
    // well.
    if (unknownSessionReply_ && !exempt && !sessions_.contains(record.sessionId)) {
        return *unknownSessionReply_;
    }
    // Runs ahead of the switch because a download has no "cmd" and would otherwise end in the 400
    // of case 0.
    if (std::optional<Reply> reply = CannedReply(record)) {
        return *reply;
    }
    switch (record.command) {
    case 0:
        return Reply{400};
    case kLoginCommand:
        return Login(record, newSession);
    case kPollCommand:
        return Poll(record);
    case kServerListCommand: {
        std::string urls;
        // Only an unset list falls back to this server's own address; a list set to empty is
        // answered without any "url" element.
        for (const std::string& url : serverList_.value_or(std::vector{BaseUrlLocked()})) {
            urls += "<url>" + EscapeXml(url) + "</url>";
        }
        return XmlReply({DownMessage{0, 0, {}, urls}});
    }
    default: {
        // The order here sets the precedence: one-time IDs, then a result set by the test, then
        // the built-in answers. A result set for 345 therefore also keeps its message from being
        // queued.
        if (std::optional<Reply> reply = OneTimeIdReply(record)) {
            return *reply;
        }
        if (const auto found = commandResults_.find(record.command); found != commandResults_.end()) {
            return Reply{200, found->second};
        }
        if (record.command == kVisitorInfoUrlCommand) {
            QueueVisitorInfoUrlLocked();
            return Reply{200, "1"};
        }
        if (std::optional<std::string> answer = crm_.Answer(record.command, ParseForm(record.body))) {
            return Reply{200, *answer, answer->starts_with('<') ? kXmlContentType : Reply{}.contentType};
        }
        return Reply{200, "1"};
    }
    }
}

// Traced with firstId 100: 325 answers 100; 304 with rid 100 answers 101; the same 304 again gets
// "0" and 101 stays valid; 347 with rid 101 uses it up and returns none, so the usual answer
// follows and the session holds no ID.
std::optional<Reply> ChatSim::OneTimeIdReply(const RecordedRequest& record)
{
    if (!oneTimeIdsChecked_) {
        return std::nullopt;
    }
    if (UsesOneTimeId(record.command)) {
        const auto held = heldOneTimeIds_.find(record.sessionId);
        // Compared as text, so "0100" does not match 100. The check precedes the erase, which is
        // what leaves the held ID usable after a refusal.
        if (held == heldOneTimeIds_.end() || held->second != record.QueryValue("rid")) {
            return Reply{200, kRefused};
        }
        heldOneTimeIds_.erase(held);
    }
    if (HandsOutOneTimeId(record.command)) {
        return Reply{200, IssueOneTimeId(record.sessionId, record.command)};
    }
    return std::nullopt;
}

std::string ChatSim::IssueOneTimeId(const std::string& session, int command)
{
    std::string id = std::to_string(nextOneTimeId_++);
    heldOneTimeIds_[session] = id;
    issuedOneTimeIds_.push_back({session, command, id});
    return id;
}

Reply ChatSim::Login(const RecordedRequest& record, std::string& newSession)
{
    // On port 5000 the third login gets "S5000N3"; the port keeps the IDs of two servers running
    // side by side apart. The session becomes live before any check, so a refused login has one
    // too.
    newSession = "S" + std::to_string(port_) + "N" + std::to_string(++sessionCounter_);
    sessions_.insert(newSession);
    const LoginPolicy& policy = loginPolicy_;
    switch (policy.answer) {
    case LoginAnswer::Refuse:
        return XmlReply({Receipt(0, nullptr, policy, policy.text, BaseUrlLocked())});
    case LoginAnswer::Redirect:
        return XmlReply({Receipt(2, nullptr, policy, policy.text, policy.redirectUrl)});
    case LoginAnswer::Check:
        break;
    }
    // The credentials are read from the query, not from a posted body, and compared exactly. Among
    // duplicate accounts the first one added wins.
    const auto account = std::ranges::find_if(accounts_, [&record](const Account& a) {
        return a.company == record.QueryValue("companyID") && a.operatorId == record.QueryValue("operatorID") &&
               a.password == record.QueryValue("password");
    });
    if (account == accounts_.end()) {
        return XmlReply({Receipt(0, nullptr, policy, kBadCredentialsText, BaseUrlLocked())});
    }
    // An empty ID is not stored: a missing "rid" reads as empty text and would match it.
    if (oneTimeIdsChecked_ && !policy.oneTimeId.empty()) {
        heldOneTimeIds_[newSession] = policy.oneTimeId;
        issuedOneTimeIds_.push_back({newSession, kLoginCommand, policy.oneTimeId});
    }
    return XmlReply({Receipt(1, &*account, policy, policy.text, BaseUrlLocked())});
}

std::int64_t ChatSim::NextMessageTimeLocked() const
{
    // With the clock at 1000 and the last message at 1000 this gives 1001. A client that already
    // polled up to 1000 would miss a second message of that time, as Poll wants a greater one. It
    // also covers a clock that was set back.
    return messages_.empty() ? NowMs() : std::max(NowMs(), messages_.back().tm + 1);
}

// None means either that the request is not about canned data or, for 320 and 349, that the list
// is queued and NormalReply still has to supply the number.
std::optional<Reply> ChatSim::CannedReply(const RecordedRequest& record)
{
    if (record.command == 0) {
        if (record.path != std::string(kBasePath) + std::string(kFileServerPath) ||
            record.QueryValue("act") != kDownloadAct) {
            return std::nullopt;
        }
        if (std::optional<std::string> bytes = canned_.FileBytes(record.QueryValue("fid"))) {
            return Reply{200, *bytes, "application/octet-stream"};
        }
        return Reply{404};
    }
    switch (record.command) {
    case kGetRepliesCommand:
        messages_.push_back(canned_.Replies(NextMessageTimeLocked()));
        break;
    case kGetUrlsCommand:
        messages_.push_back(canned_.Urls(NextMessageTimeLocked()));
        break;
    case kUploadRepliesCommand:
    case kUploadUrlsCommand: {
        // A result set by the test decides, and a refused upload changes nothing.
        if (commandResults_.contains(record.command)) {
            return std::nullopt;
        }
        const std::string content = FormValue(record.body, "msgContent");
        record.command == kUploadRepliesCommand ? canned_.SetReplies(content) : canned_.SetUrls(content);
        return Reply{200, "1"};
    }
    case kUploadFavoritesCommand:
    case kDelFreUFileCommand: {
        if (commandResults_.contains(record.command)) {
            return std::nullopt;
        }
        const std::string content = FormValue(record.body, "msgContent");
        if (record.command == kUploadFavoritesCommand) {
            canned_.SetFavorites(content);
            // Built after the new content is stored, so the queued message holds the list as just
            // uploaded; the files below follow the same order.
            messages_.push_back(canned_.Favorites(NextMessageTimeLocked()));
        } else {
            canned_.KeepFiles(content);
            messages_.push_back(canned_.Files(NextMessageTimeLocked()));
        }
        return Reply{200, "1"};
    }
    case kPushFileCommand: {
        if (record.path != std::string(kBasePath) + std::string(kFileServerPath) ||
            record.QueryValue("isFreUFile") != kFreUFileFlag) {
            return std::nullopt;
        }
        // A refused one-time ID or a result set by the test stores nothing.
        Reply reply{200, "1"};
        // This check uses up the "rid" and issues the next ID, so the reply has to be returned
        // from here. Falling back to NormalReply would check a second time: with rid 101 accepted
        // and 102 issued, 101 would then be refused.
        if (std::optional<Reply> checked = OneTimeIdReply(record)) {
            reply = *checked;
        } else if (const auto found = commandResults_.find(record.command); found != commandResults_.end()) {
            reply.body = found->second;
        }
        // One comparison covers both sources of a refusal, the one-time-ID check and a result of
        // "0" set by the test.
        if (reply.body == kRefused) {
            return reply;
        }
        // The body is the file's raw bytes, so the name has to come from the query. The reply does
        // not contain the new fid.
        canned_.AddUploadedFile(record.QueryValue("fna"), record.body);
        messages_.push_back(canned_.Files(NextMessageTimeLocked()));
        return reply;
    }
    default:
        break;
    }
    return std::nullopt;
}

// The address and key of the trusted-user page, in the next poll.
void ChatSim::QueueVisitorInfoUrlLocked()
{
    // Address and key are built from the same constants that Decide uses to recognise and render
    // the page, so the two places must change together.
    messages_.push_back(DownMessage{kVisitorInfoUrlType, NextMessageTimeLocked(),
                                    {{"url", BaseUrlLocked() + std::string(kTrustedPagePath)},
                                     {"key", std::string(kTrustedPageKey)}}});
}

// Polling removes nothing: the same "lastMsgTime" brings the same messages again until
// ClearMessages. With messages at 10, 20 and 20, a value of 10 returns the last two and 20 returns
// none.
Reply ChatSim::Poll(const RecordedRequest& record) const
{
    const std::int64_t after = ToInteger(record.QueryValue("lastMsgTime")).value_or(kAllMessages);
    std::vector<DownMessage> due;
    for (const DownMessage& message : messages_) {
        if (after == kAllMessages || message.tm > after) {
            due.push_back(message);
        }
    }
    return XmlReply(due);
}

} // namespace Kelmaride::ChatSim
