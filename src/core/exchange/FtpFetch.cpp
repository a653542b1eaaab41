/*
 * Fetches files by FTP into the work directory through libcurl's easy interface. FtpConnect()
 * checks the server and then the folder with body-less requests. FtpGet() downloads one file into
 * a QSaveFile that is committed only after a complete transfer, and FtpDisconnect() frees the curl
 * handle. Every request goes through perform(), which reuses one Transfer, sets time-outs from
 * FTimeOut and polls the stop token. A failure sets FLastFailure and adds a language text with its
 * detail to the status lines; with UseFtp off, connect and get succeed without any request.
 */
#include "FtpFetch.h"

#include "config/LanguageTable.h"
#include "config/CodePage.h"
#include "status/StatusSink.h"
#include "workflow/StopToken.h"

#include <QDir>
#include <QSaveFile>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace {

void initialiseCurl()
{
    // curl_global_init must run once per process before any handle is made; call_once also makes
    // concurrent first uses safe to race.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t writeTo(char* data, size_t size, size_t count, void* target)
{
    QIODevice* device = static_cast<QIODevice*>(target);
    const qint64 bytes = static_cast<qint64>(size * count);
    // Returning any count other than the one given makes libcurl abort the transfer with a write
    // error, for example when the disk is full.
    return device && device->write(data, bytes) == bytes ? size * count : 0;
}

size_t discard(char*, size_t size, size_t count, void*)
{
    // Used for the body-less requests, which have no target.
    return size * count;
}

int stopCheck(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const StopToken* token = static_cast<const StopToken*>(stop);
    // A non-zero return aborts the running transfer. A null token never stops it.
    return token && token->requested() ? 1 : 0;
}

// A name of one file: no folder part, not "." or "..".
bool isPlainFileName(const QByteArray& name)
{
    // Rejecting separators, dot names and NUL keeps the download inside the work directory.
    return !name.contains('/') && !name.contains('\\') && name != "." && name != ".." && !name.contains('\0');
}

QByteArray encodedPath(const QByteArray& path)
{
    QByteArray out;
    // A leading "/" names the server's root rather than the login folder.
    if (path.startsWith('/'))
        out += "%2F";
    const QList<QByteArray> parts = path.split('/');
    for (const QByteArray& part : parts) {
        if (part.isEmpty())
            continue;
        out += QUrl::toPercentEncoding(QString::fromLatin1(part)) + '/';
    }
    return out;
}

} // namespace

struct FtpFetch::Transfer {
    CURL* handle = nullptr;
    char error[CURL_ERROR_SIZE] = {};

    Transfer()
    {
        initialiseCurl();
        // curl_easy_init may return null; perform() reports that case.
        handle = curl_easy_init();
    }
    ~Transfer()
    {
        if (handle)
            curl_easy_cleanup(handle);
    }
};

FtpFetch::FtpFetch(ExchangeSettings settings, QString workDirectory, StatusLines& status, const StopToken* stop)
    : FSettings(std::move(settings)), FWorkDirectory(std::move(workDirectory)), FStatus(status), FStop(stop)
{
}

FtpFetch::~FtpFetch() = default;

QByteArray FtpFetch::urlOf(const QByteArray& path) const
{
    QByteArray host = FSettings.FtpHost;
    // A bare IPv6 literal is bracketed: "::1" becomes "[::1]".
    if (host.contains(':') && !host.startsWith('['))
        host = '[' + host + ']';
    return "ftp://" + host + ':' + QByteArray::number(FSettings.FtpPort) + '/' + path;
}

