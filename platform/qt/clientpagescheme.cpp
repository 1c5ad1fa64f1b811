#include "platform/qt/clientpagescheme.h"

#include <map>
#include <utility>

#include <QBuffer>
#include <QMetaObject>
#include <QPointer>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace Kelmaride::Platform {

namespace {

QByteArray SchemeName()
{
    return QByteArray(kClientPageScheme);
}

// The profile takes one handler per scheme, so several page servers (the history pane's, a search
// dialog's) share this one, which hands each request to the server of its host. Owned by the profile.
class ClientPageRouter : public QWebEngineUrlSchemeHandler
{
public:
    static ClientPageRouter& Instance()
    {
        static ClientPageRouter* router = [] {
            QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
            auto* made = new ClientPageRouter(profile);
            profile->installUrlSchemeHandler(SchemeName(), made);
            return made;
        }();
        return *router;
    }

    void Add(const std::string& host, ClientPageServer* server) { servers_[host] = server; }
    void Remove(const std::string& host, const ClientPageServer* server)
    {
        if (const auto found = servers_.find(host); found != servers_.end() && found->second == server)
            servers_.erase(found);
    }

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        const auto found = servers_.find(job->requestUrl().host().toStdString());
        if (found == servers_.end()) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        found->second->requestStarted(job);
    }

private:
    explicit ClientPageRouter(QObject* parent) : QWebEngineUrlSchemeHandler(parent) {}

    std::map<std::string, ClientPageServer*> servers_;
};

} // namespace

void RegisterClientPageScheme()
{
    if (QWebEngineUrlScheme::schemeByName(SchemeName()).name() == SchemeName())
        return;
    QWebEngineUrlScheme scheme(SchemeName());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Its pages show what the server and visitors wrote: they may not read the files of this machine.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

struct ClientPageServer::Worker
{
    std::unique_ptr<ClientPageFetch> fetch;
    QPointer<QWebEngineUrlRequestJob> job;
    std::thread thread;
    // Written by the worker's thread under outcomeMutex_.
    bool done = false;
    std::optional<QByteArray> bytes;
};

ClientPageServer::ClientPageServer(std::string host, FetchFactory fetchFactory)
    : host_(std::move(host)), fetchFactory_(std::move(fetchFactory))
{
    ClientPageRouter::Instance().Add(host_, this);
}

ClientPageServer::~ClientPageServer()
{
    ClientPageRouter::Instance().Remove(host_, this);
    for (Worker& worker : workers_)
        worker.fetch->Abort();
    for (Worker& worker : workers_)
        worker.thread.join();
}

std::string ClientPageServer::Origin() const
{
    return std::string(kClientPageScheme) + "://" + host_;
}

QUrl ClientPageServer::Publish(const std::string& path, QByteArray bytes, QByteArray mimeType)
{
    pagePath_ = path;
    pageBytes_ = std::move(bytes);
    pageMimeType_ = std::move(mimeType);
    return QUrl(QString::fromStdString(Origin() + path));
}

namespace {

void Reply(QWebEngineUrlRequestJob& job, const QByteArray& mimeType, const QByteArray& bytes)
{
    // The job owns the buffer and ends with it.
    auto* buffer = new QBuffer(&job);
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    job.reply(mimeType, buffer);
}

QByteArray MimeTypeOf(const std::string& path)
{
    const bool sheet = path.size() >= 4 && path.compare(path.size() - 4, 4, ".xsl") == 0;
    return sheet ? QByteArrayLiteral("text/xsl") : QByteArrayLiteral("application/octet-stream");
}

} // namespace

void ClientPageServer::requestStarted(QWebEngineUrlRequestJob* job)
{
    const QUrl url = job->requestUrl();
    if (job->requestMethod() != "GET" || url.host().toStdString() != host_) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const std::string path = url.path(QUrl::FullyEncoded).toStdString();
    if (path == pagePath_ && !pageBytes_.isNull()) {
        Reply(*job, pageMimeType_, pageBytes_);
        return;
    }
    std::unique_ptr<ClientPageFetch> fetch = fetchFactory_ ? fetchFactory_() : nullptr;
    if (!fetch) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const std::string target = url.hasQuery() ? path + '?' + url.query(QUrl::FullyEncoded).toStdString() : path;
    Worker& worker = workers_.emplace_back();
    worker.fetch = std::move(fetch);
    worker.job = job;
    Worker* const key = &worker;
    ClientPageFetch* const running = worker.fetch.get();
    worker.thread = std::thread([this, key, running, target] {
        std::optional<QByteArray> bytes = running->Run(target);
        {
            const std::lock_guard lock(outcomeMutex_);
            key->bytes = std::move(bytes);
            key->done = true;
        }
        // Only a wake-up: the outcome travels under the lock. Dropped unanswered should the server be
        // gone first: its end joins this thread.
        QMetaObject::invokeMethod(this, "OnFetched", Qt::QueuedConnection);
    });
}

void ClientPageServer::OnFetched()
{
    for (auto it = workers_.begin(); it != workers_.end();) {
        std::optional<QByteArray> bytes;
        {
            const std::lock_guard lock(outcomeMutex_);
            if (!it->done) {
                ++it;
                continue;
            }
            bytes = std::move(it->bytes);
        }
        // The worker has nothing left to do but return.
        it->thread.join();
        // A request the view cancelled has taken its job with it.
        if (QWebEngineUrlRequestJob* job = it->job.data()) {
            if (bytes)
                Reply(*job, MimeTypeOf(job->requestUrl().path().toStdString()), *bytes);
            else
                job->fail(QWebEngineUrlRequestJob::RequestFailed);
        }
        it = workers_.erase(it);
    }
}

} // namespace Kelmaride::Platform
