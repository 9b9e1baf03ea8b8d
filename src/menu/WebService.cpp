#include "menu/WebService.h"

#include "platform/JsonRead.h"

namespace varnok {

WebService::WebService(HttpWorker& worker, std::string baseUrl) : worker(worker), baseUrl(std::move(baseUrl)) {
    while (!this->baseUrl.empty() && this->baseUrl.back() == '/') this->baseUrl.pop_back();
}

std::string WebService::Url(const std::string& path) const {
    if (path.rfind("http://", 0) == 0 || path.rfind("https://", 0) == 0) return path;
    return baseUrl + (path.empty() || path.front() != '/' ? "/" : "") + path;
}

void WebService::Get(const std::string& path, Callback done, std::chrono::milliseconds timeout) {
    HttpRequest request;
    request.url = Url(path);
    request.timeout = timeout;
    Send(std::move(request), std::move(done), {});
}

void WebService::PostForm(const std::string& path, FormFields form, Callback done,
                          std::chrono::milliseconds timeout) {
    HttpRequest request;
    request.url = Url(path);
    request.form = std::move(form);
    request.timeout = timeout;
    Send(std::move(request), std::move(done), {});
}

void WebService::PostBody(const std::string& path, std::string body, std::string contentType, Callback done,
                          HttpWorker::Progress progress, std::chrono::milliseconds timeout) {
    HttpRequest request;
    request.url = Url(path);
    request.body = std::move(body);
    request.contentType = std::move(contentType);
    request.timeout = timeout;
    Send(std::move(request), std::move(done), std::move(progress));
}

void WebService::Fetch(const std::string& url, std::size_t maxBytes, Callback done) {
    HttpRequest request;
    request.url = Url(url);
    request.maxBytes = maxBytes;
    request.timeout = TIMEOUT;
    Send(std::move(request), std::move(done), {});
}

void WebService::Send(HttpRequest request, Callback done, HttpWorker::Progress progress) {
    request.bearer = token;
    if (request.maxBytes > MAX_ANSWER && !request.form && !request.body) request.maxBytes = MAX_ANSWER;
    worker.Submit(
        std::move(request),
        [done = std::move(done)](const HttpAnswer& answer) {
            WebResult result;
            result.ok = answer.ok;
            result.status = answer.status;
            result.body = answer.body;
            nlohmann::json json;
            if (!answer.body.empty() && ReadJson(answer.body, json) == JsonFault::None) result.json = std::move(json);
            if (!answer.ok) {
                result.error = answer.problem;
                if (result.json.is_object() && result.json.contains("error") && result.json["error"].is_string())
                    result.error = result.json["error"].get<std::string>();
            }
            if (done) done(result);
        },
        std::move(progress));
}

}  // namespace varnok
