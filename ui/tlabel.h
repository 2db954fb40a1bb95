#pragma once

#include <QLabel>

// An opaque one-line label whose box is the extent of its text, its left edge staying put.
class TLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(int fontHeight READ fontHeight WRITE setFontHeight)

public:
    explicit TLabel(QWidget *parent = nullptr);

    int fontHeight() const { return font().pixelSize(); }
    void setFontHeight(int pixels);

protected:
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void fitToText();
};
