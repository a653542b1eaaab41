/*
 * Runs the shop-server exchange on a blocking socket that exists only during one run() call:
 * connect, receive the PLU records, send the pending sales, then send the end code and close.
 * Incoming bytes collect in FReceived, and ExchangeMessage::parse moves each complete message into
 * FMessages. ReadIPData hands those messages out one at a time, so the PLU loop and the sales loop
 * share one buffer. Every wait is cut into WaitSlice slices so the stop token is polled, and
 * FStopped records a stop so that run() reports Stopped whatever else happened.
 */
#include "IPExchangeData.h"

#include "ExchangeRecords.h"

#include "app/LangFormat.h"
#include "config/CodePage.h"
#include "config/FileNames.h"
#include "config/LanguageTable.h"
#include "images/TxpLine.h"
#include "sales/SalesWriter.h"
#include "status/StatusSink.h"
#include "workflow/StopToken.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpSocket>

namespace {

// How long one wait on the socket lasts before the stop flag is looked at again.
constexpr int WaitSlice = 50;

// Builds the "text..." form used for progress lines; addFailure appends the error word to the same
// form, so a failing step repeats its own heading.
QString dots(const char* key)
{
    return GetLangText(key) + QStringLiteral("...");
}

} // namespace

IPExchangeData::IPExchangeData(ExchangeSettings settings, QString workDirectory, SalesWriter* sales, int priceDecimals,
                               StatusLines& status, const StopToken* stop)
    : FSettings(std::move(settings))
    , FWorkDirectory(std::move(workDirectory))
    , FSales(sales)
    , FPriceDecimals(priceDecimals)
    , FStatus(status)
    , FStop(stop)
{
}

IPExchangeData::~IPExchangeData() = default;

IPExchangeData::Outcome IPExchangeData::run()
{
    if (!FSettings.UseTCPIP)
        return Outcome::Off;
    // The socket is local: FSocket points at it only until the end of run() and is reset to null
    // before returning, so the helpers below work only while run() is executing.
    QTcpSocket socket;
    FSocket = &socket;
    // Leftover bytes or messages from an earlier run, for example one cut off by a timeout in
    // mid-message, must not be parsed as this run's.
    FReceived.clear();
    FMessages.clear();
    FStopped = false;
    // The && chain stops at the first failing step; a refused connection, for example, skips both
    // the PLU request and the sales.
    const bool done = connectToServer() && receivePlus() && sendSales();
    if (done) {
        // The end code and the orderly disconnect happen only after all three steps succeeded; the
        // end code's write result is not checked.
        SendIPData(ExchangeMessage::SalesEnd, {});
        socket.waitForBytesWritten(WaitSlice);
        socket.disconnectFromHost();
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.waitForDisconnected(WaitSlice);
        FStatus.AddLine(dots("sDisconnectFromServer"));
    }
    // abort drops any remaining connection on every path, including failure and stop, before the
    // socket goes out of scope.
    socket.abort();
    FSocket = nullptr;
    // Stop wins over the other results: a stop noticed in any wait gives Stopped even though done
    // is false.
    if (FStopped)
        return Outcome::Stopped;
    return done ? Outcome::Done : Outcome::Failed;
}

bool IPExchangeData::stopRequested() const
{
    return FStop && FStop->requested();
}

void IPExchangeData::addFailure(const char* key)
{
    FStatus.AddLine(dots(key) + GetLangText("sError"));
}

bool IPExchangeData::connectToServer()
{
    FStatus.AddLine(dots("sConnectToServer"));
    FSocket->connectToHost(QString::fromLatin1(FSettings.Address), FSettings.Port);
    // One deadline covers the whole connect, not each slice; the loop also leaves as soon as the
    // socket falls back to UnconnectedState, so a refused connection does not wait out the bound.
    const QDeadlineTimer deadline(FReadBound);
    while (FSocket->state() != QAbstractSocket::ConnectedState) {
        if (stopRequested()) {
            FStopped = true;
            break;
        }
        if (FSocket->state() == QAbstractSocket::UnconnectedState || deadline.hasExpired())
            break;
        FSocket->waitForConnected(WaitSlice);
    }
    // The state is read again because the loop can end by stop or timeout; a connection that came
    // up in the last slice still counts.
    if (FSocket->state() == QAbstractSocket::ConnectedState)
        return true;
    addFailure("sConnectToServer");
    return false;
}

bool IPExchangeData::SendIPData(qint32 code, QByteArrayView text)
{
    // The texts are bytes of the system code page already (names as the files hold them).
    const QByteArray message = ExchangeMessage::format(code, text);
    // A short write or a failed flush makes the send fail; callers treat that as a broken
    // exchange.
    return FSocket->write(message) == message.size() && FSocket->flush();
}

std::optional<TIPData> IPExchangeData::ReadIPData()
{
    // One deadline covers the whole wait for a message, however many partial reads it takes.
    const QDeadlineTimer deadline(FReadBound);
    // Messages parsed earlier are returned without touching the socket, since one read can yield
    // several.
    while (FMessages.isEmpty()) {
        if (stopRequested()) {
            FStopped = true;
            return std::nullopt;
        }
        if (FSocket->bytesAvailable() == 0) {
            if (deadline.hasExpired() || FSocket->state() != QAbstractSocket::ConnectedState)
                return std::nullopt;
            // The slice is capped by the time left, so the last wait does not overshoot the bound:
            // with 30 ms left it waits 30 ms, not 50.
            FSocket->waitForReadyRead(static_cast<int>(std::min<qint64>(WaitSlice, deadline.remainingTime())));
            continue;
        }
        FReceived += FSocket->read(ExchangeMessage::MaxSize);
        const ExchangeMessage::Parsed parsed = ExchangeMessage::parse(FReceived);
        FMessages += parsed.messages;
        // Only the parsed bytes are removed, so a message split across reads stays in FReceived
        // until the rest of it arrives.
        FReceived.remove(0, parsed.consumed);
    }
    return FMessages.takeFirst();
}

