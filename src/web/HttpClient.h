// A small blocking HTTP/1.1 client with one kept-alive connection (tests and web-load).
#pragma once

#include <memory>
#include <string>

#include "web/Service.h"

namespace varnok::web {

struct Url {
    std::string host;
    std::string port;
    std::string base;  // path prefix without the trailing slash
};
// "http://HOST:PORT[/prefix]"; nothing for anything else.
std::optional<Url> ParseUrl(const std::string& text);

class HttpClient {
public:
    HttpClient(std::string host, std::string port);
    ~HttpClient();
    // Throws std::runtime_error when the service cannot be reached; reconnects once when a
    // kept-alive connection was closed by the other side.
    Response Send(const std::string& method, const std::string& target, const std::string& body = "",
                  const std::string& contentType = "application/x-www-form-urlencoded",
                  const std::string& authorization = "");

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace varnok::web
