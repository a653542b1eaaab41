#pragma once

#include <QChar>
#include <QFrame>

// One scale of the cycle test: a raised frame with a round light (green online, red offline,
// grey before the first answer) and the scale's address beside it.
class CycleSlotView : public QFrame
{
    Q_OBJECT
public:
    explicit CycleSlotView(QWidget* parent = nullptr);

    void setAddress(const QString& address);
    QString address() const { return FAddress; }
    void setState(QChar state);
    QChar state() const { return FState; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString FAddress;
    QChar FState;
};
