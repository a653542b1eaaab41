#pragma once

#include <QMenu>

// The menu of the tray icon: a dark blue band 20 pixels wide down its left side with the
// program's picture at its foot, the commands beside it.
class TrayMenu : public QMenu
{
    Q_OBJECT
public:
    static constexpr int BandWidth = 20;

    explicit TrayMenu(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
