#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

// A web server on the event loop of the test. It answers every request with the page, or, with
// stall set, with the page's first part only and then nothing: the page stays loading until the
// connection goes.
class PageServer
{
public:
    explicit PageServer(QByteArray page, bool stall = false, const QHostAddress& address = QHostAddress::LocalHost)
        : page_(std::move(page)), stall_(stall)
    {
        listening_ = server_.listen(address);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { Accept(); });
    }
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    bool Listening() const { return listening_; }
    std::string Origin() const
    {
        return "http://" + server_.serverAddress().toString().toStdString() + ':' +
               std::to_string(server_.serverPort());
    }
    std::string Url(const std::string& path) const { return Origin() + path; }
    // The request lines, in the order they came.
    const std::vector<std::string>& Requests() const { return requests_; }

private:
    void Accept()
    {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Answer(*socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                pending_.erase(socket);
                socket->deleteLater();
            });
        }
    }

    void Answer(QTcpSocket& socket)
    {
        QByteArray& request = pending_[&socket];
        request += socket.readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        requests_.push_back(request.left(request.indexOf("\r\n")).toStdString());
        pending_.erase(&socket);
        QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n";
        if (stall_) {
            // A length the body never reaches, so the page is never complete.
            answer += "Content-Length: " + QByteArray::number(page_.size() + 100000) + "\r\n\r\n" + page_;
            socket.write(answer);
            return;
        }
        answer += "Content-Length: " + QByteArray::number(page_.size()) + "\r\nConnection: close\r\n\r\n" + page_;
        socket.write(answer);
        socket.disconnectFromHost();
    }

    QTcpServer server_;
    QByteArray page_;
    bool stall_;
    bool listening_ = false;
    std::vector<std::string> requests_;
    std::map<QTcpSocket*, QByteArray> pending_;
};
