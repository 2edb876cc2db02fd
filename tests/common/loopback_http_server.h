#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests of the online services: it answers each request from a table
// of hand-written replies (404 for anything else), logs every request's path, query and headers, and can stall
// or stream a body that never ends.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>

namespace tesk::testing {

struct HttpRequest {
    QByteArray method;
    // As sent, still percent-encoded.
    QByteArray path;
    QByteArray query;
    // Header names in lower case.
    QHash<QByteArray, QByteArray> headers;
};

struct HttpReply {
    enum class Kind {
        Body,     // status, headers and body, then the connection closes
        Stall,    // nothing at all is sent back
        Endless,  // 200 without a length, then data until the client goes away
    };
    Kind kind = Kind::Body;
    int status = 200;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    // Without it the body ends with the connection.
    bool announceLength = true;

    static HttpReply json(QByteArray body)
    {
        HttpReply reply;
        reply.body = std::move(body);
        reply.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
        return reply;
    }
    static HttpReply notFound()
    {
        HttpReply reply;
        reply.status = 404;
        reply.body = "Not Found";
        return reply;
    }
    static HttpReply stall()
    {
        HttpReply reply;
        reply.kind = Kind::Stall;
        return reply;
    }
    static HttpReply endless()
    {
        HttpReply reply;
        reply.kind = Kind::Endless;
        return reply;
    }
    static HttpReply redirect(const QByteArray& location)
    {
        HttpReply reply;
        reply.status = 302;
        reply.headers.append(std::pair<QByteArray, QByteArray>("Location", location));
        return reply;
    }
};

class LoopbackHttpServer {
public:
    LoopbackHttpServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                serve(socket);
        });
    }

    bool listening() const { return server_.isListening(); }

    // "http://127.0.0.1:<port>" followed by path.
    QUrl url(const QString& path = QString()) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }

    // Answers requests for exactly this path (without query) with the reply.
    void route(const QByteArray& path, HttpReply reply) { routes_.insert(path, std::move(reply)); }

    // Called with every request before the table is asked, e.g. to press a button while a request is served.
    std::function<void(const HttpRequest&)> onRequest;

    QList<HttpRequest> requests;
    // Data bytes handed to endless connections, and whether the client has closed the last one.
    qint64 endlessBytesSent = 0;
    bool endlessClosed = false;

private:
    static constexpr qint64 endlessChunk = 65536;
    // A client that never stops reading is cut off here, so a broken test cannot fill the disk or memory.
    static constexpr qint64 endlessLimit = qint64(1) << 31;

    void serve(QTcpSocket* socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const HttpRequest request = parse(buffer->left(end));
            buffer->remove(0, end + 4);
            requests.append(request);
            if (onRequest)
                onRequest(request);
            const auto found = routes_.constFind(request.path);
            answer(socket, found == routes_.constEnd() ? HttpReply::notFound() : *found);
        });
    }

    static HttpRequest parse(const QByteArray& head)
    {
        HttpRequest request;
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        const QByteArray target = first.value(1);
        const qsizetype mark = target.indexOf('?');
        request.path = mark < 0 ? target : target.left(mark);
        request.query = mark < 0 ? QByteArray() : target.mid(mark + 1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        return request;
    }

    void answer(QTcpSocket* socket, const HttpReply& reply)
    {
        if (reply.kind == HttpReply::Kind::Stall)
            return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Reply\r\nConnection: close\r\n";
        for (const auto& [name, value] : reply.headers)
            head += name + ": " + value + "\r\n";
        if (reply.kind == HttpReply::Kind::Endless) {
            socket->write(head + "Content-Type: application/json\r\n\r\n");
            endlessClosed = false;
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this] { endlessClosed = true; });
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] {
                if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesToWrite() > 4 * endlessChunk)
                    return;
                if (endlessBytesSent >= endlessLimit) {
                    socket->disconnectFromHost();
                    return;
                }
                socket->write(QByteArray(endlessChunk, ' '));
                endlessBytesSent += endlessChunk;
            });
            socket->write("[");
            return;
        }
        if (reply.announceLength)
            head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        socket->write(head + "\r\n" + reply.body);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QByteArray, HttpReply> routes_;
};

}
