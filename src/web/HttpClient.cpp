#include "web/HttpClient.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace varnok::web {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

std::optional<Url> ParseUrl(const std::string& text) {
    static const std::string SCHEME = "http://";
    if (text.rfind(SCHEME, 0) != 0) return std::nullopt;
    const std::string rest = text.substr(SCHEME.size());
    const auto slash = rest.find('/');
    const std::string authority = rest.substr(0, slash);
    std::string base = slash == std::string::npos ? "" : rest.substr(slash);
    while (!base.empty() && base.back() == '/') base.pop_back();
    const auto colon = authority.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= authority.size()) return std::nullopt;
    return Url{authority.substr(0, colon), authority.substr(colon + 1), base};
}

struct HttpClient::Impl {
    std::string host, port;
    asio::io_context io;
    beast::tcp_stream stream{io};
    beast::flat_buffer buffer;
    bool connected = false;

    void Connect() {
        asio::ip::tcp::resolver resolver(io);
        stream.connect(resolver.resolve(host, port));
        stream.socket().set_option(asio::ip::tcp::no_delay(true));
        connected = true;
    }
    void Close() {
        beast::error_code ignored;
        stream.socket().close(ignored);
        buffer.clear();
        connected = false;
    }
};

HttpClient::HttpClient(std::string host, std::string port) : impl(std::make_unique<Impl>()) {
    impl->host = std::move(host);
    impl->port = std::move(port);
}

HttpClient::~HttpClient() = default;

Response HttpClient::Send(const std::string& method, const std::string& target, const std::string& body,
                          const std::string& contentType, const std::string& authorization) {
    for (int attempt = 0;; ++attempt) {
        const bool reused = impl->connected;
        try {
            if (!impl->connected) impl->Connect();
            http::request<http::string_body> request(http::string_to_verb(method), target, 11);
            request.set(http::field::host, impl->host);
            if (!contentType.empty() && !body.empty()) request.set(http::field::content_type, contentType);
            if (!authorization.empty()) request.set(http::field::authorization, authorization);
            request.keep_alive(true);
            request.body() = body;
            request.prepare_payload();
            impl->stream.expires_after(std::chrono::seconds(30));
            http::write(impl->stream, request);
            http::response_parser<http::string_body> parser;
            parser.body_limit(64 * 1024 * 1024);
            http::read(impl->stream, impl->buffer, parser);
            auto& answer = parser.get();
            Response response{static_cast<int>(answer.result_int()), std::string(answer[http::field::content_type]),
                              std::move(answer.body())};
            if (!answer.keep_alive()) impl->Close();
            return response;
        } catch (const boost::system::system_error& error) {
            impl->Close();
            if (!reused || attempt > 0) throw std::runtime_error(std::string("HTTP: ") + error.what());
        }
    }
}

}  // namespace varnok::web
