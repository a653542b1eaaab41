#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

// The reference of the link benchmarks: the plainest exchange the link's packets could be.
inline sockaddr_in socketAddress(const char* host, quint16 port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, host, &address.sin_addr);
    return address;
}

// Two plain UDP sockets: a responder thread answering each datagram with replySize bytes (one
// byte 0x02, an acknowledgement, unless told otherwise: 261 stands for a data reply).
class RawUdpPair
{
public:
    RawUdpPair(const char* host, quint16 port, int replySize = 1) : FServerAddress(socketAddress(host, port)), FReplySize(replySize)
    {
        FServer = socket(AF_INET, SOCK_DGRAM, 0);
        FClient = socket(AF_INET, SOCK_DGRAM, 0);
        FReady = bind(FServer, reinterpret_cast<const sockaddr*>(&FServerAddress), sizeof FServerAddress) == 0;
        timeval responderTimeout { 0, 50000 };
        setsockopt(FServer, SOL_SOCKET, SO_RCVTIMEO, &responderTimeout, sizeof responderTimeout);
        timeval clientTimeout { 2, 0 };
        setsockopt(FClient, SOL_SOCKET, SO_RCVTIMEO, &clientTimeout, sizeof clientTimeout);
        FResponder = std::thread([this] {
            char buffer[512];
            while (!FDone) {
                sockaddr_in peer {};
                socklen_t length = sizeof peer;
                if (recvfrom(FServer, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&peer), &length) < 0)
                    continue;
                char reply[512] = { 0x02 };
                sendto(FServer, reply, static_cast<size_t>(FReplySize), 0, reinterpret_cast<const sockaddr*>(&peer), length);
            }
        });
    }
    ~RawUdpPair()
    {
        FDone = true;
        FResponder.join();
        close(FServer);
        close(FClient);
    }
    bool ready() const { return FReady; }

    // Seconds for count round trips, or a negative value when a reply did not come.
    double round(int count)
    {
        char request[261] = {};
        char reply[512];
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < count; ++i) {
            sendto(FClient, request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&FServerAddress), sizeof FServerAddress);
            if (recv(FClient, reply, sizeof reply, 0) <= 0)
                return -1;
        }
        return timer.nsecsElapsed() / 1e9;
    }

private:
    sockaddr_in FServerAddress;
    int FReplySize;
    int FServer = -1;
    int FClient = -1;
    bool FReady = false;
    std::atomic<bool> FDone { false };
    std::thread FResponder;
};
