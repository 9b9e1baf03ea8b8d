#include "web/HttpServer.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <iostream>
#include <thread>
#include <vector>

namespace varnok::web {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

struct HttpServer::Impl {
    Service& service;
    HttpServerOptions options;
    asio::io_context io;
    tcp::acceptor acceptor;
    std::optional<boost::asio::ssl::context> tls;
    asio::signal_set signals;

    Impl(Service& service, HttpServerOptions o)
        : service(service), options(std::move(o)), io(options.threads), acceptor(io), signals(io) {
        if (options.certificateFile) {
            tls.emplace(asio::ssl::context::tls_server);
            tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                             asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1);
            tls->use_certificate_chain_file(*options.certificateFile);
            tls->use_private_key_file(*options.keyFile, asio::ssl::context::pem);
        }
        const tcp::endpoint endpoint(asio::ip::make_address(options.bind), options.port);
        acceptor.open(endpoint.protocol());
        acceptor.set_option(asio::socket_base::reuse_address(true));
        acceptor.bind(endpoint);
        acceptor.listen(asio::socket_base::max_listen_connections);
    }

    template <typename Stream>
    asio::awaitable<void> Serve(Stream& stream, beast::tcp_stream& tcpLayer, std::string address) {
        beast::flat_buffer buffer(options.maxHeaderBytes + 1024);
        for (;;) {
            http::request_parser<http::string_body> parser;
            parser.header_limit(static_cast<std::uint32_t>(options.maxHeaderBytes));
            parser.body_limit(options.maxBodyBytes);
            tcpLayer.expires_after(std::chrono::seconds(buffer.size() > 0 ? options.requestSeconds : options.idleSeconds));
            auto [readError, readBytes] = co_await http::async_read(stream, buffer, parser, asio::as_tuple(asio::use_awaitable));
            (void)readBytes;
            if (readError == http::error::end_of_stream || readError == beast::error::timeout ||
                readError == asio::error::connection_reset || readError == asio::error::eof)
                co_return;
            http::response<http::string_body> answer;
            bool keepAlive = false;
            if (readError) {
                const bool tooLarge = readError == http::error::body_limit || readError == http::error::header_limit;
                answer.result(tooLarge ? http::status::payload_too_large : http::status::bad_request);
                answer.set(http::field::content_type, "application/json");
                answer.body() = tooLarge ? R"({"error":"the request is too large"})" : R"({"error":"not an HTTP request"})";
                answer.version(11);
            } else {
                auto& request = parser.get();
                Request r;
                r.method = std::string(request.method_string());
                r.target = std::string(request.target());
                r.contentType = std::string(request[http::field::content_type]);
                r.authorization = std::string(request[http::field::authorization]);
                r.address = address;
                r.body = std::move(request.body());
                const Response response = service.Handle(r);
                answer.result(static_cast<http::status>(response.status));
                answer.version(request.version());
                answer.set(http::field::content_type, response.contentType);
                answer.set(http::field::server, "varnok-web");
                answer.set(http::field::cache_control, "no-store");
                if (r.method != "HEAD") answer.body() = response.body;
                keepAlive = request.keep_alive();
            }
            answer.keep_alive(keepAlive);
            answer.prepare_payload();
            tcpLayer.expires_after(std::chrono::seconds(options.requestSeconds));
            auto [writeError, written] = co_await http::async_write(stream, answer, asio::as_tuple(asio::use_awaitable));
            (void)written;
            if (writeError || !keepAlive) co_return;
        }
    }

    asio::awaitable<void> Connection(tcp::socket socket) {
        beast::error_code ignored;
        const auto remote = socket.remote_endpoint(ignored);
        const std::string address = remote.address().to_string();
        socket.set_option(tcp::no_delay(true), ignored);
        if (tls) {
            beast::ssl_stream<beast::tcp_stream> stream(beast::tcp_stream(std::move(socket)), *tls);
            beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(options.requestSeconds));
            auto [error] = co_await stream.async_handshake(asio::ssl::stream_base::server, asio::as_tuple(asio::use_awaitable));
            if (error) co_return;
            co_await Serve(stream, beast::get_lowest_layer(stream), address);
            co_await stream.async_shutdown(asio::as_tuple(asio::use_awaitable));
        } else {
            beast::tcp_stream stream(std::move(socket));
            co_await Serve(stream, stream, address);
            stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        }
    }

    asio::awaitable<void> Accept() {
        for (;;) {
            auto [error, socket] = co_await acceptor.async_accept(asio::make_strand(io), asio::as_tuple(asio::use_awaitable));
            if (error == asio::error::operation_aborted) co_return;
            if (error) continue;
            auto executor = socket.get_executor();
            asio::co_spawn(executor, Connection(std::move(socket)), asio::detached);
        }
    }
};

HttpServer::HttpServer(Service& service, HttpServerOptions options)
    : impl(std::make_unique<Impl>(service, std::move(options))) {}

HttpServer::~HttpServer() = default;

unsigned short HttpServer::Port() const { return impl->acceptor.local_endpoint().port(); }

void HttpServer::Run(bool signals) {
    asio::co_spawn(impl->acceptor.get_executor(), impl->Accept(), asio::detached);
    if (signals) {
        impl->signals.add(SIGTERM);
        impl->signals.add(SIGINT);
        impl->signals.async_wait([this](const beast::error_code& error, int) {
            if (!error) Stop();
        });
    }
    std::vector<std::thread> threads;
    for (int i = 1; i < std::max(1, impl->options.threads); ++i) threads.emplace_back([this] { impl->io.run(); });
    impl->io.run();
    for (auto& t : threads) t.join();
}

void HttpServer::Stop() {
    asio::post(impl->io, [this] {
        beast::error_code ignored;
        impl->acceptor.close(ignored);
        impl->signals.cancel(ignored);
        impl->io.stop();
    });
}

}  // namespace varnok::web
