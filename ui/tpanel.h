// TPanel, the panel that shows the colour code.
#pragma once

#include "channels.h"
#include "paneltext.h"

#include <QWidget>

// The code panel: a raised outer and a lowered inner bevel around a button-face field with the
// caption centred. Not a tab stop, but the arrow keys can move the focus onto it.
class TPanel : public QWidget, public Colour::TextTarget
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption NOTIFY captionChanged)
    Q_PROPERTY(int fontHeight READ fontHeight WRITE setFontHeight)

public:
    explicit TPanel(QWidget *parent = nullptr);

    QString caption() const { return QString::fromStdString(m_shown.text()); }
    void setCaption(const QString &caption);
    void setText(const std::string &text) override;

    int fontHeight() const { return font().pixelSize(); }
    void setFontHeight(int pixels);

    // font(), its face's substitutes registered first. The panel registers them only when it
    // paints, after the window is on screen: a QFontInfo or QFontMetrics of font() taken before
    // that would resolve a face without them, and Qt would keep that face for the caption.
    QFont captionFont() const;
    // captionFont() with the face Qt resolves it to named first, which is what the caption is
    // drawn in: the same face, found without Qt first looking for a face that is not installed.
    QFont drawingFont() const;

signals:
    void captionChanged(const QString &caption);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    Colour::ShownText m_shown;
    // Kept between paints, so that the caption's font engine is looked up once.
    mutable QFont m_drawingFont;
    mutable bool m_drawingFontKnown = false;
};
