/*
 * Makes and checks password hashes through libcrypt's reentrant calls, each with a crypt_data of
 * its own on the heap that is wiped before it is freed. A crypt that fails gives null or a string
 * starting with '*', which ends as "" in HashPassword and as false in CheckPassword.
 */
#include "vtxscores/password.h"

#include <crypt.h>
#include <string.h>

bool SameSecret(const std::string& a, const std::string& b) {
    // The length counts as a difference of its own, since the loop ends at the shorter string.
    unsigned diff = a.size() != b.size();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

void Wipe(std::string& s) {
    if (!s.empty())
        explicit_bzero(&s[0], s.size());
    s.clear();
}

std::string HashPassword(const std::string& password) {
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn("$y$", 0, nullptr, 0, setting, sizeof setting))
        return "";
    auto data = std::make_unique<struct crypt_data>();
    const char* h = crypt_rn(password.c_str(), setting, data.get(), sizeof(struct crypt_data));
    std::string out = h && h[0] != '*' ? h : "";
    explicit_bzero(data.get(), sizeof(struct crypt_data));
    return out;
}

bool CheckPassword(const std::string& password, const std::string& hash) {
    auto data = std::make_unique<struct crypt_data>();
    const char* h = crypt_rn(password.c_str(), hash.c_str(), data.get(), sizeof(struct crypt_data));
    bool ok = h && h[0] != '*' && SameSecret(h, hash);
    explicit_bzero(data.get(), sizeof(struct crypt_data));
    return ok;
}
