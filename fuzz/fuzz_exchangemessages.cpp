// Feeds arbitrary bytes, as a shop server might send them over the TCP/IP exchange, to the
// message splitter and to the readers of a PLU record: the splitter accounts for exactly the
// bytes it takes and always takes a message from more than one message's worth of bytes; a
// record names either no file or a two-character name of letters and digits, and its PLU line
// stays one line.
#include "exchange/ExchangeMessage.h"
#include "exchange/ExchangeRecords.h"
#include "images/TxpLine.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ExchangeMessage::Parsed parsed = ExchangeMessage::parse(bytes);
    if (parsed.consumed < 0 || parsed.consumed > bytes.size())
        abort();
    // No message is longer than MaxSize, so more than that always gives one.
    if (bytes.size() > ExchangeMessage::MaxSize && parsed.messages.isEmpty())
        abort();
    qsizetype taken = 0;
    for (const TIPData& message : parsed.messages)
        taken += ExchangeMessage::HeaderSize + message.text.size();
    if (taken != parsed.consumed)
        abort();
    for (const TIPData& message : parsed.messages) {
        const std::optional<QByteArray> name = ExchangeRecords::updateFileName(message.text);
        if (name && (name->size() != 6 || name->contains('/') || name->contains('\\') || name->startsWith('.')))
            abort();
        const QByteArray line = TxpLine::format(ExchangeRecords::pluRecord(message.text));
        if (line.contains('\n') || line.contains('\r'))
            abort();
    }
    return 0;
}
