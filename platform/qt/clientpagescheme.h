#pragma once

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <QByteArray>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include "platform/browserport.h"

namespace Kelmaride::Platform {

// The client's page scheme (kClientPageScheme): each page has an origin of its own, so a style sheet it
// names under that origin is taken by the engine, which refuses a remote one to a "file://" page. Its
// pages read no local file. Registered by PrepareBrowserEngine, before the QApplication exists.
void RegisterClientPageScheme();

// One fetch of a resource a served page names, run on a worker thread.
class ClientPageFetch
{
public:
    virtual ~ClientPageFetch() = default;
    // The resource's bytes at the path (with its query), or nothing when it may not or could not be had.
    virtual std::optional<QByteArray> Run(const std::string& path) = 0;
    // Any thread, while Run may be in progress: Run returns soon after, with nothing.
    virtual void Abort() = 0;
};

// Serves the client pages of one host under kClientPageScheme to the views of the client-pages
// profile: the published page from memory, anything else the page asks for from a fetch on a worker
// thread, answered on the UI thread unless the view has given up the request meanwhile.
class ClientPageServer : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT

public:
    using FetchFactory = std::function<std::unique_ptr<ClientPageFetch>()>;

    // Installs itself on the client-pages profile for the host.
    ClientPageServer(std::string host, FetchFactory fetchFactory);
    // Aborts the fetches in progress and joins their workers.
    ~ClientPageServer() override;
    ClientPageServer(const ClientPageServer&) = delete;
    ClientPageServer& operator=(const ClientPageServer&) = delete;

    // The page at the path ("/name.xml"), from now on; returns its URL.
    QUrl Publish(const std::string& path, QByteArray bytes, QByteArray mimeType);
    // "quorlex-page://host", for the links of a page to its own resources.
    std::string Origin() const;

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private slots:
    // Answers the requests whose fetch has ended.
    void OnFetched();

private:
    struct Worker;

    std::string host_;
    FetchFactory fetchFactory_;
    std::string pagePath_;
    QByteArray pageBytes_;
    QByteArray pageMimeType_;
    std::list<Worker> workers_;
    // Guards each worker's outcome, which its thread writes and the UI thread reads.
    std::mutex outcomeMutex_;
};

} // namespace Kelmaride::Platform
