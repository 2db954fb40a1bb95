#pragma once

#include <QLabel>

// An opaque one-line label whose box is the extent of its text, its left edge staying put.
class TLabel : public QLabel
{
    Q_OBJECT
    // Redeclared so that a text set through the property system refits the box as well.
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(int fontHeight READ fontHeight WRITE setFontHeight)

public:
    explicit TLabel(QWidget *parent = nullptr);

    int fontHeight() const { return font().pixelSize(); }
    void setFontHeight(int pixels);

public slots:
    // Hides QLabel::setText(), which is not virtual and tells the label nothing of the change:
    // the form sets the text after the font, and the box must fit it before the window shows.
    void setText(const QString &text);

protected:
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void fitToText();
};