bool IPExchangeData::appendPlu(const QByteArray& fileName, const QByteArray& line)
{
    // The work directory is created on first use; mkpath also succeeds when it already exists.
    if (!QDir().mkpath(FWorkDirectory))
        return false;
    QFile file(FileNames::findNoCase(FWorkDirectory, QString::fromLatin1(fileName)));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // Each record becomes one CRLF-ended line appended after the earlier ones; nothing here
    // truncates the file.
    const QByteArray whole = line + "\r\n";
    return file.write(whole) == whole.size() && file.flush();
}

qint32 IPExchangeData::ProcessReceiveData(const TIPData& data)
{
    // Any other code is returned as it is, which lets receivePlus recognise PluEnd.
    if (data.code != ExchangeMessage::PluRecord)
        return data.code;
    const std::optional<QByteArray> fileName = ExchangeRecords::updateFileName(data.text);
    // A refused file name counts the record as refused and sends no acknowledgement; the status
    // line shows the record's characters 1 and 2.
    if (!fileName) {
        ++FPlusRefused;
        FStatus.AddLine(LangFormat("sServerFileNameRefused", { CodePage::toText(data.text.mid(1, 2)) }));
        return data.code;
    }
    const TPlu plu = ExchangeRecords::pluRecord(data.text);
    if (!appendPlu(*fileName, TxpLine::format(plu))) {
        ++FPlusRefused;
        FStatus.AddLine(GetLangText("sFileWriteError") + QStringLiteral(": ") + QDir::toNativeSeparators(FWorkDirectory + QString::fromLatin1(*fileName)));
        return data.code;
    }
    // Only a stored record is counted and acknowledged; after a refusal, reading simply goes on.
    ++FPlusReceived;
    SendIPData(ExchangeMessage::PluAcknowledge, ExchangeRecords::pluAcknowledgement(plu.lfCode));
    return data.code;
}

bool IPExchangeData::receivePlus()
{
    if (!SendIPData(ExchangeMessage::RequestPlu, {})) {
        addFailure("sReceivePLUFromServer");
        return false;
    }
    FStatus.AddLine(dots("sReceivePLUFromServer"));
    // count includes every message, including the end code and codes other than a PLU record; the
    // total is passed as 0 because no total is known in advance.
    int count = 0;
    for (;;) {
        const std::optional<TIPData> message = ReadIPData();
        if (!message) {
            addFailure("sReceivePLUFromServer");
            return false;
        }
        FStatus.ShowCount(GetLangText("sReceivePLUFromServer"), ++count, 0);
        if (ProcessReceiveData(*message) == ExchangeMessage::PluEnd)
            return true;
    }
}

bool IPExchangeData::sendSales()
{
    FStatus.AddLine(dots("sTransferAccountDataToServer"));
    // Without a sales writer this step succeeds without sending anything.
    if (!FSales)
        return true;
    QList<ShopServerSale> pending;
    try {
        // .get() blocks until the writer has run the query; an exception ends the exchange as
        // failed and puts its message on a second line.
        pending = FSales->run([](SalesDatabase& database) { return database.shopServerPending(); }).get();
    } catch (const std::exception& e) {
        addFailure("sTransferAccountDataToServer");
        FStatus.AddLine(QString::fromLocal8Bit(e.what()));
        return false;
    }
    if (pending.isEmpty())
        return true;

    // The title line plus one line per sale: 3 pending sales give 4 lines, shown as 1/4 through
    // 4/4.
    const int lines = static_cast<int>(pending.size()) + 1;
    const QString progress = GetLangText("sTransferAccountDataToServer");
    // The answer to each line is awaited whatever its code: the server has taken the line.
    const auto sendLine = [&](const QByteArray& text, int number) {
        if (!SendIPData(ExchangeMessage::SaleRecord, text) || !ReadIPData()) {
            addFailure("sTransferAccountDataToServer");
            return false;
        }
        FStatus.ShowCount(progress, number, lines);
        return true;
    };
    // The title line is number 1, so the sales are numbered from 2.
    if (!sendLine(ExchangeRecords::titleText(), 1))
        return false;
    for (qsizetype i = 0; i < pending.size(); ++i) {
        if (!sendLine(ExchangeRecords::saleText(pending[i].account, FPriceDecimals), static_cast<int>(i) + 2))
            return false;
        // Each sale is marked acknowledged right after its answer and before the next is sent, so
        // after a break only the sales not yet answered stay pending.
        try {
            const qint64 id = pending[i].id;
            FSales->run([id](SalesDatabase& database) { database.shopServerAcknowledged(id); }).get();
        } catch (const std::exception& e) {
            addFailure("sTransferAccountDataToServer");
            FStatus.AddLine(QString::fromLocal8Bit(e.what()));
            return false;
        }
        // FSalesSent counts only sales that were both answered and marked.
        ++FSalesSent;
    }
    return true;
}
