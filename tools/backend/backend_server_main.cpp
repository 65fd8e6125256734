// Runs the whole local backend (matches, ranked queue with the house opponent, replays, standings,
// seasons, account data, support, preferences) on 127.0.0.1 for trying the game by hand, until
// standard input closes.
// Usage: velmo_backend_server [port]   (default 5188, the development builds' default origin)
// Nothing is really mailed: each sign-in code is printed as "mail to <address>: sign-in code <code>".
// Typing "expire" makes every access token issued so far stop working; "code <address>" prints the
// last sign-in code of that address again. "fault <huge|trickle|cut> <METHOD> <path>" makes the next
// answer to that request a 300 MB reply, one trickling at a byte a second, or one cut short.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <sstream>
#include <string>

#include "backend/local_backend.h"

int main(int argc, char** argv) {
    const long port = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 5188;
    if (port < 0 || port > 65535) {
        std::cerr << "port out of range\n";
        return 2;
    }
    velmo::backend::LocalBackend backend;
    backend.Server().Exclusive([&] {
        backend.Server().Auth().OnMailed([](const velmo::backend::EmailChallenge& challenge) {
            // The address is the client's text: no control character reaches the log.
            std::string address = challenge.email;
            std::replace_if(
                address.begin(), address.end(), [](unsigned char c) { return std::iscntrl(c) != 0; }, '?');
            std::cout << "mail to " << address << ": sign-in code " << challenge.code << std::endl;
        });
    });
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
        if (line.rfind("fault ", 0) == 0) {
            std::istringstream words(line.substr(6));
            std::string kind, method, path;
            words >> kind >> method >> path;
            velmo::backend::ScriptedReply reply{.passThrough = true};
            if (kind == "huge") reply.fillerBodyBytes = 300ull << 20;
            if (kind == "trickle") reply.trickleBytesPerSecond = 1;
            if (kind == "cut") reply.cutBodyAfterBytes = 1;
            const bool known = kind == "huge" || kind == "trickle" || kind == "cut";
            if (known && !method.empty() && path.rfind("/", 0) == 0) {
                backend.Server().Script(method, path, reply);
                std::cout << "next " << method << " " << path << ": " << kind << std::endl;
            } else {
                std::cout << "fault <huge|trickle|cut> <METHOD> <path>" << std::endl;
            }
        }
    }
    backend.Stop();
    return 0;
}
