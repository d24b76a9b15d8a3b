// One GET through libcurl's multi interface, so that a cancel wakes a transfer that waits.

#include "composition/HttpFetch.h"

#include "composition/CompositionLog.h"

#include <QRegularExpression>

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>

namespace {

constexpr long kMaxRedirects = 10;
// The longest wait in curl_multi_poll when libcurl names no shorter one; a cancel wakes it at
// once (curl_multi_wakeup), and libcurl's timers (timeouts, the low-speed check) shorten it.
constexpr int kPollMs = 1000;
// A second attempt is not started with less time than this left before the deadline.
constexpr qint64 kLeastRetryMs = 1000;

// What the callbacks of one transfer share.
struct Transfer
{
    Transfer(const HttpFetch::Limits& limits, const HttpFetch::Sink& sink)
        : decoder(limits.maxBodyBytes, sink)
    {
    }
    ContentDecoder decoder;
    CURL* easy = nullptr;
    bool bHttpsSeen = false;
    QString sRuleProblem; // why a callback stopped the transfer
    char error[CURL_ERROR_SIZE] = {};
};

size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    return transfer->decoder.write(QByteArrayView(data, qsizetype(bytes))) ? bytes
                                                                           : CURL_WRITEFUNC_ERROR;
}

size_t TakeHeader(char* data, size_t size, size_t count, void* user)
{
    const size_t bytes = size * count;
    static_cast<Transfer*>(user)->decoder.headerLine(QByteArrayView(data, qsizetype(bytes)));
    return bytes;
}

// Before each request is sent, the first and every redirect: once an https address was asked
// for, no later request goes out over plain http.
int BeforeRequest(void* user, char*, char*, int, int)
{
    auto* transfer = static_cast<Transfer*>(user);
    char* pUrl = nullptr;
    curl_easy_getinfo(transfer->easy, CURLINFO_EFFECTIVE_URL, &pUrl);
    const QByteArray url(pUrl ? pUrl : "");
    const bool bHttps = url.toLower().startsWith("https:");
    if (transfer->bHttpsSeen && !bHttps) {
        transfer->sRuleProblem = QStringLiteral("a redirect from https to \"%1\" is refused")
                                     .arg(QString::fromUtf8(url));
        return CURL_PREREQFUNC_ABORT;
    }
    transfer->bHttpsSeen = transfer->bHttpsSeen || bHttps;
    return CURL_PREREQFUNC_OK;
}

struct EasyCleanup
{
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiCleanup
{
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// Sets the options of one transfer; false when libcurl refuses one.
bool Configure(CURL* easy, const QUrl& url, const HttpFetch::Options& options, Transfer& transfer,
               const QByteArray& urlBytes)
{
    const HttpFetch::Limits& limits = options.limits;
    const bool bHttps = url.scheme() == QLatin1String("https");
    CURLcode rc = CURLE_OK;
    const auto set = [&](CURLoption option, auto value) {
        if (rc == CURLE_OK)
            rc = curl_easy_setopt(easy, option, value);
    };
    set(CURLOPT_URL, urlBytes.constData());
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_ERRORBUFFER, transfer.error);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, bHttps ? "https" : "http,https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, kMaxRedirects);
    set(CURLOPT_FAILONERROR, 1L);
    // Our decoder undoes the encodings it names and requires the end of their streams.
    set(CURLOPT_ACCEPT_ENCODING, ContentDecoder::kAcceptEncoding);
    set(CURLOPT_HTTP_CONTENT_DECODING, 0L);
    if (!options.userAgent.isEmpty())
        set(CURLOPT_USERAGENT, options.userAgent.constData());
    set(CURLOPT_CONNECTTIMEOUT_MS, long(limits.connectTimeoutMs));
    set(CURLOPT_LOW_SPEED_LIMIT, long(limits.lowSpeedBytesPerSecond));
    set(CURLOPT_LOW_SPEED_TIME, long(limits.lowSpeedSeconds));
    // libcurl counts whole milliseconds from a start of its own and may end the transfer up to
    // one millisecond before the time it was given; one more keeps the end at or after the
    // deadline, so that a caller who asks whether the deadline has passed learns why it ended.
    if (!limits.deadline.isForever())
        set(CURLOPT_TIMEOUT_MS, long(limits.deadline.remainingTime() + 1));
    set(CURLOPT_WRITEFUNCTION, &WriteBody);
    set(CURLOPT_WRITEDATA, &transfer);
    set(CURLOPT_HEADERFUNCTION, &TakeHeader);
    set(CURLOPT_HEADERDATA, &transfer);
    set(CURLOPT_PREREQFUNCTION, &BeforeRequest);
    set(CURLOPT_PREREQDATA, &transfer);
    if (rc != CURLE_OK)
        qCWarning(lcComposition).noquote()
            << QStringLiteral("libcurl refuses an option: %1").arg(curl_easy_strerror(rc));
    return rc == CURLE_OK;
}

// Runs the transfer to its end, or until cancelled. The transfer's result; *pbCancelled tells
// whether it was given up by the cancel.
CURLcode Run(CURLM* multi, FetchCancel* cancel, bool* pbCancelled, QString* pProblem)
{
    for (;;) {
        if (cancel && cancel->isCancelled()) {
            *pbCancelled = true;
            return CURLE_ABORTED_BY_CALLBACK;
        }
        int running = 0;
        CURLMcode mc = curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE)
                return message->data.result;
        }
        if (mc == CURLM_OK && running == 0)
            mc = CURLM_INTERNAL_ERROR; // ended without saying how
        if (mc == CURLM_OK)
            mc = curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
        if (mc != CURLM_OK) {
            *pProblem = QString::fromUtf8(curl_multi_strerror(mc));
            return CURLE_FAILED_INIT;
        }
    }
}

