// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/HttpClient.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace platform {

namespace {

// Turns one GET or POST into a blocking call: HttpGet and HttpPost both end here, and a null
// postBody selects GET. A local event loop runs until the reply finishes or is aborted by the size
// check or the deadline; status, headers and body are then copied into the result. The network
// manager lives for one call, so connections and cookies are not carried over to the next. Header
// names are stored in lower case, which HttpReply::Header relies on for its lookup.
HttpReply Run(const std::string& url, const std::string* postBody, const HttpLimits& limits,
              const HttpHeaders& headers) {
    HttpReply result;
    if (!QCoreApplication::instance()) {
        result.error = "no application object";
        return result;
    }
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != "http" && scheme != "https") || address.host().isEmpty()) {
        result.error = "not an http or https address: " + url;
        return result;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(limits.timeoutMs);
    for (const auto& [name, value] : headers)
        request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    // Declared after the manager, its parent object, so it is destroyed first and not deleted
    // twice.
    std::unique_ptr<QNetworkReply> reply;
    if (postBody) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        reply.reset(manager.post(request, QByteArray::fromStdString(*postBody)));
    } else {
        reply.reset(manager.get(request));
    }
    QEventLoop loop;
    bool tooLarge = false;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop,
                     [&](qint64 received, qint64 total) {
                         // The total is -1 while the length is unknown, so the bytes received are
                         // tested too. A body of exactly the limit passes.
                         if (received > limits.maxBodyBytes || total > limits.maxBodyBytes) {
                             tooLarge = true;
                             reply->abort();
                         }
                     });
    // The transfer timeout starts again whenever bytes move; this timer bounds the whole request,
    // even one that trickles in.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
    deadline.start(limits.timeoutMs);
    // A quit sent before exec is lost, so a reply already finished must not enter the loop. User
    // input waits meanwhile, while timers and repaints go on.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (tooLarge) {
        result.error = "the reply is larger than " + std::to_string(limits.maxBodyBytes) + " bytes";
        return result;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status line the request failed earlier, and status stays 0 for Answered().
    if (!status.isValid()) {
        result.error = reply->errorString().toStdString();
        return result;
    }
    result.status = status.toInt();
    for (const auto& [name, value] : reply->rawHeaderPairs())
        result.headers[name.toLower().toStdString()] = value.trimmed().toStdString();
    const QByteArray body = reply->readAll();
    // Progress signals need not have reported the final size, so the body itself is measured;
    // status returns to 0 to make this a failure.
    if (body.size() > limits.maxBodyBytes) {
        result.status = 0;
        result.error = "the reply is larger than " + std::to_string(limits.maxBodyBytes) + " bytes";
        return result;
    }
    result.body.assign(body.begin(), body.end());
    // Qt also reports a status such as 404 as an error; from 400 up the status alone tells the
    // caller.
    if (reply->error() != QNetworkReply::NoError && result.status < 400)
        result.error = reply->errorString().toStdString();
    return result;
}

} // namespace

std::string HttpReply::Header(const std::string& name, bool& found) const {
    std::string key;
    for (char c : name)
        key += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const auto it = headers.find(key);
    found = it != headers.end();
    return found ? it->second : std::string();
}

HttpReply HttpPost(const std::string& url, const std::string& body, const HttpLimits& limits,
                   const HttpHeaders& headers) {
    return Run(url, &body, limits, headers);
}

HttpReply HttpGet(const std::string& url, const HttpLimits& limits, const HttpHeaders& headers) {
    return Run(url, nullptr, limits, headers);
}

} // namespace platform
