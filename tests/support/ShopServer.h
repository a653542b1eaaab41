#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <thread>

// A shop server for the TCP/IP exchange, on 127.0.0.1 in a thread of its own, serving one
// connection. After the program's PLU request it sends its PLU records and the end of the PLU
// data, then answers every sale record with one message until the program ends the exchange.
// It frames and parses messages on its own ("%4d%4d%s"), independently of the program's code.
//
// Hostile behaviours, for the faults a real server or the network may cause:
// - Merged: every message of the PLU phase goes out in one write;
// - Split: each message goes out in two writes, cut inside its header;
// - Silent: the server accepts the connection and never answers;
// - answerSales: after that many answers to sale records the server drops the connection.
class ShopServer
{
public:
    enum class Mode { Normal, Merged, Split, Silent };

    struct Message {
        int code = 0;
        QByteArray text;
    };

    static QByteArray frame(int code, const QByteArray& text)
    {
        return QByteArray::number(text.size() + 8).rightJustified(4, ' ') + QByteArray::number(code).rightJustified(4, ' ') + text;
    }

    explicit ShopServer(QList<QByteArray> pluTexts, Mode mode = Mode::Normal, int answerSales = -1)
        : FPluTexts(std::move(pluTexts)), FMode(mode), FAnswerSales(answerSales)
    {
        // The port is chosen by the system; the thread listens on it at once.
        FThread = std::thread([this] { serve(); });
        while (FPort.load() == 0)
            QThread::msleep(1);
    }

    ~ShopServer()
    {
        FQuit = true;
        FThread.join();
    }

    quint16 port() const { return static_cast<quint16>(FPort.load()); }

    // What the program sent, in order.
    QList<Message> received() const
    {
        QMutexLocker lock(&FMutex);
        return FReceived;
    }
    QList<Message> received(int code) const
    {
        QList<Message> out;
        for (const Message& m : received()) {
            if (m.code == code)
                out.append(m);
        }
        return out;
    }
    // True once the program ended the exchange (220) or closed the connection.
    bool finished() const { return FFinished.load(); }

private:
    void serve()
    {
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost, 0)) {
            FPort = -1;
            return;
        }
        FPort = server.serverPort();
        while (!FQuit && !server.hasPendingConnections())
            server.waitForNewConnection(20);
        if (FQuit)
            return;
        QTcpSocket* socket = server.nextPendingConnection();
        QByteArray buffer;
        bool plusSent = false;
        int salesAnswered = 0;
        while (!FQuit && socket->state() == QAbstractSocket::ConnectedState) {
            socket->waitForReadyRead(20);
            buffer += socket->readAll();
            while (buffer.size() >= 8) {
                const int length = buffer.left(4).trimmed().toInt();
                if (length < 8 || buffer.size() < length)
                    break;
                const Message message { buffer.mid(4, 4).trimmed().toInt(), buffer.mid(8, length - 8) };
                buffer.remove(0, length);
                {
                    QMutexLocker lock(&FMutex);
                    FReceived.append(message);
                }
                if (FMode == Mode::Silent)
                    continue;
                if (message.code == 201 && !plusSent) {
                    sendPlus(*socket);
                    plusSent = true;
                } else if (message.code == 210) {
                    if (FAnswerSales >= 0 && salesAnswered == FAnswerSales) {
                        socket->abort();
                        break;
                    }
                    ++salesAnswered;
                    write(*socket, frame(211, "OK"));
                } else if (message.code == 220) {
                    FFinished = true;
                }
            }
        }
        FFinished = true;
        delete socket;
    }

    void sendPlus(QTcpSocket& socket)
    {
        QList<QByteArray> messages;
        for (const QByteArray& text : FPluTexts)
            messages.append(frame(110, text));
        messages.append(frame(120, {}));
        if (FMode == Mode::Merged) {
            write(socket, messages.join());
            return;
        }
        for (const QByteArray& message : messages) {
            if (FMode == Mode::Split) {
                write(socket, message.left(3));
                QThread::msleep(30);
                write(socket, message.mid(3));
            } else {
                write(socket, message);
            }
        }
    }

    static void write(QTcpSocket& socket, const QByteArray& bytes)
    {
        socket.write(bytes);
        socket.flush();
        socket.waitForBytesWritten(1000);
    }

    QList<QByteArray> FPluTexts;
    Mode FMode;
    int FAnswerSales;
    std::atomic<int> FPort { 0 };
    std::atomic<bool> FQuit { false };
    std::atomic<bool> FFinished { false };
    mutable QMutex FMutex;
    QList<Message> FReceived;
    std::thread FThread;
};
