#pragma once

#include <QString>

#include <stdexcept>

// A failure of the socket or serial-port layer (an unusable host text, a port that cannot be
// opened or written), as opposed to a scale that does not answer.
class LinkError : public std::runtime_error
{
public:
    explicit LinkError(const QString& message) : std::runtime_error(message.toStdString()), FMessage(message) {}
    QString message() const { return FMessage; }

private:
    QString FMessage;
};
