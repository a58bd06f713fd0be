#pragma once

#include <httplib.h>

#include <string>

namespace velm::store
{
/** Ready-made answers for route handlers. */
namespace reply
{
/** A JSON body with the given status. */
void json (httplib::Response& response, int status, const std::string& text);

/** The site's error answer: {"code": code, "message": message}. */
void error (httplib::Response& response, int status, const std::string& code, const std::string& message);

/** Announces the whole `body` but sends only its first `bytes`, then closes the connection. */
void cutAfter (httplib::Response& response, int status, std::string body, size_t bytes,
               const std::string& contentType = "application/json");
} // namespace reply
} // namespace velm::store
