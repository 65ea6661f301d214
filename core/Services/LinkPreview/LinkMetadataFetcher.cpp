#include "core/Services/LinkPreview/LinkMetadataFetcher.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Http/HttpClient.h"

namespace quillstead::LinkMetadataFetcher {

namespace {

bool isSuccess(int status)
{
    return status >= 200 && status < 300;
}

bool isRedirect(int status)
{
    return status >= 300 && status < 400;
}

// The body of a successful answer, read until `cap` bytes are past (so a longer one shows as longer).
QCoro::Task<std::optional<QByteArray>> readBody(QUrl url, const char *accept, qsizetype cap, CancellationToken token)
{
    HttpRequest request;
    request.url = url;
    request.timeout = timeLimit;
    request.setHeader("Accept", accept);
    HttpStream stream(request, token);
    const bool head = co_await stream.waitForHead();
    if (!head || !(isSuccess(stream.status()) || isRedirect(stream.status())))
        co_return std::nullopt;
    // A followed redirect shows its own head first; its body is not the page's.
    QByteArray body;
    while (body.size() <= cap) {
        const std::optional<QByteArray> piece = co_await stream.read();
        if (!piece)
            break;
        if (isSuccess(stream.status()))
            body.append(*piece);
    }
    if (token.isCancelled() || stream.isTimedOut() || !isSuccess(stream.status()))
        co_return std::nullopt;
    // What is past the cap stays unread: the stream aborts the reply when it goes.
    co_return body;
}

QCoro::Task<std::optional<LinkMetadata>> readPage(QUrl url, CancellationToken token)
{
    std::optional<QByteArray> body
        = co_await readBody(url, "text/html,application/xhtml+xml;q=0.9,*/*;q=0.5", maxBytes, token);
    if (!body)
        co_return std::nullopt;
    // The head is at the top: a cut page still has it.
    body->truncate(maxBytes);
    co_return LinkMetadataParsing::parse(*body, url);
}

QCoro::Task<std::optional<QByteArray>> readImageUpTo(QUrl url, qsizetype cap, CancellationToken token)
{
    std::optional<QByteArray> body = co_await readBody(url, "image/*", cap, token);
    // A cut picture does not decode: a larger one is none.
    if (!body || body->isEmpty() || body->size() > cap)
        co_return std::nullopt;
    co_return body;
}

QCoro::Task<std::optional<QByteArray>> readImage(QUrl url, CancellationToken token)
{
    return readImageUpTo(std::move(url), maxImageBytes, std::move(token));
}

QCoro::Task<std::optional<QByteArray>> readIcon(QUrl url, CancellationToken token)
{
    return readImageUpTo(std::move(url), maxBytes, std::move(token));
}

QCoro::Task<void> cancelAfter(std::chrono::milliseconds limit, CancellationSource target, CancellationToken done)
{
    const bool elapsed = co_await Clock::shared().sleep(limit, done);
    if (elapsed)
        target.cancel();
}

} // namespace

bool isFetchable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

template <typename T>
QCoro::Task<std::optional<T>> withinTimeLimit(QUrl url, CancellationToken token,
                                              QCoro::Task<std::optional<T>> (*read)(QUrl, CancellationToken))
{
    if (!isFetchable(url))
        co_return std::nullopt;
    // One source stops the read: the caller's cancellation or the time limit, whichever comes first.
    CancellationSource stop;
    const CancellationRegistration forward = token.onCancelled([stop]() mutable { stop.cancel(); });
    CancellationSource timerDone;
    detach(cancelAfter(timeLimit, stop, timerDone.token()), "LinkMetadataFetcher.timeLimit");
    std::optional<T> result = co_await read(url, stop.token());
    timerDone.cancel();
    co_return result;
}

QCoro::Task<std::optional<LinkMetadata>> fetch(QUrl url, CancellationToken token)
{
    return withinTimeLimit<LinkMetadata>(std::move(url), std::move(token), &readPage);
}

QCoro::Task<std::optional<QByteArray>> fetchImage(QUrl url, CancellationToken token)
{
    return withinTimeLimit<QByteArray>(std::move(url), std::move(token), &readImage);
}

QCoro::Task<std::optional<QByteArray>> fetchIcon(QUrl url, CancellationToken token)
{
    return withinTimeLimit<QByteArray>(std::move(url), std::move(token), &readIcon);
}

} // namespace quillstead::LinkMetadataFetcher
