// Passwords of the score service's accounts: crypt(3) yescrypt hashes made
// and checked with a state of the caller's own, so that several threads hash
// at once. Clear texts are wiped from memory as soon as they are used.
#pragma once

#include <memory>
#include <string>

// A yescrypt hash of password with a fresh salt; "" on failure.
std::string HashPassword(const std::string& password);
// Whether password matches hash (compared in constant time).
bool CheckPassword(const std::string& password, const std::string& hash);
bool SameSecret(const std::string& a, const std::string& b);
void Wipe(std::string& s);

// A clear text shared by the steps of one login, wiped when the last goes.
struct Secret {
    std::string text;
    ~Secret() { Wipe(text); }
};
using SharedSecret = std::shared_ptr<Secret>;
