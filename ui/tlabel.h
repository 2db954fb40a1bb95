// TLabel: the window's one-line labels, boxed to their text.
#pragma once

#include <QLabel>
#include <QPointer>

class QWindow;

// An opaque one-line label whose box is the extent of its text, its left edge staying put.
//
// Measuring the text loads the font database and the label's face, which is the largest part of
// building the window. Nothing can see the box before the window is on screen or rendered, so
// until the window's first exposure the fit waits and happens right before the first paint.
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
    // the form sets the text after the font, and the box must fit it before anything shows it.
    void setText(const QString &text);

protected:
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void requestFit();
    bool fitWaitsForExposure();
    void watchExposure(QWindow *window);
    void fitToText();

    QPointer<QWindow> m_exposureWatched;
    bool m_fitPending = false;
    bool m_exposed = false; // once on screen, every change fits at once
};
