// Runs the whole local backend (matches, ranked queue with the house opponent, replays, standings,
// seasons, account data, support, preferences) on 127.0.0.1 for trying the game by hand, until
// standard input closes.
// Usage: velmo_backend_server [port]   (default 5188, the development builds' default origin)
// Typing "expire" makes every access token issued so far stop working; "code <address>" prints the
// last sign-in code mailed to that address (nothing is really mailed).
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "backend/local_backend.h"

int main(int argc, char** argv) {
    const long port = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 5188;
    if (port < 0 || port > 65535) {
        std::cerr << "port out of range\n";
        return 2;
    }
    velmo::backend::LocalBackend backend;
    try {
        backend.Start(static_cast<std::uint16_t>(port));
    } catch (const std::exception& error) {
        std::cerr << "cannot serve: " << error.what() << "\n";
        return 1;
    }
    std::cout << backend.Origin() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "expire") backend.Server().ExpireAccessTokens();
        if (line.rfind("code ", 0) == 0)
            std::cout << backend.Server().MailedCode(line.substr(5)).value_or("no code") << std::endl;
    }
    backend.Stop();
    return 0;
}
