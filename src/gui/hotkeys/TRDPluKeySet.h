#pragma once

#include <QWidget>

class TFrmHotKeySet;

// One key of the hotkey editor's keyboard, 72 × 62 pixels, drawn from the editor's board. The
// mouse gestures go to the editor, which keeps the selection: a click, Ctrl+click, Shift+click,
// a drag over other keys, a double click (import a picture) and the right button (pop-up menu).
class TRDPluKeySet : public QWidget
{
    Q_OBJECT
public:
    static constexpr int KeyWidth = 72;
    static constexpr int KeyHeight = 62;
    static constexpr int Gap = 5;

    TRDPluKeySet(TFrmHotKeySet& editor, int index, QWidget* parent);
    int index() const { return FIndex; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TFrmHotKeySet& FEditor;
    int FIndex;
};
