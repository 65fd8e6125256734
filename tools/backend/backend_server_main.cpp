// Runs the test backend until standard input closes, printing its origin.
#include <iostream>
#include <string>

#include "backend/test_backend.h"

int main() {
    velmo::backend::TestBackend backend;
    backend.Start();
    std::cout << backend.Origin() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "expire") backend.ExpireAccessTokens();
    }
    backend.Stop();
    return 0;
}
