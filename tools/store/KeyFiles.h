#pragma once

#include <string>

namespace velm::store
{
/** The store's key files in `home`: ca.pem, server.pem, server.key and update.key. Any that
    is missing is made with make-keys.sh (OpenSSL). False when they are still missing.
*/
bool ensureKeys (const std::string& home);
} // namespace velm::store