// The proxy that libcurl takes from the environment for the address, chosen as it chooses: the
// scheme's own variable (http_proxy, in lower case only; https_proxy or HTTPS_PROXY), else
// all_proxy or ALL_PROXY; none when no_proxy (or NO_PROXY) is "*" or names the host or a domain
// that holds it. Used to tell that a failure was the proxy's.
QString EnvironmentProxy(const QUrl& url)
{
    const auto env = [](const char* pName, const char* pOther) {
        const QString value = qEnvironmentVariable(pName);
        return value.isEmpty() && pOther ? qEnvironmentVariable(pOther) : value;
    };
    const QString host = url.host().toLower();
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    for (QString entry : env("no_proxy", "NO_PROXY").split(separators, Qt::SkipEmptyParts)) {
        entry = entry.toLower();
        if (entry == QLatin1String("*"))
            return QString();
        if (entry.startsWith(QLatin1Char('.')))
            entry.remove(0, 1);
        if (host == entry || host.endsWith(QLatin1Char('.') + entry))
            return QString();
    }
    QString proxy = url.scheme() == QLatin1String("https") ? env("https_proxy", "HTTPS_PROXY")
                                                           : env("http_proxy", nullptr);
    return proxy.isEmpty() ? env("all_proxy", "ALL_PROXY") : proxy;
}

// Whether a second attempt may mend the failure rc: a transfer cut short, or one that stalled
// after the server began to answer. A server that sent nothing in the time allowed is not asked
// again.
bool Mendable(CURLcode rc, CURL* easy)
{
    switch (rc) {
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return true;
    case CURLE_OPERATION_TIMEDOUT: {
        long iHeaderBytes = 0;
        curl_easy_getinfo(easy, CURLINFO_HEADER_SIZE, &iHeaderBytes);
        return iHeaderBytes > 0;
    }
    default:
        return false;
    }
}

struct Verdict
{
    QString sWhy; // empty when the transfer succeeded
    bool bMendable = false;
};

