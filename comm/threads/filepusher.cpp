/*
 * Uploads each file on its own worker thread with two requests: a GET that fetches a one-time ID,
 * then a POST that streams the file. Push creates and starts a Worker, whose last step is to hand
 * the command and the result to the done handler. Workers reach the handlers through a reference
 * to their FilePusher, so its destructor joins them before those members go. Terminating a worker
 * aborts either request, and the push then ends as failed.
 */
#include "comm/threads/filepusher.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

#include "app/appconfig.h"
#include "app/quorlexbuilder.h"
#include "comm/http/curltransfer.h"
#include "comm/http/fastserverdetector.h"
#include "comm/http/httprequestfactory.h"
#include "comm/http/logmask.h"
#include "comm/http/requestabortslot.h"
#include "comm/http/requestsetup.h"
#include "comm/http/sessionsource.h"
#include "comm/up/lmupcommand.h"
#include "comm/up/pushfile.h"
#include "platform/thread.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr char kModule[] = "FilePusher::Execute";
constexpr char kSendModule[] = "send picture";
constexpr char kSuccessReply[] = "1";
constexpr long kStatusOk = 200;
constexpr std::int32_t kFreUFile = 1;

Loger& Log()
{
    return QuorlexBuilder::GetInstance().GetLoger();
}

} // namespace

class FilePusher::Worker : public Platform::Thread
{
public:
    Worker(const FilePusher& owner, std::unique_ptr<PushFile> command)
        : Platform::Thread(true), owner_(owner), command_(std::move(command))
    {
    }
    ~Worker() override
    {
        // Joined here, while command_, upload_ and the slot still exist; the base destructor runs
        // only after they are destroyed.
        Terminate();
        WaitFor();
    }

protected:
    void Execute() override
    {
        // Stays false when PushCommand throws, so an exception is reported like any other failure.
        bool ok = false;
        try {
            ok = PushCommand();
        } catch (const std::exception& e) {
            Log().Debug(kModule, e.what());
        }
        // Placed after the try so that success, failure and exception all pass through this one
        // call. command_ is empty from here on.
        owner_.done_(std::move(command_), ok);
    }

    // Any thread: the request in flight fails at once, and so does every later one of this push.
    void OnTerminate() override
    {
        // Both are aborted because the caller cannot know which of the two requests the push has
        // reached.
        idRequestSlot_.Abort();
        upload_.Abort();
    }

private:
    bool PushCommand()
    {
        std::unique_ptr<Net::HttpRequest> request = Net::HttpRequestFactory::CreateHttpRequest();
        // Declared after request and so destroyed before it: the slot lets go of the request
        // before it is deleted.
        const Net::RequestAbortSlot::Hold reachable(idRequestSlot_, *request);

        Net::ApplyProxyAndSession(*request);
        const std::string serverUrl = TFastServerDetector::GetInstance().GetFastUrl();
        // Only the upload's target depends on isFreUFile: 1 selects the file server, any other
        // value the OperatorServer path. The ID is requested from serverUrl in both cases. Either
        // base ends in "?", ready for the command's query.
        const std::string uploadBase =
            command_->isFreUFile == kFreUFile ? owner_.fileServerUrl_() + "?" : serverUrl + "/OperatorServer?";
        const std::string idUrl = Net::WithTickStamp(serverUrl + GetRandomID().ToUrl());
        Log().Debug(kSendModule, "begin send  " + idUrl);
        std::string reply;
        if (!request->Get(idUrl, reply))
            return false;
        // Only a number can stand in the upload's query; "0" is the server's refusal.
        const std::optional<std::int64_t> id = Net::ReplyNumber(reply);
        // A reply of "57" goes on to the upload, while "0" or "abc" ends the push before a byte of
        // the file is sent.
        if (!id || *id == 0) {
            Log().Debug(kModule, "no one-time ID in the reply: " + reply);
            return false;
        }
        // Stored before ToUrl builds the upload's query from the command.
        command_->rid = reply;
        Net::ClearHeldOneTimeID();
        return Upload(Net::WithTickStamp(uploadBase + command_->ToUrl()));
    }

    bool Upload(const std::string& url)
    {
        if (!command_->file)
            throw std::runtime_error("the file to push is no longer open");
        // The error state is cleared first because seekg does nothing on a stream in a failed
        // state, such as one already read past its end. The upload then starts at byte 0.
        command_->file->clear();
        command_->file->seekg(0);
        Net::CurlRequest upload;
        upload.url = Net::HttpsSwitched(url);
        upload.method = "POST";
        // A borrowed pointer: command_ keeps the stream open until Perform has returned.
        upload.upload = command_->file.get();
        upload.uploadSize = command_->fsz;
        const AppConfig::ProxyConfig& proxy = AppConfig::GetProxyConfig();
        upload.proxy = Net::ProxyByType(proxy.GetServer(), proxy.GetPort(), proxy.GetUser(), proxy.GetPassword());
        upload.connectTimeoutMs = kUploadConnectTimeoutMs;
        upload.idleTimeoutMs = kUploadIdleTimeoutMs;
        // Raw bytes, not a form: the server must not parse the file as fields.
        upload.headers = {"Cookie: JSESSIONID=" + Net::CurrentSessionID(), "Accept: text/html, */*",
                          "User-Agent: Kelmaride.Quorlex.Operator", "Content-Type: application/octet-stream",
                          "Expect:"};
        Log().Debug(kSendModule, "sending  " + Net::MaskPasswords(url));
        const Net::CurlResponse response = upload_.Perform(upload);
        Log().Debug(kSendModule, "send complete");
        // Both conditions must hold and the body is compared exactly: status 200 with "0" or "1\n"
        // is a failure.
        return response.status == kStatusOk && response.body == kSuccessReply;
    }

    const FilePusher& owner_;
    std::unique_ptr<PushFile> command_;
    Net::CurlTransfer upload_;
    Net::RequestAbortSlot idRequestSlot_; // the ID request while it lives
};

FilePusher::FilePusher(DoneHandler done, FileServerUrlSource fileServerUrl)
    : done_(std::move(done)), fileServerUrl_(std::move(fileServerUrl))
{
}

FilePusher::~FilePusher()
{
    // Taken out under the lock but joined without it, since a done handler waiting in Push for the
    // mutex could otherwise never finish.
    std::vector<std::unique_ptr<Worker>> workers;
    {
        std::lock_guard lock(workersMutex_);
        workers.swap(workers_);
    }
    // All told first, so that the joins overlap instead of adding up.
    for (const std::unique_ptr<Worker>& worker : workers)
        worker->Terminate();
    // Destroying a worker joins it, so each command has been handed back when this returns.
    workers.clear();
}

void FilePusher::Push(std::unique_ptr<PushFile> command)
{
    std::lock_guard lock(workersMutex_);
    // Finished workers are swept only here, and joining them does not hold up the caller. With
    // three finished and one running, the list shrinks to one and then grows to two.
    std::erase_if(workers_, [](const std::unique_ptr<Worker>& worker) { return worker->Finished(); });
    workers_.push_back(std::make_unique<Worker>(*this, std::move(command)));
    // Resumed only once it is in the list, where the destructor can find it.
    workers_.back()->Resume();
}

} // namespace Kelmaride::Quorlex