bool FtpFetch::perform(const QByteArray& url, bool body, QIODevice* target, QString* error)
{
    // The handle is made on first use and kept across requests, so libcurl can reuse the
    // connection until FtpDisconnect.
    if (!FTransfer)
        FTransfer = std::make_unique<Transfer>();
    CURL* curl = FTransfer->handle;
    if (!curl) {
        *error = QStringLiteral("libcurl");
        return false;
    }
    const long timeOut = static_cast<long>(FTimeOut.count());
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_USERNAME, FSettings.FtpUser.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, FSettings.FtpPassword.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeOut);
    // Seconds rounded up, at least 1: a time-out of 2500 ms gives 3.
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, std::max(1L, (timeOut + 999) / 1000));
    // A transfer that stalls for the time-out ends too.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Whole seconds, at least 1: 2500 ms gives 2 seconds below 1 byte/s before the transfer ends.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, timeOut / 1000));
    // Without this, libcurl may use signals for its time-outs, which does not work with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_NOBODY, body ? 0L : 1L);
    // Text mode makes libcurl ask for an ASCII transfer unless Binary Mode is set.
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, FSettings.FtpBinaryMode ? 0L : 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, target ? writeTo : discard);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, target);
    // Progress must be on for libcurl to call stopCheck during the transfer.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, stopCheck);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, FStop);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, FTransfer->error);
    // The buffer is cleared so that a message from an earlier request is never reported. When
    // libcurl writes nothing into it, the code's generic text is used instead.
    FTransfer->error[0] = 0;
    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK)
        return true;
    *error = QString::fromLocal8Bit(FTransfer->error[0] ? FTransfer->error : curl_easy_strerror(code));
    return false;
}

bool FtpFetch::fail(Failure failure, const char* key, const QString& detail)
{
    FLastFailure = failure;
    // The language text, followed by the detail in parentheses when there is one.
    FStatus.AddLine(GetLangText(key) + (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QLatin1Char(')')));
    return false;
}

bool FtpFetch::FtpConnect()
{
    FLastFailure = Failure::None;
    if (!FSettings.UseFtp)
        return true;
    FStatus.AddLine(GetLangText("sConnectTo") + CodePage::toText(FSettings.FtpHost) + QStringLiteral("..."));
    QString error;
    // A body-less request to the root URL checks that the server answers and accepts the login.
    if (!perform(urlOf({}), false, nullptr, &error))
        return fail(Failure::Connect, "sCanNotConnectToServer", error);
    FStatus.AddLine(GetLangText("sChangeTo") + CodePage::toText(FSettings.FtpDir) + QStringLiteral("..."));
    // A body-less request for the folder URL fails when the server cannot reach that folder.
    if (!perform(urlOf(encodedPath(FSettings.FtpDir)), false, nullptr, &error))
        return fail(Failure::Directory, "sCanNotChangeToThisDirectory", error);
    return true;
}

bool FtpFetch::FtpGet(const QByteArray& name)
{
    FLastFailure = Failure::None;
    if (!FSettings.UseFtp || name.isEmpty())
        return true;
    // The "%s" in the language text is replaced by the file name.
    FStatus.AddLine(GetLangText("sGetFromServer").replace(QStringLiteral("%s"), CodePage::toText(name)));
    if (!isPlainFileName(name))
        return fail(Failure::Get, "sCanNotGetFromServer", CodePage::toText(name));
    // mkpath creates the work directory, including missing parents, when it does not exist yet.
    if (!QDir().mkpath(FWorkDirectory))
        return fail(Failure::Get, "sCanNotGetFromServer", QDir::toNativeSeparators(FWorkDirectory));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // download leaves any earlier file as it was.
    QSaveFile file(QDir(FWorkDirectory).filePath(CodePage::toText(name)));
    if (!file.open(QIODevice::WriteOnly))
        return fail(Failure::Get, "sCanNotGetFromServer", file.errorString());
    QString error;
    // The file name is percent-encoded and appended after the folder path, which already ends in
    // "/".
    const QByteArray url = urlOf(encodedPath(FSettings.FtpDir) + QUrl::toPercentEncoding(CodePage::toText(name)));
    if (!perform(url, true, &file, &error)) {
        // The partial temporary file is discarded.
        file.cancelWriting();
        return fail(Failure::Get, "sCanNotGetFromServer", error);
    }
    if (!file.commit())
        return fail(Failure::Get, "sCanNotGetFromServer", file.errorString());
    return true;
}

void FtpFetch::FtpDisconnect()
{
    // Destroying the Transfer calls curl_easy_cleanup and closes the connection. The next request
    // makes a new handle.
    FTransfer.reset();
}