// Why a transfer that ran to its end failed, and whether a second attempt may mend it.
Verdict Judge(CURLcode rc, Transfer& transfer)
{
    CURL* easy = transfer.easy;
    long status = 0;
    long connectStatus = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &connectStatus);
    const QString sLibcurl = transfer.error[0] ? QString::fromUtf8(transfer.error)
                                               : QString::fromUtf8(curl_easy_strerror(rc));
    if (!transfer.sRuleProblem.isEmpty())
        return {transfer.sRuleProblem};
    if (rc != CURLE_OK && connectStatus != 0 && connectStatus / 100 != 2)
        return {QStringLiteral("the proxy refused the tunnel to the server: it answered CONNECT "
                               "with HTTP status %1 (%2)")
                    .arg(connectStatus)
                    .arg(sLibcurl)};
    if (rc == CURLE_COULDNT_RESOLVE_PROXY)
        return {QStringLiteral("the proxy cannot be found (%1)").arg(sLibcurl)};
    if (rc == CURLE_COULDNT_CONNECT) {
        char* pUrl = nullptr;
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &pUrl);
        const QString sProxy = EnvironmentProxy(QUrl(QString::fromUtf8(pUrl ? pUrl : "")));
        if (!sProxy.isEmpty())
            return {QStringLiteral("the proxy %1 cannot be reached (%2)").arg(sProxy, sLibcurl)};
    }
    if (rc == CURLE_WRITE_ERROR && !transfer.decoder.problem().isEmpty())
        return {transfer.decoder.problem()};
    if (rc != CURLE_OK)
        return {sLibcurl, Mendable(rc, easy)};
    if (status / 100 != 2)
        return {QStringLiteral("the final response has HTTP status %1").arg(status)};
    if (!transfer.decoder.finish()) // a compressed body that was cut short
        return {transfer.decoder.problem(), true};
    return {};
}

} // namespace

void FetchCancel::cancel()
{
    const std::lock_guard lock(m_mutex);
    m_cancelled = true;
    for (void* pMulti : std::as_const(m_waiting))
        curl_multi_wakeup(static_cast<CURLM*>(pMulti));
    m_changed.notify_all();
}

bool FetchCancel::isCancelled() const
{
    const std::lock_guard lock(m_mutex);
    return m_cancelled;
}

bool FetchCancel::sleep(int ms) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_cancelled; });
}

void FetchCancel::attach(void* pMulti)
{
    const std::lock_guard lock(m_mutex);
    m_waiting.append(pMulti);
}

void FetchCancel::detach(void* pMulti)
{
    const std::lock_guard lock(m_mutex);
    m_waiting.removeOne(pMulti);
}

void HttpFetch::initialise()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK)
            qCWarning(lcComposition).noquote()
                << QStringLiteral("libcurl does not start: %1").arg(curl_easy_strerror(rc));
    });
}

bool HttpFetch::get(const QUrl& url, const Options& options, const Sink& sink, QString* pProblem,
                    bool* pbRetryMayMend)
{
    initialise();
    QString sProblem;
    bool bMendable = false;
    const bool bWeb =
        url.isValid() && !url.host().isEmpty() &&
        (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
    Transfer transfer(options.limits, sink);
    const std::unique_ptr<CURL, EasyCleanup> easy(curl_easy_init());
    const std::unique_ptr<CURLM, MultiCleanup> multi(curl_multi_init());
    const QByteArray urlBytes = url.toEncoded();
    transfer.easy = easy.get();
    if (!bWeb) {
        sProblem = QStringLiteral("it is no http or https address");
    } else if (options.limits.deadline.hasExpired()) {
        sProblem = QStringLiteral("no time is left for it");
    } else if (!easy || !multi || !Configure(easy.get(), url, options, transfer, urlBytes) ||
               curl_multi_add_handle(multi.get(), easy.get()) != CURLM_OK) {
        sProblem = QStringLiteral("libcurl cannot start the transfer");
    } else {
        if (options.cancel)
            options.cancel->attach(multi.get());
        bool bCancelled = false;
        const CURLcode rc = Run(multi.get(), options.cancel, &bCancelled, &sProblem);
        if (options.cancel)
            options.cancel->detach(multi.get());
        curl_multi_remove_handle(multi.get(), easy.get());
        if (bCancelled) {
            sProblem = QStringLiteral("cancelled");
        } else if (sProblem.isEmpty()) { // else the multi interface failed, and said why
            const Verdict verdict = Judge(rc, transfer);
            sProblem = verdict.sWhy;
            bMendable =
                verdict.bMendable && (options.limits.deadline.isForever() ||
                                      options.limits.deadline.remainingTime() >= kLeastRetryMs);
        }
    }
    if (pbRetryMayMend)
        *pbRetryMayMend = bMendable && !sProblem.isEmpty();
    if (sProblem.isEmpty())
        return true;
    qCWarning(lcComposition).noquote()
        << QStringLiteral("The download of %1 failed: %2.").arg(url.toDisplayString(), sProblem);
    if (pProblem)
        *pProblem = sProblem;
    return false;
}
