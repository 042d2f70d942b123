// The account server for a sign-in that never goes out. Listens on 127.0.0.1 and writes its port
// to PORT_FILE, then:
//   connections  answers the first ANSWERED requests (an e-mailed code sent) and then lets no
//                connection through: its queue of connections is full, so the kernel drops every
//                handshake and the app's connect neither completes nor fails;
//   answers      takes every connection and never reads or says anything on it, so a TLS handshake
//                with it waits for good.
// Runs until it is ended by a signal.
// Usage: unanswering_server connections|answers PORT_FILE [ANSWERED]

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in loopback(unsigned short port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// Reads a request's head and as much body as it announces, then answers that the code was sent.
void answerOne(int listener)
{
    const int connection = accept(listener, nullptr, nullptr);
    if (connection < 0)
        return;
    std::string received;
    char buffer[4096];
    for (;;) {
        const std::size_t headEnd = received.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            const std::size_t lengthAt = received.find("Content-Length: ");
            const std::size_t length =
                lengthAt == std::string::npos ? 0 : std::strtoul(received.c_str() + lengthAt + 16, nullptr, 10);
            if (received.size() >= headEnd + 4 + length)
                break;
        }
        const ssize_t read = recv(connection, buffer, sizeof buffer, 0);
        if (read <= 0)
            break;
        received.append(buffer, static_cast<std::size_t>(read));
    }
    const std::string body = R"({"data":true,"status":200,"message":"ok"})";
    const std::string answer =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
    if (send(connection, answer.data(), answer.size(), MSG_NOSIGNAL) < 0)
        std::perror("unanswering_server: send");
    close(connection);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3 || (std::strcmp(argv[1], "connections") != 0 && std::strcmp(argv[1], "answers") != 0)) {
        std::fprintf(stderr, "usage: %s connections|answers PORT_FILE [ANSWERED]\n", argv[0]);
        return 2;
    }
    const bool holdsConnections = std::strcmp(argv[1], "connections") == 0;
    const int answered = argc > 3 ? std::atoi(argv[3]) : 0;

    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    // A queue of no length still takes one connection: the one of its own that fills it below.
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener, holdsConnections ? 0 : 8) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("unanswering_server: listen");
        return 1;
    }
    FILE* portFile = std::fopen(argv[2], "w");
    if (!portFile || std::fprintf(portFile, "%u\n", ntohs(address.sin_port)) < 0 || std::fclose(portFile) != 0) {
        std::perror("unanswering_server: port file");
        return 1;
    }

    if (holdsConnections) {
        for (int i = 0; i < answered; ++i)
            answerOne(listener);
        const int filler = socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in self = loopback(ntohs(address.sin_port));
        if (filler < 0 || connect(filler, reinterpret_cast<const sockaddr*>(&self), sizeof self) != 0) {
            std::perror("unanswering_server: filling the queue");
            return 1;
        }
    }
    for (;;)
        pause();
}
